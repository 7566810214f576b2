// SQLCipher declares sqlite3_key only with the codec switch on.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "store/database.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace tamrisk {
namespace {

// Lengths must match first; then each byte is compared through std::toupper, so "Name" and "NAME"
// match. The cast to unsigned char keeps bytes above 127 out of the negative range, where
// std::toupper is undefined.
bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Finalizes on scope exit.
class Polecenie {
public:
    Polecenie() = default;
    // sqlite3_finalize on a null pointer does nothing, so a Polecenie whose prepare failed or
    // produced no statement can still be destroyed.
    ~Polecenie() { sqlite3_finalize(stmt_); }
    Polecenie(const Polecenie&) = delete;
    Polecenie& operator=(const Polecenie&) = delete;
    // Hands sqlite3_prepare_v2 the place to store the new handle, which this object then owns.
    sqlite3_stmt** adres() { return &stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Prefers the connection's own message. It falls back to the generic text for the code when there
// is no handle (for example, open could not allocate one) or the message is empty.
std::string TekstBledu(sqlite3* db, int kod) {
    if (db != nullptr) {
        const char* msg = sqlite3_errmsg(db);
        if (msg != nullptr && *msg != '\0') return msg;
    }
    return sqlite3_errstr(kod);
}

// Binds the parameters in order. Returns SQLITE_OK or the failing code.
int Zwiaz(sqlite3_stmt* stmt, ListaParametrowSQL parametry) {
    // SQLite numbers parameters from 1, so the first list entry binds the first `?`.
    int i = 1;
    for (const ParametrSQL& p : parametry) {
        int rc = SQLITE_OK;
        const auto& w = p.wartosc();
        if (std::holds_alternative<std::monostate>(w)) {
            rc = sqlite3_bind_null(stmt, i);
        } else if (const auto* n = std::get_if<std::int64_t>(&w)) {
            rc = sqlite3_bind_int64(stmt, i, *n);
        } else if (const auto* d = std::get_if<double>(&w)) {
            rc = sqlite3_bind_double(stmt, i, *d);
        } else {
            const std::string& s = std::get<std::string>(w);
            // SQLITE_TRANSIENT makes the library copy the text, so `s` need not outlive the
            // statement.
            rc = sqlite3_bind_text64(stmt, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        // Binding stops at the first failure. For example, a list longer than the placeholders
        // fails with SQLITE_RANGE at the first extra index.
        if (rc != SQLITE_OK) return rc;
        ++i;
    }
    return SQLITE_OK;
}

std::string TekstKolumny(sqlite3_stmt* stmt, int kolumna) {
    // Integers and decimals are turned into text by the library; NULL gives no text.
    const unsigned char* t = sqlite3_column_text(stmt, kolumna);
    if (t == nullptr) return {};
    // The length is read after sqlite3_column_text, so it counts the converted text and keeps any
    // zero bytes inside it.
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt, kolumna)));
}

}  // namespace

// ---- TabelaZapytania ----

TabelaZapytania::TabelaZapytania(std::vector<std::string> kolumny, std::vector<std::vector<std::string>> wiersze)
    : kolumny_(std::move(kolumny)), wiersze_(std::move(wiersze)) {}

bool TabelaZapytania::MaKolumne(std::string_view nazwa) const {
    return std::any_of(kolumny_.begin(), kolumny_.end(), [&](const std::string& k) { return RowneBezWielkosci(k, nazwa); });
}

// The name is checked before the row position, so an unknown column on an empty table reports
// "Field not found". The column's position in kolumny_ is its index in every row.
Wynik<std::string> TabelaZapytania::PoleWynik(std::string_view nazwa) const {
    auto it = std::find_if(kolumny_.begin(), kolumny_.end(), [&](const std::string& k) { return RowneBezWielkosci(k, nazwa); });
    if (it == kolumny_.end()) return Blad{"Field not found in dataset: " + std::string(nazwa)};
    if (Eof()) return Blad{"Table is at End of File"};
    return wiersze_[biezacy_][static_cast<std::size_t>(it - kolumny_.begin())];
}

std::string TabelaZapytania::Pole(std::string_view nazwa) const {
    Wynik<std::string> w = PoleWynik(nazwa);
    if (!w) throw BladZapytania(w.error());
    return std::move(w).value();
}

// ---- Baza ----

Baza::Baza(sqlite3* db, std::filesystem::path plik, TrybOtwarcia tryb)
    : db_(db), plik_(std::move(plik)), tryb_(tryb) {}

// FULLMUTEX opens the connection serialized. SQLITE_OPEN_CREATE is added only in read-write mode.
Wynik<Baza> Baza::Otworz(const std::filesystem::path& plik, TrybOtwarcia tryb, bool utworz) {
    int flagi = SQLITE_OPEN_FULLMUTEX;
    if (tryb == TrybOtwarcia::TylkoOdczyt) {
        flagi |= SQLITE_OPEN_READONLY;
    } else {
        flagi |= SQLITE_OPEN_READWRITE;
        if (utworz) flagi |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const std::string nazwa = plik.string();
    const int rc = sqlite3_open_v2(nazwa.c_str(), &db, flagi, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the handle is closed. A failed
        // open can still hand back a handle that must be freed.
        std::string tekst = TekstBledu(db, rc);
        sqlite3_close_v2(db);
        return Blad{tekst};
    }
    // Makes error codes, and the texts built from them, the extended ones.
    sqlite3_extended_result_codes(db, 1);
    return Baza(db, plik, tryb);
}

// The source is left with a null handle, so its destructor closes nothing.
Baza::Baza(Baza&& inna) noexcept
    : db_(std::exchange(inna.db_, nullptr)),
      plik_(std::move(inna.plik_)),
      tryb_(inna.tryb_),
      ostatniBlad_(std::move(inna.ostatniBlad_)) {}

Baza& Baza::operator=(Baza&& inna) noexcept {
    if (this != &inna) {
        // The connection held now is closed before the other's handle is taken over; otherwise it
        // would never be closed.
        Zamknij();
        db_ = std::exchange(inna.db_, nullptr);
        plik_ = std::move(inna.plik_);
        tryb_ = inna.tryb_;
        ostatniBlad_ = std::move(inna.ostatniBlad_);
    }
    return *this;
}

Baza::~Baza() { Zamknij(); }

void Baza::Zamknij() {
    // Repeated calls and calls after a move are no-ops.
    if (db_ == nullptr) return;
    // Closing with a transaction open rolls it back; v2 also copes with statements
    // a caller forgot (none are kept here).
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Every failure path of this class goes through here, so OstatniBlad() always matches the last
// returned error.
Blad Baza::ZapiszBlad(std::string tekst) {
    ostatniBlad_ = tekst;
    return Blad{std::move(tekst)};
}

WynikOperacji Baza::UstawKlucz(std::string_view klucz) {
    if (db_ == nullptr) return ZapiszBlad("database is not open");
    // The library refuses an empty key; a connection without one is plain anyway.
    if (klucz.empty()) return Sukces();
    // The length is passed explicitly, so the string_view need not end in a zero byte.
    const int rc = sqlite3_key(db_, klucz.data(), static_cast<int>(klucz.size()));
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    return Sukces();
}

void Baza::UstawCzasOczekiwania(std::chrono::milliseconds czas) {
    // A zero or negative time turns the busy handler off, so a locked file fails at once.
    if (db_ != nullptr) sqlite3_busy_timeout(db_, static_cast<int>(czas.count()));
}

bool Baza::WykonajSQL(std::string_view sql) { return Wykonaj(sql).ok(); }

WynikOperacji Baza::Wykonaj(std::string_view sql, ListaParametrowSQL parametry) {
    if (db_ == nullptr) return ZapiszBlad("database is not open");
    Polecenie st;
    // Passing the size means the text need not end in a zero byte. Only the first statement in
    // `sql` is prepared, because the tail is not read.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), st.adres(), nullptr);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    if (st.get() == nullptr) return Sukces();  // only white space or a comment
    rc = Zwiaz(st.get(), parametry);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    // Rows are stepped past and dropped, so a statement that yields rows still runs to its end.
    do {
        rc = sqlite3_step(st.get());
    } while (rc == SQLITE_ROW);
    // Only SQLITE_DONE counts as success; a busy or constraint failure lands here.
    if (rc != SQLITE_DONE) return ZapiszBlad(TekstBledu(db_, rc));
    return Sukces();
}

Wynik<TabelaZapytania> Baza::Zapytanie(std::string_view sql, ListaParametrowSQL parametry) {
    if (db_ == nullptr) return ZapiszBlad("database is not open");
    Polecenie st;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), st.adres(), nullptr);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    // A text that is only white space or a comment gives a table with no columns and no rows.
    if (st.get() == nullptr) return TabelaZapytania{};
    rc = Zwiaz(st.get(), parametry);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));

    // Column names come from the prepared statement and are read before stepping. Every row then
    // holds exactly `n` texts in the same order.
    const int n = sqlite3_column_count(st.get());
    std::vector<std::string> kolumny;
    kolumny.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* nazwa = sqlite3_column_name(st.get(), i);
        kolumny.emplace_back(nazwa != nullptr ? nazwa : "");
    }
    std::vector<std::vector<std::string>> wiersze;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::vector<std::string> wiersz;
        wiersz.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) wiersz.push_back(TekstKolumny(st.get(), i));
        wiersze.push_back(std::move(wiersz));
    }
    // A failure partway through discards the rows already read.
    if (rc != SQLITE_DONE) return ZapiszBlad(TekstBledu(db_, rc));
    return TabelaZapytania(std::move(kolumny), std::move(wiersze));
}

