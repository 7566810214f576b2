#include "store/portfolio_db.h"

#include <exception>
#include <system_error>

#include "store/opening.h"
#include "store/portfolio_schema.h"
#include "store/portfolio_values.h"

namespace tamrisk {
namespace {

// Folds the empty optional into 0, so a real "0" and any text LiczbaZTekstu gives no value for
// read the same; it is used only where 0 is an acceptable default, such as NRId or R5.
std::int64_t LiczbaLubZero(std::string_view tekst) { return LiczbaZTekstu(tekst).value_or(0); }

// Walks a query result into records. `czytaj` reads the current row; a column missing from the
// file (an older layout) becomes an error instead of an exception.
template <typename T, typename F>
Wynik<std::vector<T>> Wiersze(Wynik<TabelaZapytania> tabela, F czytaj) {
    // A failed query passes its error text through unchanged and the reader is never called.
    if (!tabela) return Blad{tabela.error()};
    std::vector<T> wynik;
    // Reserving from the result's row count avoids reallocation while rows are pushed.
    wynik.reserve(tabela->LiczbaWierszy());
    try {
        // One throw from the reader, such as from a column the file lacks, abandons the whole
        // list: rows read before it are dropped and only e.what() comes back.
        for (tabela->Pierwszy(); !tabela->Eof(); tabela->Nastepny()) wynik.push_back(czytaj(*tabela));
    } catch (const std::exception& e) {
        return Blad{e.what()};
    }
    return wynik;
}

// Reads a row of SELECT * and takes each column by name, so the column order in the file does not
// matter.
typPortfelLst CzytajWierszPortfela(const TabelaZapytania& t) {
    typPortfelLst p;
    p.nrId = LiczbaLubZero(t.Pole("NRId"));
    p.nazwa = t.Pole("Nazwa");
    p.user = t.Pole("User");
    // The loop starts at 1, so r[0] stays empty and r[i] holds column Ri; with 16 elements it
    // reads R1 through R15, and a file lacking any of them fails the whole read in Wiersze.
    for (std::size_t i = 1; i < p.r.size(); ++i) p.r[i] = t.Pole("R" + std::to_string(i));
    return p;
}

// Takes the eleven columns typOperacjaPortfela keeps; Podatek, WartJ, ID and R1 to R15 of
// API_PORTFEL are not read.
typOperacjaPortfela CzytajWierszOperacji(const TabelaZapytania& t) {
    typOperacjaPortfela o;
    o.nrId = LiczbaLubZero(t.Pole("NRId"));
    o.portfel = t.Pole("Portfel");
    o.walor = t.Pole("Walor");
    o.walorId = t.Pole("WalorID");
    o.szt = t.Pole("Szt");
    o.kwota = t.Pole("Kwota");
    o.data = t.Pole("Data");
    o.prowizja = t.Pole("Prowizja");
    o.operacja = t.Pole("Operacja");
    o.waluta = t.Pole("WALUTA");
    o.dokl = t.Pole("DOKL");
    return o;
}

// Reads exactly the seven columns ZleceniaStalePortfela selects, so a new field here also needs
// its column added to that SELECT, or Wiersze turns the missing column into an error.
typZlecenieStale CzytajWierszZlecenia(const TabelaZapytania& t) {
    typZlecenieStale z;
    z.nrId = LiczbaLubZero(t.Pole("NRId"));
    z.nrPort = t.Pole("NrPort");
    z.start = t.Pole("Start");
    z.stop = t.Pole("Stop");
    z.freq = t.Pole("Freq");
    z.jed = t.Pole("Jed");
    z.wart = t.Pole("Wart");
    return z;
}

// Matches the six columns SzczegolyZlecenia selects, the same coupling as for standing orders.
typSzczegolZlecenia CzytajWierszSzczegolu(const TabelaZapytania& t) {
    typSzczegolZlecenia s;
    s.nrId = LiczbaLubZero(t.Pole("NRId"));
    s.nazwa = t.Pole("Nazwa");
    s.parent = t.Pole("Parent");
    s.id = t.Pole("ID");
    s.udzial = t.Pole("UDZIAL");
    s.prow = t.Pole("Prow");
    return s;
}

}  // namespace

// ---- Creating and opening ----------------------------------------------------------------

WynikOperacji UtworzSchematPortfeli(Baza& baza) {
    // Both pragmas must precede the first table; SQLCipher takes the page size of an encrypted
    // file from cipher_page_size, which a plain file ignores.
    const std::string rozmiar = std::to_string(kRozmiarStronyPortfeli);
    if (auto w = baza.Wykonaj("PRAGMA cipher_page_size = " + rozmiar); !w) return w;
    if (auto w = baza.Wykonaj("PRAGMA page_size = " + rozmiar); !w) return w;
    if (auto w = baza.Wykonaj("PRAGMA encoding = \"UTF-8\""); !w) return w;

    // All table statements run inside one transaction, and Zatwierdz is reached only after all
    // fifteen have succeeded.
    auto transakcja = Transakcja::Rozpocznij(baza);
    if (!transakcja) return Blad{transakcja.error()};
    for (const TabelaPortfeli& tabela : TabelePortfeli()) {
        if (auto w = baza.Wykonaj(PolecenieTworzenia(tabela)); !w) {
            // The table name prefixes the library's text, e.g. "API_USER: " followed by it, to
            // show which statement failed.
            return Blad{std::string(tabela.nazwa) + ": " + w.error()};
        }
    }
    return transakcja->Zatwierdz();
}

Wynik<Baza> UtworzPlikPortfeli(const std::filesystem::path& plik, std::string_view klucz) {
    std::error_code blad;
    // If the check itself fails, exists returns false with blad set, so creation goes on and
    // Baza::Otworz reports any real problem.
    if (std::filesystem::exists(plik, blad)) return Blad{"Plik już istnieje: " + plik.string()};
    auto baza = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, true);
    if (!baza) return baza;
    // The key is set before the schema is written, so an empty klucz gives a plain file and any
    // other gives one encrypted from its first page.
    WynikOperacji wynik = klucz.empty() ? Sukces() : baza->UstawKlucz(klucz);
    if (wynik) wynik = UtworzSchematPortfeli(*baza);
    if (!wynik) {
        // Closing first releases the file so remove can delete it; a failed removal is only
        // recorded in blad, and the original error is still returned.
        baza->Zamknij();
        std::filesystem::remove(plik, blad);  // a half-made file would pass for a real one later
        return Blad{wynik.error()};
    }
    return baza;
}

