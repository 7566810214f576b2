#pragma once

// The installation's freedesktop files: the shortcuts (desktop entries), the program
// group (a submenu), the autostart entry, the uninstall entry and the .rzp type.
// Plain text in, plain text out; the installation writes them, the uninstall removes
// exactly the same names.

#include <filesystem>
#include <string>
#include <vector>

#include "setup/foldery_instalacji.h"

namespace tamrisk {

struct WyborSkrotow {
    bool pulpit = true;               // "na pulpicie"
    bool menuStart = true;            // "w menu start"
    bool szybkieUruchamianie = true;  // "na pasku szybkiego uruchamiania" (here: the desktop too)
};

// The shortcut table: target file in the program folder, link name, main flag.
struct Skrot {
    const char* cel;
    const char* nazwa;
    bool glowny;
};
inline constexpr Skrot kSkroty[] = {
    {"Aktualizator", "Aktualizator Danych", false},
    {"Fundusze.exe", "Tamrisk", true},
    {"Licencja.txt", "Licencja", false},
};

// Earlier versions' main links, removed before the main link is saved.
inline constexpr const char* kStareSkroty[] = {"Fundusze Inwestycyjne", "Fundusze"};
// The program group's link names the uninstall removes ("Usuń Tamrisk" is an earlier
// version's).
inline constexpr const char* kSkrotyGrupy[] = {"Tamrisk", "Aktualizator Danych", "Licencja", "Usuń Tamrisk"};

inline constexpr const char* kTypPortfela = "application/x-velmora-portfel";

struct PlikPulpitu {
    std::filesystem::path plik;
    std::string tresc;
};

// One word of an Exec line: in double quotes, with the characters the desktop entry
// rules reserve inside quotes escaped, '%' doubled, and the string-value escapes on top.
std::string SlowoExec(const std::string& slowo);
// A string value of a desktop entry (Name, Path, URL).
std::string WartoscPulpitu(const std::string& tekst);

// The link files of one table row under the user's choice, in the order they are saved.
std::vector<PlikPulpitu> PlikiSkrotu(const Skrot& skrot, const WyborSkrotow& wybor, const FolderyInstalacji& f,
                                     const std::string& katalogProgramu);
// The program group's submenu: the merge file and its directory entry (only with "w menu start").
std::vector<PlikPulpitu> PlikiGrupyProgramu(const FolderyInstalacji& f);
// The autostart entry: Exec = "<program folder>Aktualizator" SLEEP.
PlikPulpitu WpisAutostartu(const FolderyInstalacji& f, const std::string& katalogProgramu);
// The uninstall entry: Exec = "<data root>Backup/Tamrisk_Install" UNINSTALL.
PlikPulpitu WpisDeinstalacji(const FolderyInstalacji& f, const std::string& katalogProgramu,
                             const std::string& stronaWww);
// The .rzp association: the shared-mime-info package and the entry that opens the type.
std::vector<PlikPulpitu> PlikiSkojarzenia(const FolderyInstalacji& f, const std::string& katalogProgramu);

// Every file name the installation may have written under the user's and the shared
// folders (the uninstall's list), the program group folder excepted.
std::vector<std::filesystem::path> PlikiDoUsuniecia(const FolderyInstalacji& f);

}  // namespace tamrisk
