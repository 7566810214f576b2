#include "store/opening.h"

#include "common/md5.h"

namespace tamrisk {

std::string KluczBazy(std::string_view haslo) { return MD5Tekstu(haslo); }
std::filesystem::path SciezkaBazyUstawien(const std::filesystem::path& katalogDanych) {
    return katalogDanych / "Settings" / "settings.db";
}
WynikOperacji Sonda(Baza&, bool) { return Blad{"not yet"}; }
Wynik<Baza> OtworzUstawieniaInstalatora(const std::filesystem::path&, const LogWiersza&) { return Blad{"not yet"}; }
Wynik<Baza> OtworzUstawieniaSilnika(const std::filesystem::path&, std::string_view, bool) { return Blad{"not yet"}; }
Wynik<Baza> OtworzUstawieniaZasobnika(const std::filesystem::path&, std::string_view) { return Blad{"not yet"}; }
Wynik<BazaZKluczem> OtworzKluczemLubBez(const std::filesystem::path&, TrybOtwarcia, std::string_view) {
    return Blad{"not yet"};
}
std::string KomunikatBleduOtwarcia(const std::string& blad, const std::filesystem::path& plik) {
    return blad + "\r" + plik.string();
}

}  // namespace tamrisk
