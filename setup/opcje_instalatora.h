#pragma once

// The setup program's command line.
//
// Without --unattended only the first argument counts, compared exactly (letter case
// included): "UNINSTALL" uninstalls after a confirmation, "/Repair" installs keeping the
// stored setup copy, anything else starts the wizard. With --unattended the options below
// run the simple mode with no window.

#include <optional>
#include <string>
#include <vector>

namespace tamrisk {

enum class TrybInstalatora {
    Kreator,              // the wizard
    Deinstalacja,         // "UNINSTALL": confirmation, then Deinstall
    BezOkna,              // --unattended: simple mode on the terminal
    DeinstalacjaBezOkna,  // --unattended UNINSTALL: Deinstall without a question
    Pomoc,                // --help
};

struct OpcjeInstalatora {
    TrybInstalatora tryb = TrybInstalatora::Kreator;
    bool naprawa = false;         // "/Repair"
    bool akceptujeUmowe = false;  // --accept-licence
    // --groups: empty = every group; otherwise the names given ("all" alone = every group).
    std::vector<std::string> grupy;
    std::optional<std::string> katalog;  // --folder DIR (the program folder's parent)
    std::optional<std::string> proxy;    // --proxy HOST:PORT
    std::optional<std::string> serwer;   // --server HOST[:PORT]: the DataServer setting
    bool bezSkrotow = false;             // --no-shortcuts
    bool bezUruchamiania = false;        // --no-start
};

struct WynikOpcji {
    std::optional<OpcjeInstalatora> opcje;
    std::string blad;  // set when opcje is empty
};

// `argumenty` without the program name.
WynikOpcji CzytajOpcjeInstalatora(const std::vector<std::string>& argumenty);

// The usage text of the unattended mode.
const char* PomocInstalatora();

}  // namespace tamrisk