Wynik<Baza> OtworzPlikPortfeli(const std::filesystem::path& plik, std::string_view klucz) {
    std::error_code blad;
    // A directory and a missing path both fail here, and nothing is created, unlike the settings
    // openers.
    if (!std::filesystem::is_regular_file(plik, blad)) return Blad{"Brak pliku: " + plik.string()};
    auto otwarta = OtworzKluczemLubBez(plik, TrybOtwarcia::OdczytZapis, klucz);
    if (!otwarta) return Blad{otwarta.error()};
    Baza baza = std::move(otwarta->baza);
    baza.UstawCzasOczekiwania(std::chrono::milliseconds(kCzasOczekiwaniaBazyMs));
    // The tray program's settings for this file; a pragma the library does not know (the
    // SHARED locking mode) changes nothing, so failures are not errors.
    baza.WykonajSQL("PRAGMA locking_mode=SHARED;");
    // NORMAL, not OFF: this is the user's only copy of his portfolios, and a power cut
    // during a write must not leave it corrupt.
    baza.WykonajSQL("PRAGMA synchronous=NORMAL;");
    baza.WykonajSQL("PRAGMA count_changes=OFF;");
    baza.WykonajSQL("PRAGMA temp_store=MEMORY;");
    baza.WykonajSQL("PRAGMA cache_size=400000;");
    return baza;
}

// ---- Decoding -----------------------------------------------------------------------------

bool typPortfelLst::WPodsumowaniu() const { return FlagaZTekstu(r[1]); }
// R3 and R11 are read as numbers and compared with 1, while R1, R2 and R4 go through FlagaZTekstu,
// so the two kinds use different tests.
bool typPortfelLst::Zwarty() const { return FlagaZTekstu(r[2]); }
bool typPortfelLst::PokazZmiane() const { return LiczbaLubZero(r[3]) == 1; }
bool typPortfelLst::ListaWalorow() const { return FlagaZTekstu(r[4]); }
std::int64_t typPortfelLst::Harmonogram() const { return LiczbaLubZero(r[5]); }
std::int64_t typPortfelLst::Sekundy() const { return LiczbaLubZero(r[7]); }
// An empty R8 means percent; any other text is returned as stored.
std::string typPortfelLst::JednostkaProgu() const { return r[8].empty() ? "%" : r[8]; }
// R10 holds what ZapiszOstatniAlert writes through DzienDoBazy; an empty field gives 0.
std::int64_t typPortfelLst::OstatniAlert() const { return LiczbaLubZero(r[10]); }
bool typPortfelLst::Sprzedane() const { return LiczbaLubZero(r[11]) == 1; }

// These return no value instead of a default, so the caller decides what an unreadable day,
// instrument or amount means.
std::optional<std::int64_t> typOperacjaPortfela::Dzien() const { return LiczbaZTekstu(data); }
std::optional<std::int64_t> typOperacjaPortfela::NumerWalora() const { return LiczbaZTekstu(walorId); }
std::optional<std::int64_t> typOperacjaPortfela::Jednostki() const { return KwotaZTekstu(szt); }
std::optional<std::int64_t> typOperacjaPortfela::KwotaOperacji() const { return KwotaZTekstu(kwota); }
std::optional<std::int64_t> typOperacjaPortfela::ProwizjaOperacji() const { return KwotaZTekstu(prowizja); }
std::string typOperacjaPortfela::Waluta() const { return WalutaPortfela(waluta); }

