// Builds a template portfele.db: a new file with the schema, then the given SQL scripts run
// into it in one transaction.
//
//   tamrisk_portfolio_template OUTPUT SCRIPT.sql...
//
// The file is written beside OUTPUT and renamed over it only when everything worked, so a
// failed build never leaves a half-filled template that the next build would take as fresh.
// The template is stored without a key: the tray program opens it with the key first and
// without one when that fails.

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "store/database.h"
#include "store/portfolio_db.h"

namespace {

bool CzytajPlik(const std::filesystem::path& plik, std::string& tresc) {
    std::ifstream wejscie(plik, std::ios::binary);
    if (!wejscie) return false;
    std::ostringstream bufor;
    bufor << wejscie.rdbuf();
    tresc = bufor.str();
    return !wejscie.bad();
}

int Buduj(const std::filesystem::path& wynik, int argc, char** argv) {
    const std::filesystem::path roboczy = wynik.string() + ".tmp";
    std::error_code blad;
    std::filesystem::remove(roboczy, blad);

    auto baza = tamrisk::UtworzPlikPortfeli(roboczy, {});
    if (!baza) {
        std::cerr << wynik.string() << ": " << baza.error() << "\n";
        return 1;
    }
    {
        auto transakcja = tamrisk::Transakcja::Rozpocznij(*baza);
        if (!transakcja) {
            std::cerr << wynik.string() << ": " << transakcja.error() << "\n";
            return 1;
        }
        for (int i = 2; i < argc; ++i) {
            std::string skrypt;
            if (!CzytajPlik(argv[i], skrypt)) {
                std::cerr << argv[i] << ": cannot read\n";
                return 1;
            }
            char* komunikat = nullptr;
            if (sqlite3_exec(baza->Uchwyt(), skrypt.c_str(), nullptr, nullptr, &komunikat) != SQLITE_OK) {
                std::cerr << argv[i] << ": " << (komunikat ? komunikat : "error") << "\n";
                sqlite3_free(komunikat);
                return 1;
            }
        }
        if (auto w = transakcja->Zatwierdz(); !w) {
            std::cerr << wynik.string() << ": " << w.error() << "\n";
            return 1;
        }
    }
    // Compact the file so that equal scripts give equal bytes on every build.
    if (!baza->WykonajSQL("VACUUM")) {
        std::cerr << wynik.string() << ": " << baza->OstatniBlad() << "\n";
        return 1;
    }
    baza->Zamknij();
    std::filesystem::rename(roboczy, wynik, blad);
    if (blad) {
        std::cerr << wynik.string() << ": " << blad.message() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tamrisk_portfolio_template OUTPUT SCRIPT.sql...\n";
        return 2;
    }
    const std::filesystem::path wynik = argv[1];
    const int kod = Buduj(wynik, argc, argv);
    if (kod != 0) {
        std::error_code blad;
        std::filesystem::remove(wynik.string() + ".tmp", blad);
    }
    return kod;
}
