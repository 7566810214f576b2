#include "platform/registry.h"

namespace tamrisk {

RejestrSystemu::RejestrSystemu() : RejestrSystemu(PlikRejestruMaszyny(), PlikRejestruUzytkownika()) {}
RejestrSystemu::RejestrSystemu(std::filesystem::path plikMaszyny, std::filesystem::path plikUzytkownika)
    : plikMaszyny_(std::move(plikMaszyny)), plikUzytkownika_(std::move(plikUzytkownika)) {}
std::string RejestrSystemu::czytaj(Korzen, std::string_view, std::string_view) const { return {}; }
bool RejestrSystemu::pisz(Korzen, std::string_view, std::string_view, std::string_view) { return false; }
bool RejestrSystemu::usun(Korzen, std::string_view, std::string_view) { return false; }
const std::filesystem::path& RejestrSystemu::plik(Korzen korzen) const {
    return korzen == Korzen::Maszyna ? plikMaszyny_ : plikUzytkownika_;
}
std::filesystem::path PlikRejestruMaszyny() { return {}; }
std::filesystem::path PlikRejestruUzytkownika() { return {}; }

}  // namespace tamrisk
