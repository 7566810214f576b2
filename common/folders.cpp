#include "common/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tamrisk {
namespace {

std::string BezKoncowychUkosnikow(std::string tekst) {
    while (!tekst.empty() && tekst.back() == '/') tekst.pop_back();
    return tekst;
}

// $TAMRISK_ROOT without its trailing '/', so "/" and unset both give "" and
// root + "/var/lib" never doubles a slash.
std::string Korzen(const OdczytZmiennej& zmienna) {
    return BezKoncowychUkosnikow(zmienna("TAMRISK_ROOT").value_or(""));
}

std::string KatalogDomowy(const OdczytZmiennej& zmienna) {
    if (auto home = zmienna("HOME"); home && !home->empty()) return BezKoncowychUkosnikow(*home);
    // No HOME (a service started with an empty environment): the password database.
    std::vector<char> bufor(16384);
    passwd pw{};
    passwd* wynik = nullptr;
    if (getpwuid_r(getuid(), &pw, bufor.data(), bufor.size(), &wynik) == 0 && wynik && wynik->pw_dir) {
        return BezKoncowychUkosnikow(wynik->pw_dir);
    }
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative values are
// invalid by the XDG rules and ignored), otherwise HOME + the default.
std::string KatalogXdg(const OdczytZmiennej& zmienna, std::string_view nazwa, std::string_view domyslny) {
    if (auto wartosc = zmienna(nazwa); wartosc && !wartosc->empty() && wartosc->front() == '/') {
        return BezKoncowychUkosnikow(*wartosc);
    }
    return KatalogDomowy(zmienna) + std::string(domyslny);
}

}  // namespace

std::optional<std::string> ZmiennaSrodowiska(std::string_view nazwa) {
    const char* wartosc = std::getenv(std::string(nazwa).c_str());
    if (!wartosc) return std::nullopt;
    return std::string(wartosc);
}

std::filesystem::path KatalogDanych(const OdczytZmiennej& zmienna) {
    return Korzen(zmienna) + "/var/lib/Tamrisk/";
}

std::filesystem::path KatalogUzytkownika(const OdczytZmiennej& zmienna) {
    return KatalogXdg(zmienna, "XDG_DATA_HOME", "/.local/share") + "/Tamrisk/";
}

std::filesystem::path KatalogProgramFiles(const OdczytZmiennej& zmienna) { return Korzen(zmienna) + "/opt"; }

std::filesystem::path KatalogProgramuDomyslny(const OdczytZmiennej& zmienna) {
    return Korzen(zmienna) + "/opt/Harvenco/Tamrisk/";
}

std::filesystem::path PlikRejestruMaszyny(const OdczytZmiennej& zmienna) {
    return Korzen(zmienna) + "/etc/xdg/Harvenco/Tamrisk.conf";
}

std::filesystem::path KatalogKonfiguracjiUzytkownika(const OdczytZmiennej& zmienna) {
    return KatalogXdg(zmienna, "XDG_CONFIG_HOME", "/.config") + "/";
}

std::filesystem::path PlikRejestruUzytkownika(const OdczytZmiennej& zmienna) {
    return KatalogKonfiguracjiUzytkownika(zmienna).string() + "Harvenco/Tamrisk.conf";
}

}  // namespace tamrisk
