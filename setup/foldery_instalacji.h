#pragma once

// The folders of an installation. Every folder ends with '/' except the program-files
// folder, which stands for a value without one.

#include <filesystem>
#include <string>

#include "common/folders.h"

namespace tamrisk {

struct FolderyInstalacji {
    std::filesystem::path programFiles;      // $TAMRISK_ROOT/opt (no trailing '/')
    std::filesystem::path producent;         // programFiles + "/Harvenco/"
    std::filesystem::path programDomyslny;   // programFiles + "/Harvenco/Tamrisk/"
    std::filesystem::path dane;              // the data root
    std::filesystem::path uzytkownik;        // the user folder
    std::filesystem::path plikRejestruMaszyny;
    std::filesystem::path plikRejestruUzytkownika;
    // Desktop entries (the shortcuts of the Windows shell):
    std::filesystem::path pulpit;            // XDG desktop folder (also quick launch)
    std::filesystem::path menuStart;         // $XDG_DATA_HOME/applications/
    std::filesystem::path grupaProgramu;     // menuStart + "Tamrisk/"
    std::filesystem::path autostart;         // $XDG_CONFIG_HOME/autostart/
    std::filesystem::path menuScalone;       // $XDG_CONFIG_HOME/menus/applications-merged/
    std::filesystem::path katalogiMenu;      // $XDG_DATA_HOME/desktop-directories/
    // The uninstall entry and the .rzp type: machine-wide in a system installation
    // ($TAMRISK_ROOT/usr/local/share/), the user's $XDG_DATA_HOME/ in a portable one.
    std::filesystem::path wspolne;
};

// `maszyna` gives TAMRISK_ROOT; `uzytkownik` the per-user variables (ZmienneUzytkownika).
FolderyInstalacji UstalFoldery(bool systemowa, const OdczytZmiennej& maszyna, const OdczytZmiennej& uzytkownik);

// The user's desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Desktop. Ends with '/'.
std::filesystem::path KatalogPulpitu(const OdczytZmiennej& zmienna);

// The folder choice rule: the chosen path + "Tamrisk/" when it ends with '/', else the
// chosen path + "/Tamrisk/".
std::string KatalogProgramuZWyboru(const std::string& wybrany);

// A folder text as the steps append file names to it: with a trailing '/'.
std::string ZUkosnikiem(std::string tekst);

}  // namespace tamrisk