Wynik<std::string> Baza::Wartosc(std::string_view sql, ListaParametrowSQL parametry) {
    if (db_ == nullptr) return ZapiszBlad("database is not open");
    Polecenie st;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), st.adres(), nullptr);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    // No statement, no row and no column all give the empty text, the same as a NULL or empty
    // value in the first column.
    if (st.get() == nullptr) return std::string{};
    rc = Zwiaz(st.get(), parametry);
    if (rc != SQLITE_OK) return ZapiszBlad(TekstBledu(db_, rc));
    // Only one step is taken; the statement is finalized when `st` goes out of scope.
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) return std::string{};
    if (rc != SQLITE_ROW) return ZapiszBlad(TekstBledu(db_, rc));
    if (sqlite3_column_count(st.get()) == 0) return std::string{};
    return TekstKolumny(st.get(), 0);
}

// Both return 0 on a closed connection.
int Baza::Zmiany() const { return db_ != nullptr ? sqlite3_changes(db_) : 0; }

std::int64_t Baza::OstatnieId() const { return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0; }

// ---- Transakcja ----

Wynik<Transakcja> Transakcja::Rozpocznij(Baza& baza, Rodzaj rodzaj) {
    // BEGIN IMMEDIATE takes the write lock at once; plain BEGIN waits until the first read or
    // write.
    WynikOperacji w = baza.Wykonaj(rodzaj == Rodzaj::Natychmiastowa ? "BEGIN IMMEDIATE" : "BEGIN");
    if (!w) return Blad{w.error()};
    return Transakcja(baza);
}

Transakcja::Transakcja(Transakcja&& inna) noexcept : baza_(std::exchange(inna.baza_, nullptr)) {}

// A transaction that was neither committed nor rolled back is rolled back here.
Transakcja::~Transakcja() { Wycofaj(); }

WynikOperacji Transakcja::Zatwierdz() {
    if (baza_ == nullptr) return Blad{"no transaction"};
    WynikOperacji w = baza_->Wykonaj("COMMIT");
    // A failed COMMIT (for example SQLITE_BUSY) leaves the transaction open; the
    // destructor then rolls it back.
    if (w) baza_ = nullptr;
    return w;
}

void Transakcja::Wycofaj() {
    if (baza_ == nullptr) return;
    // The ROLLBACK runs only while the connection is really inside a transaction (autocommit 0).
    // If the engine already rolled back after an error, nothing is sent. Its result is ignored,
    // because this also runs from the destructor.
    if (baza_->Otwarta() && sqlite3_get_autocommit(baza_->Uchwyt()) == 0) baza_->Wykonaj("ROLLBACK");
    baza_ = nullptr;
}

}  // namespace tamrisk