// An unreadable Start gives -1 and an unreadable Stop gives -2, so two unreadable fields never
// yield the same day.
std::int64_t typZlecenieStale::DzienStartu() const { return LiczbaZTekstu(start).value_or(-1); }
std::int64_t typZlecenieStale::DzienKonca() const { return LiczbaZTekstu(stop).value_or(-2); }
std::int64_t typZlecenieStale::Czestotliwosc() const { return LiczbaLubZero(freq); }
std::int64_t typZlecenieStale::Wartosc() const { return KwotaDoPrzecinka(wart); }

std::int64_t typSzczegolZlecenia::NumerWalora() const { return LiczbaLubZero(id); }
std::int64_t typSzczegolZlecenia::Udzial() const { return KwotaDoPrzecinka(udzial); }
std::int64_t typSzczegolZlecenia::Prowizja() const { return KwotaDoPrzecinka(prow); }

// ---- Statements ---------------------------------------------------------------------------
// R1, Portfel, Data, NrPort, Start and Parent are text columns: the bound texts are compared
// as text, exactly as the quoted values the main application writes.

Wynik<std::vector<typPortfelLst>> PortfeleWPodsumowaniu(Baza& baza) {
    // SELECT * leaves the choice of columns to CzytajWierszPortfela.
    return Wiersze<typPortfelLst>(baza.Zapytanie("SELECT * FROM API_PORTFEL_LST WHERE R1 = ?", {"1"}),
                                  CzytajWierszPortfela);
}

// NRId is the INTEGER PRIMARY KEY, so at most one row matches; front() is taken only after the
// empty check.
Wynik<std::optional<typPortfelLst>> CzytajPortfel(Baza& baza, std::int64_t nrPortfela) {
    auto wiersze = Wiersze<typPortfelLst>(
        baza.Zapytanie("SELECT * FROM API_PORTFEL_LST WHERE NRId = ?", {nrPortfela}), CzytajWierszPortfela);
    if (!wiersze) return Blad{wiersze.error()};
    if (wiersze->empty()) return std::optional<typPortfelLst>{};
    return std::optional<typPortfelLst>{std::move(wiersze->front())};
}

Wynik<std::string> NazwaUzytkownika(Baza& baza, std::string_view nrUzytkownika) {
    return baza.Wartosc("SELECT Nazwa FROM API_USER WHERE NRId = ?", {nrUzytkownika});
}

Wynik<std::vector<typOperacjaPortfela>> OperacjePortfela(Baza& baza, std::int64_t nrPortfela,
                                                         std::int64_t dzien) {
    // The portfolio number is bound as its decimal text and the day through DzienDoBazy, matching
    // how Portfel and Data are stored as text.
    return Wiersze<typOperacjaPortfela>(
        baza.Zapytanie("SELECT * FROM API_PORTFEL WHERE Portfel = ? AND Data <= ? ORDER BY Data, NRId",
                       {std::to_string(nrPortfela), DzienDoBazy(dzien)}),
        CzytajWierszOperacji);
}

Wynik<std::vector<typZlecenieStale>> ZleceniaStalePortfela(Baza& baza, std::int64_t nrPortfela,
                                                            std::int64_t dzien) {
    // Only the Start bound is applied here; Stop is returned unfiltered for the caller to check.
    return Wiersze<typZlecenieStale>(
        baza.Zapytanie("SELECT Start, Stop, Freq, NRId, Wart, Jed, NrPort FROM API_ZLEC_STALE "
                       "WHERE NrPort = ? AND Start <= ?",
                       {std::to_string(nrPortfela), DzienDoBazy(dzien)}),
        CzytajWierszZlecenia);
}

Wynik<std::vector<typSzczegolZlecenia>> SzczegolyZlecenia(Baza& baza, std::int64_t nrZlecenia) {
    // Parent is quoted with backticks in both places, and the order number is bound as its decimal
    // text.
    return Wiersze<typSzczegolZlecenia>(
        baza.Zapytanie("SELECT NRId, ID, UDZIAL, Prow, Nazwa, `Parent` FROM API_ZLEC_STALE_DETAL "
                       "WHERE `Parent` = ?",
                       {std::to_string(nrZlecenia)}),
        CzytajWierszSzczegolu);
}

WynikOperacji ZapiszOstatniAlert(Baza& baza, std::int64_t nrPortfela, std::int64_t dzien) {
    // The day goes in through DzienDoBazy, the same encoding OstatniAlert reads back, and
    // nrPortfela is bound as an integer to match NRId.
    return baza.Wykonaj("UPDATE API_PORTFEL_LST SET R10 = ? WHERE NRId = ?", {DzienDoBazy(dzien), nrPortfela});
}

}  // namespace tamrisk
