#pragma once

// A small RAII layer over the SQLCipher C API: one connection (`Baza`), bound
// statements, the in-memory query table, the single-value query and transactions.
//
// Threading: a `Baza` belongs to one thread at a time (the library is built
// serialized, but statements and the last-error text are per connection and not
// meant to be shared). Open one connection per thread.
//
// Every value that comes from the server, a file or the user goes in as a bound
// parameter (`ParametrSQL`), never pasted into the statement text.

#include <chrono>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.h"

struct sqlite3;

namespace tamrisk {

enum class TrybOtwarcia {
    OdczytZapis,  // read-write
    TylkoOdczyt,  // read-only: the connection never writes the file
};

// One bound value: NULL, a whole number, a decimal or a text (bound as UTF-8 text).
class ParametrSQL {
public:
    using Wartosc = std::variant<std::monostate, std::int64_t, double, std::string>;

    ParametrSQL() = default;  // NULL
    ParametrSQL(std::nullptr_t) {}
    template <typename T>
        requires(std::integral<T> && !std::same_as<T, bool>)
    ParametrSQL(T v) : wartosc_(static_cast<std::int64_t>(v)) {}
    template <typename T>
        requires std::floating_point<T>
    ParametrSQL(T v) : wartosc_(static_cast<double>(v)) {}
    ParametrSQL(std::string_view v) : wartosc_(std::string(v)) {}
    ParametrSQL(const std::string& v) : wartosc_(v) {}
    ParametrSQL(std::string&& v) : wartosc_(std::move(v)) {}
    ParametrSQL(const char* v) : wartosc_(std::string(v ? v : "")) {}

    const Wartosc& wartosc() const { return wartosc_; }

private:
    Wartosc wartosc_;
};

using ParametrySQL = std::initializer_list<ParametrSQL>;
// For parameter lists built at run time (a std::vector<ParametrSQL>).
using ListaParametrowSQL = std::span<const ParametrSQL>;

// Raised by `TabelaZapytania::Pole` with the texts the engine logs as they are.
class BladZapytania : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole result of one SELECT, kept in memory, read like a dataset:
// Pierwszy / Nastepny / Eof, columns by name (letter case ignored) as text.
// Whole numbers and decimals come as text, NULL as the empty text.
class TabelaZapytania {
public:
    TabelaZapytania() = default;
    TabelaZapytania(std::vector<std::string> kolumny, std::vector<std::vector<std::string>> wiersze);

    std::size_t LiczbaWierszy() const { return wiersze_.size(); }
    const std::vector<std::string>& Kolumny() const { return kolumny_; }

    bool Eof() const { return biezacy_ >= wiersze_.size(); }
    void Pierwszy() { biezacy_ = 0; }
    // Moves to the next row; at the end it stays at the end.
    void Nastepny() {
        if (!Eof()) ++biezacy_;
    }

    // Column of the current row by name. Throws BladZapytania:
    // "Field not found in dataset: " + name, or "Table is at End of File".
    std::string Pole(std::string_view nazwa) const;
    // The same without raising.
    Wynik<std::string> PoleWynik(std::string_view nazwa) const;
    // True when the result has a column of that name (letter case ignored).
    bool MaKolumne(std::string_view nazwa) const;

private:
    std::vector<std::string> kolumny_;
    std::vector<std::vector<std::string>> wiersze_;
    std::size_t biezacy_ = 0;
};

// One connection. Moves, does not copy; closes on destruction.
class Baza {
public:
    // Opens `plik`. `utworz` creates a missing file (read-write only; read-only
    // opening never creates). No key is set: call UstawKlucz before the first
    // statement for an encrypted file.
    static Wynik<Baza> Otworz(const std::filesystem::path& plik, TrybOtwarcia tryb, bool utworz);

    Baza(Baza&& inna) noexcept;
    Baza& operator=(Baza&& inna) noexcept;
    Baza(const Baza&) = delete;
    Baza& operator=(const Baza&) = delete;
    ~Baza();

    // Closes now (also done by the destructor). An open transaction is rolled back.
    void Zamknij();
    bool Otwarta() const { return db_ != nullptr; }

    const std::filesystem::path& Sciezka() const { return plik_; }
    TrybOtwarcia Tryb() const { return tryb_; }

    // Sets the encryption key for the file (text key, as `PRAGMA key`). An empty
    // key means no encryption and changes nothing (a key once set stays). Must
    // come before the first statement that reads.
    WynikOperacji UstawKlucz(std::string_view klucz);

    // How long a statement waits for another connection's lock before failing.
    void UstawCzasOczekiwania(std::chrono::milliseconds czas);

    // Runs one statement to its end. Failures are swallowed: false, and the
    // library's text is kept in OstatniBlad().
    bool WykonajSQL(std::string_view sql);

    // Runs one statement with bound parameters (`?` placeholders, in order) to its end.
    WynikOperacji Wykonaj(std::string_view sql, ParametrySQL parametry = {}) {
        return Wykonaj(sql, ListaParametrowSQL(parametry.begin(), parametry.size()));
    }
    WynikOperacji Wykonaj(std::string_view sql, ListaParametrowSQL parametry);

    // Runs a SELECT and keeps the whole result.
    Wynik<TabelaZapytania> Zapytanie(std::string_view sql, ParametrySQL parametry = {}) {
        return Zapytanie(sql, ListaParametrowSQL(parametry.begin(), parametry.size()));
    }
    Wynik<TabelaZapytania> Zapytanie(std::string_view sql, ListaParametrowSQL parametry);

    // First column of the first row as text; empty text when there is no row.
    Wynik<std::string> Wartosc(std::string_view sql, ParametrySQL parametry = {}) {
        return Wartosc(sql, ListaParametrowSQL(parametry.begin(), parametry.size()));
    }
    Wynik<std::string> Wartosc(std::string_view sql, ListaParametrowSQL parametry);

    // Rows changed by the last INSERT/UPDATE/DELETE, and the last inserted row id.
    int Zmiany() const;
    std::int64_t OstatnieId() const;

    // The library's text of the last failure on this connection (empty when none yet).
    const std::string& OstatniBlad() const { return ostatniBlad_; }

    // The raw handle, for the few callers that need an API not wrapped here.
    sqlite3* Uchwyt() const { return db_; }

private:
    Baza(sqlite3* db, std::filesystem::path plik, TrybOtwarcia tryb);
    Blad ZapiszBlad(std::string tekst);

    sqlite3* db_ = nullptr;
    std::filesystem::path plik_;
    TrybOtwarcia tryb_ = TrybOtwarcia::OdczytZapis;
    std::string ostatniBlad_;
};

// A transaction that rolls back unless committed.
class Transakcja {
public:
    enum class Rodzaj {
        Odroczona,      // BEGIN (locks taken on first read/write)
        Natychmiastowa  // BEGIN IMMEDIATE (write lock now; waits per the busy time-out)
    };

    static Wynik<Transakcja> Rozpocznij(Baza& baza, Rodzaj rodzaj = Rodzaj::Odroczona);

    Transakcja(Transakcja&& inna) noexcept;
    Transakcja& operator=(Transakcja&&) = delete;
    Transakcja(const Transakcja&) = delete;
    Transakcja& operator=(const Transakcja&) = delete;
    ~Transakcja();

    WynikOperacji Zatwierdz();
    void Wycofaj();

private:
    explicit Transakcja(Baza& baza) : baza_(&baza) {}
    Baza* baza_;
};

}  // namespace tamrisk
