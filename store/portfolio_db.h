#pragma once

// portfele.db: creating a new file with its schema, opening a user's file, and what the tray
// program reads from and writes to it. The main application owns the contents; this system
// reads portfolios, operations, standing orders and user names, and writes only R10 of
// API_PORTFEL_LST (the day of the last alert).
//
// Every row is returned with its stored texts; the member functions decode them the way the
// column is encoded (see store/portfolio_values.h). Keeping the texts matters: some readers
// compare them as text (Data, Start), and "not a number" has a different meaning per column.
//
// Threading: like Baza, a connection and these calls belong to one thread at a time.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "store/database.h"

namespace tamrisk {

// ---- Creating and opening ----------------------------------------------------------------

// Creates the fifteen tables (with page size 1024 and UTF-8 text) on an empty database. The
// connection must be new: page size and encoding only take effect before the first table.
WynikOperacji UtworzSchematPortfeli(Baza& baza);

// Creates a new portfele.db at `plik` (which must not exist yet), under `klucz` when it is not
// empty, with the schema and nothing else. The connection is returned open, read-write.
Wynik<Baza> UtworzPlikPortfeli(const std::filesystem::path& plik, std::string_view klucz);

// Opens an existing portfele.db read-write: with `klucz`, and without a key when that probe
// fails; the file is never converted. Waits 5000 ms for locks and sends the pragmas the tray
// program uses for this file. A missing file is an error (it is never created empty here:
// a user's copy comes from the template).
Wynik<Baza> OtworzPlikPortfeli(const std::filesystem::path& plik, std::string_view klucz);

// ---- Rows ---------------------------------------------------------------------------------

// API_PORTFEL_LST: one portfolio with its alert settings. `r[1]` … `r[15]` are R1 … R15.
struct typPortfelLst {
    std::int64_t nrId = 0;
    std::string nazwa;
    std::string user;  // NRId of the owner in API_USER, "-1" for none
    std::array<std::string, 16> r;

    bool WPodsumowaniu() const;        // R1 "1": valued and alerted by the tray program
    bool Zwarty() const;               // R2 "1": compact alert
    bool PokazZmiane() const;          // R3 read as a number equals 1
    bool ListaWalorow() const;         // R4 "1": the alert lists the instruments
    std::int64_t Harmonogram() const;  // R5 as a number, 0 when not one
    std::int64_t Sekundy() const;      // R7 as a number, 0 when not one
    std::string JednostkaProgu() const;  // R8, "%" when empty
    std::int64_t OstatniAlert() const;   // R10 as a day number, 0 when empty or not a number
    bool Sprzedane() const;            // R11 read as a number equals 1
    bool MaUzytkownika() const { return user != "-1"; }
};

// API_PORTFEL: one purchase or sale.
struct typOperacjaPortfela {
    std::int64_t nrId = 0;
    std::string portfel;
    std::string walor;     // display name
    std::string walorId;   // instrument number (Lp of Indeks)
    std::string szt;
    std::string kwota;
    std::string data;      // day number as text
    std::string prowizja;
    std::string operacja;
    std::string waluta;
    std::string dokl;

    std::optional<std::int64_t> Dzien() const;      // Data as a number
    std::optional<std::int64_t> NumerWalora() const;
    // Units, amount and commission: ',' or '.' as decimal separator; no value when not a number.
    std::optional<std::int64_t> Jednostki() const;
    std::optional<std::int64_t> KwotaOperacji() const;
    std::optional<std::int64_t> ProwizjaOperacji() const;
    bool Zakup() const { return operacja == "0"; }  // any other code is a sale
    std::string Waluta() const;                     // "PLN" for "zł" and empty
};

// API_ZLEC_STALE: a standing order.
struct typZlecenieStale {
    std::int64_t nrId = 0;
    std::string nrPort;
    std::string start;  // day number as text
    std::string stop;   // day number as text; five digits despite the declared length 1
    std::string freq;
    std::string jed;    // currency of Wart
    std::string wart;

    std::int64_t DzienStartu() const;   // -1 when not a number
    std::int64_t DzienKonca() const;    // -2 when not a number
    std::int64_t Czestotliwosc() const; // 0 when not a number
    std::int64_t Wartosc() const;       // '.' only, reading stops at ','
};

// API_ZLEC_STALE_DETAL: one instrument line of a standing order.
struct typSzczegolZlecenia {
    std::int64_t nrId = 0;
    std::string nazwa;
    std::string parent;
    std::string id;      // instrument number
    std::string udzial;  // percent of Wart
    std::string prow;    // commission percent

    std::int64_t NumerWalora() const;  // 0 when not a number
    std::int64_t Udzial() const;       // '.' only: "50" and "50.00" are 50, "33,5" is 33
    std::int64_t Prowizja() const;     // '.' only: "0,00" is 0
};

// ---- Statements ---------------------------------------------------------------------------
// Each runs one bound statement. A failing statement (missing table, locked file) is an error;
// no rows is an empty list, not an error.

// Portfolios whose R1 is "1", in the order the database returns them.
Wynik<std::vector<typPortfelLst>> PortfeleWPodsumowaniu(Baza& baza);

// One portfolio by NRId; no value when there is no such row.
Wynik<std::optional<typPortfelLst>> CzytajPortfel(Baza& baza, std::int64_t nrPortfela);

// Nazwa of an API_USER row given by the portfolio's User text; empty text when there is no such
// row (the caller then shows "[] " before the portfolio name).
Wynik<std::string> NazwaUzytkownika(Baza& baza, std::string_view nrUzytkownika);

// Operations of a portfolio with Data not after `dzien`, by Data then NRId. Data is compared and
// ordered as text: with five-digit day numbers that is the numeric order, while a four-digit
// one sorts after all of them (days before 1927-05-18 are not supported).
Wynik<std::vector<typOperacjaPortfela>> OperacjePortfela(Baza& baza, std::int64_t nrPortfela,
                                                         std::int64_t dzien);

// Standing orders of a portfolio whose Start is not after `dzien` (compared as text), in the
// order the database returns them.
Wynik<std::vector<typZlecenieStale>> ZleceniaStalePortfela(Baza& baza, std::int64_t nrPortfela,
                                                            std::int64_t dzien);

// Instrument lines of one standing order, in the order the database returns them.
Wynik<std::vector<typSzczegolZlecenia>> SzczegolyZlecenia(Baza& baza, std::int64_t nrZlecenia);

// Records the day of the last alert shown for a portfolio (R10). Succeeds also when no row
// matched; the caller treats a failure like the alert not recorded.
WynikOperacji ZapiszOstatniAlert(Baza& baza, std::int64_t nrPortfela, std::int64_t dzien);

}  // namespace tamrisk
