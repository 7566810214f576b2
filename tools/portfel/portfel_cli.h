#pragma once

// tamrisk-portfel: values the user's portfolios from the command line, the way the
// tray program's summary does, and prints them as text or JSON.
//
//   tamrisk-portfel [--day YYYY-MM-DD] [--json] [--debug] [--portfele PLIK] [NRId ...]
//
// Data root and user folder follow TAMRISK_ROOT and XDG_DATA_HOME (common/folders.h);
// the database pass phrase is the DbPassPhrase setting (or its default).

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tamrisk {

struct OpcjePortfela {
    std::optional<int> dzien;  // --day: stands for today
    bool json = false;
    bool debug = false;        // the computation's diagnostic lines to the error stream
    std::optional<std::filesystem::path> plikPortfeli;
    std::vector<std::int64_t> portfele;  // empty: every portfolio with R1 = 1
};

// Parses the arguments after the program name; an error text for bad usage.
std::optional<OpcjePortfela> CzytajOpcje(const std::vector<std::string>& argumenty, std::string& blad);

struct SrodowiskoPortfela {
    std::filesystem::path katalogDanych;      // ends with '/'
    std::filesystem::path plikPortfeli;       // the user's portfele.db
    std::string hasloBazy;
    int dzisiaj = 0;
};

// Runs the valuation; returns the process exit code (0 all valued, 1 a database could
// not be opened, 3 a portfolio's computation ended with an error).
int WycenPortfele(const OpcjePortfela& opcje, const SrodowiskoPortfela& srodowisko, std::ostream& wyjscie,
                  std::ostream& bledy);

}  // namespace tamrisk
