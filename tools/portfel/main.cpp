// tamrisk-portfel: command-line valuation of the user's portfolios (see portfel_cli.h).

#include <iostream>
#include <string>
#include <vector>

#include "common/folders.h"
#include "platform/build_settings.h"
#include "portfolio/stan_portfela.h"
#include "tools/portfel/portfel_cli.h"

// Help is checked before any parsing, so --help or -h anywhere wins, even next to an invalid
// argument.
int main(int argc, char** argv) {
    std::vector<std::string> argumenty(argv + 1, argv + argc);
    for (const auto& a : argumenty) {
        if (a == "--help" || a == "-h") {
            std::cout << "Użycie: tamrisk-portfel [--day RRRR-MM-DD] [--json] [--debug] [--portfele PLIK] [NRId ...]\n"
                         "Wycenia portfele użytkownika (domyślnie każdy z R1 = 1) tak jak podsumowanie.\n";
            return 0;
        }
    }
    std::string blad;
    const auto opcje = tamrisk::CzytajOpcje(argumenty, blad);
    if (!opcje) {
        std::cerr << "tamrisk-portfel: " << blad << "\n";
        // Exit code 2 marks a usage error; WycenPortfele itself returns 0, 1 or 3.
        return 2;
    }
    tamrisk::SrodowiskoPortfela srodowisko;
    srodowisko.katalogDanych = tamrisk::KatalogDanych();
    // The default portfolio database, which --portfele can replace.
    srodowisko.plikPortfeli = tamrisk::KatalogUzytkownika() / "Settings" / "portfele.db";
    srodowisko.hasloBazy = tamrisk::HasloBazy(tamrisk::RejestrSystemu());
    srodowisko.dzisiaj = tamrisk::DzisiajLokalnie();
    return tamrisk::WycenPortfele(*opcje, srodowisko, std::cout, std::cerr);
}
