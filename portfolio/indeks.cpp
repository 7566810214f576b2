/*
 * Holds the instrument index read from the Indeks table, in two views built together by Wczytaj.
 * The raw rows are kept with a map from the numeric "Lp" to their position for direct lookups. A
 * list of typFundusz records copies selected fields for each row in table order. Both views are
 * rebuilt whole on each load, so pointers from Wiersz stay valid only until the next Wczytaj.
 */
#include "portfolio/indeks.h"

#include <array>
#include <limits>

#include "store/database.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

// Anything that is not a number or does not fit in 32 bits becomes 0, which DaneIndeksu treats as
// no instrument.
std::int32_t Numer32(std::string_view tekst) {
    const auto liczba = LiczbaZTekstu(tekst);
    if (!liczba || *liczba < std::numeric_limits<std::int32_t>::min() ||
        *liczba > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*liczba);
}

}  // namespace

void IndeksInstrumentow::Wczytaj(std::vector<WierszIndeksu> wiersze) {
    wiersze_ = std::move(wiersze);
    poLp_.clear();
    allFunds_.clear();
    allFunds_.reserve(wiersze_.size());
    // Filled before the loop below, which looks up linked rows through Wiersz; rows whose "Lp" is
    // not a number stay out of the map.
    for (std::size_t i = 0; i < wiersze_.size(); ++i) {
        if (const auto lp = LiczbaZTekstu(wiersze_[i].lp)) poLp_.emplace(*lp, i);  // first row wins
    }
    for (const WierszIndeksu& w : wiersze_) {
        typFundusz f;
        f.nazwa = w.r1;
        f.plk = w.plk;
        f.numer = Numer32(w.lp);
        f.g3 = w.g3;
        f.grupa = w.grp;
        f.numerG7 = Numer32(w.g7);
        f.g2 = w.g2;
        f.pierwszaData = w.r9;
        f.ostatniaData = w.r10;
        if (!w.g7.empty()) {
            // The linked instrument's dates stand in only when it has both.
            const auto lp = LiczbaZTekstu(w.g7);
            // A "G7" that names no indexed row keeps the instrument's own dates.
            const WierszIndeksu* polaczony = lp ? Wiersz(*lp) : nullptr;
            if (polaczony != nullptr && !polaczony->r9.empty() && !polaczony->r10.empty()) {
                f.pierwszaData = polaczony->r9;
                f.ostatniaData = polaczony->r10;
            }
        }
        allFunds_.push_back(std::move(f));
    }
}

void IndeksInstrumentow::Wczytaj(Baza& ustawienia, const LogWyceny& log) {
    auto wiersze = CzytajWierszeIndeksu(ustawienia);
    if (!wiersze) {
        // A failed query leaves the index empty rather than holding the previous contents, and the
        // error is logged with an "EXCEPT: " prefix.
        Wczytaj(std::vector<WierszIndeksu>{});
        log("EXCEPT: " + wiersze.error());
        return;
    }
    Wczytaj(std::move(wiersze).value());
}

DatyIndeksu IndeksInstrumentow::DaneIndeksu(std::int32_t numer) const {
    if (numer == 0) return {};
    // Linear search in table order; the first fund with the number wins.
    for (const typFundusz& f : allFunds_) {
        if (f.numer == numer) return {f.pierwszaData, f.ostatniaData};
    }
    return {};
}

const WierszIndeksu* IndeksInstrumentow::Wiersz(std::int64_t numer) const {
    const auto it = poLp_.find(numer);
    return it == poLp_.end() ? nullptr : &wiersze_[it->second];
}

std::string IndeksInstrumentow::WalutaWalora(std::int64_t numer) const {
    const WierszIndeksu* w = Wiersz(numer);
    return w ? w->r6 : std::string();
}

std::string IndeksInstrumentow::GrupaWalora(std::int64_t numer) const {
    const WierszIndeksu* w = Wiersz(numer);
    return w ? w->grp : std::string();
}

Wynik<std::vector<WierszIndeksu>> CzytajWierszeIndeksu(Baza& ustawienia) {
    // Rows come ordered by Lp, and the fields are taken in the order of WierszIndeksu's members.
    auto tabela = ustawienia.Zapytanie(
        "SELECT Lp, R1, GRP, PLK, G2, G3, G7, R4, R6, R7, R8, R9, R10 FROM Indeks ORDER BY Lp");
    if (!tabela) return Blad{tabela.error()};
    std::vector<WierszIndeksu> wiersze;
    wiersze.reserve(tabela->LiczbaWierszy());
    for (tabela->Pierwszy(); !tabela->Eof(); tabela->Nastepny()) {
        const TabelaZapytania& t = *tabela;
        wiersze.push_back({t.Pole("Lp"), t.Pole("R1"), t.Pole("GRP"), t.Pole("PLK"), t.Pole("G2"),
                           t.Pole("G3"), t.Pole("G7"), t.Pole("R4"), t.Pole("R6"), t.Pole("R7"),
                           t.Pole("R8"), t.Pole("R9"), t.Pole("R10")});
    }
    return wiersze;
}

std::int32_t NumerWaluty(std::string_view kod) {
    struct Waluta {
        std::string_view kod;
        std::int32_t numer;
    };
    static constexpr std::array<Waluta, 19> kWaluty{{
        {"AUD", 50000001}, {"CAD", 50000002}, {"CHF", 50000003}, {"CZK", 50000005}, {"DKK", 50000006},
        {"EUR", 50000008}, {"GBP", 50000009}, {"HKD", 50000010}, {"HUF", 50000011}, {"JPY", 50000012},
        {"LTL", 50000013}, {"LVL", 50000014}, {"NOK", 50000016}, {"RUB", 50000017}, {"SEK", 50000018},
        {"UAH", 50000021}, {"USD", 50000022}, {"XDR", 50000023}, {"ZAR", 50000024},
    }};
    // Exact, case-sensitive match of the code; any unlisted code, "usd" included, gives 0.
    for (const Waluta& w : kWaluty) {
        if (w.kod == kod) return w.numer;
    }
    return 0;
}

}  // namespace tamrisk
