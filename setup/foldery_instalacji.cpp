/*
 * Derives the folders of an installation from two environment readers. One gives the program-files
 * tree under TAMRISK_ROOT and the data root; the other gives the user folder and the user's XDG
 * desktop, menu, autostart and data folders. Folder texts get a trailing '/' through ZUkosnikiem
 * or a final empty path element, so later steps can append file names.
 */
#include "setup/foldery_instalacji.h"

#include <fstream>

namespace tamrisk {

namespace fs = std::filesystem;

std::string ZUkosnikiem(std::string tekst) {
    // Examples: "" becomes "/", "a" becomes "a/", and "a/" stays as it is.
    if (tekst.empty() || tekst.back() != '/') tekst += '/';
    return tekst;
}

namespace {

std::string Domowy(const OdczytZmiennej& z) {
    std::string h = z("HOME").value_or("");
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    return h;
}

fs::path DaneXdg(const OdczytZmiennej& z) {
    // KatalogUzytkownika is $XDG_DATA_HOME/Tamrisk/: its grandparent text is the base.
    return KatalogUzytkownika(z).parent_path().parent_path() / "";
}

}  // namespace

fs::path KatalogPulpitu(const OdczytZmiennej& z) {
    const std::string home = Domowy(z);
    std::ifstream f(KatalogKonfiguracjiUzytkownika(z) / "user-dirs.dirs");
    std::string linia;
    // A missing user-dirs.dirs leaves the stream failed, so the loop never runs and $HOME/Desktop
    // is used.
    while (std::getline(f, linia)) {
        const std::string klucz = "XDG_DESKTOP_DIR=";
        if (linia.rfind(klucz, 0) != 0) continue;
        std::string v = linia.substr(klucz.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // Example: "$HOME/Pulpit" with home "/home/a" gives "/home/a/Pulpit". The first line that
        // passes the check below wins; relative or home-equal values fall through to later lines.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        // The desktop folder set to the home folder itself means "no desktop folder".
        if (!v.empty() && v.front() == '/' && fs::path(v) != fs::path(home)) return ZUkosnikiem(v);
    }
    return ZUkosnikiem(home + "/Desktop");
}

FolderyInstalacji UstalFoldery(bool systemowa, const OdczytZmiennej& maszyna, const OdczytZmiennej& uzytkownik) {
    FolderyInstalacji f;
    f.programFiles = KatalogProgramFiles(maszyna);
    f.producent = f.programFiles.string() + "/Harvenco/";
    f.programDomyslny = f.programFiles.string() + "/Harvenco/Tamrisk/";
    f.dane = KatalogDanych(maszyna);
    f.plikRejestruMaszyny = PlikRejestruMaszyny(maszyna);
    f.uzytkownik = KatalogUzytkownika(uzytkownik);
    f.plikRejestruUzytkownika = PlikRejestruUzytkownika(uzytkownik);
    const fs::path daneXdg = DaneXdg(uzytkownik);
    const fs::path konfiguracja = KatalogKonfiguracjiUzytkownika(uzytkownik);
    f.pulpit = KatalogPulpitu(uzytkownik);
    f.menuStart = daneXdg / "applications" / "";
    f.grupaProgramu = f.menuStart / "Tamrisk" / "";
    f.autostart = konfiguracja / "autostart" / "";
    f.menuScalone = konfiguracja / "menus" / "applications-merged" / "";
    f.katalogiMenu = daneXdg / "desktop-directories" / "";
    std::string korzen = maszyna("TAMRISK_ROOT").value_or("");
    while (!korzen.empty() && korzen.back() == '/') korzen.pop_back();
    f.wspolne = systemowa ? fs::path(korzen + "/usr/local/share/") : daneXdg;
    return f;
}

std::string KatalogProgramuZWyboru(const std::string& wybrany) {
    // Examples: "/opt/" and "/opt" both give "/opt/Tamrisk/", and "" gives "/Tamrisk/".
    if (!wybrany.empty() && wybrany.back() == '/') return wybrany + "Tamrisk/";
    return wybrany + "/Tamrisk/";
}

}  // namespace tamrisk
