#include "portfolio/zlecenia_stale.h"

#include <algorithm>
#include <limits>

#include "portfolio/kalendarz.h"
#include "portfolio/ulamek.h"
#include "portfolio/zakup_zlecenia.h"

namespace tamrisk {

namespace {

// Calendar stepping stays inside years 1..9999; an order dated outside can never buy
// (its days have no quotations) and is not stepped through.
constexpr std::int64_t kNajwczesniejszyDzien = -693593;  // 0001-01-01
constexpr std::int64_t kNajpozniejszyDzien = 2958465;    // 9999-12-31

}  // namespace

std::optional<int> MiesiaceCzestotliwosci(std::int64_t freq) {
    switch (freq) {
        case 0: return 1;
        case 1: return 3;
        case 2: return 6;
        case 3: return 12;
        default: return std::nullopt;
    }
}

std::vector<int> DniWykonania(const typZlecenieStale& zlecenie, int doDnia) {
    return DniWykonania(zlecenie.DzienStartu(), zlecenie.DzienKonca(), zlecenie.Czestotliwosc(), doDnia);
}

std::vector<int> DniWykonania(std::int64_t dzienStartu, std::int64_t dzienKonca, std::int64_t czestotliwosc,
                              int doDnia) {
    std::vector<int> dni;
    const auto miesiace = MiesiaceCzestotliwosci(czestotliwosc);
    if (!miesiace) return dni;
    std::int64_t w = dzienStartu;
    if (w < kNajwczesniejszyDzien || w > kNajpozniejszyDzien) return dni;
    while (w < dzienKonca && w <= doDnia) {
        dni.push_back(static_cast<int>(w));
        w = DodajMiesiace(static_cast<int>(w), *miesiace);
    }
    return dni;
}

SzczegolPrzygotowany SzczegolPrzygotowany::Z(const typSzczegolZlecenia& s) {
    SzczegolPrzygotowany l;
    l.nazwa = s.nazwa;
    const std::int64_t numer = s.NumerWalora();
    l.numer = (numer < std::numeric_limits<std::int32_t>::min() || numer > std::numeric_limits<std::int32_t>::max())
                  ? 0
                  : static_cast<std::int32_t>(numer);
    l.udzial = Kwota::zSurowej(s.Udzial());
    l.prowizja = Kwota::zSurowej(s.Prowizja());
    return l;
}

const std::vector<SzczegolPrzygotowany>& SzczegolyZlecen::Linie(std::int64_t nrZlecenia) {
    const auto znane = linie_.find(nrZlecenia);
    if (znane != linie_.end()) return znane->second;
    auto wiersze = zrodlo_->Szczegoly(nrZlecenia);
    if (!wiersze) throw BladObliczen(wiersze.error());
    std::vector<SzczegolPrzygotowany> linie;
    linie.reserve(wiersze->size());
    for (const typSzczegolZlecenia& s : *wiersze) linie.push_back(SzczegolPrzygotowany::Z(s));
    return linie_.emplace(nrZlecenia, std::move(linie)).first->second;
}

std::string WykonawcaZlecen::TekstIlosci(Kwota kwota) {
    const std::int64_t surowa = kwota.surowa();
    std::uint64_t modul = surowa < 0 ? 0 - static_cast<std::uint64_t>(surowa) : static_cast<std::uint64_t>(surowa);
    // Digits from the right: four decimals, the point, the whole part, the sign.
    char bufor[32];
    char* p = bufor + sizeof bufor;
    for (int i = 0; i < 4; ++i, modul /= 10) *--p = static_cast<char>('0' + modul % 10);
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + modul % 10);
        modul /= 10;
    } while (modul != 0);
    if (surowa < 0) *--p = '-';
    std::string tekst(p, bufor + sizeof bufor);
    if (tekst.size() < 10) tekst.insert(0, 10 - tekst.size(), ' ');
    return tekst;
}

const typZlecStale& WykonawcaZlecen::Zlecenie(std::int64_t nrZlecenia, const std::string& jed, Kwota wart) {
    // The cache keys orders by a 16-bit number; a larger number is read afresh at every
    // execution rather than stored under a truncated key another order could match.
    const bool zapamietaj = nrZlecenia <= std::numeric_limits<std::uint16_t>::max();
    if (zapamietaj) {
        for (const typZlecStale& z : pamiec_) {
            if (z.numer == nrZlecenia) return z;
        }
    }

    typZlecStale z;
    z.numer = static_cast<std::uint16_t>(zapamietaj ? nrZlecenia : 0);
    z.kurs = KursWaluty::Dla(*notowania_, !WalutaKrajowa(jed), jed);
    for (const SzczegolPrzygotowany& s : szczegoly_->Linie(nrZlecenia)) {
        typSzczegolStalego l;
        l.nazwa = s.nazwa;
        l.numer = s.numer;
        l.kwota = (Ulamek::Z(wart) * Ulamek::Z(s.udzial) / Ulamek::Calkowita(100)).NaKwote();
        l.prowizja = s.prowizja;
        l.seria = notowania_->ZnajdzNotowania(l.numer);
        l.pierwszyDzien = notowania_->Rekord(l.seria).pierwszyDzien;
        l.ostatniDzien = notowania_->Rekord(l.seria).ostatniDzien;
        l.waluta = notowania_->Indeks().WalutaWalora(l.numer);
        l.kurs = KursWaluty::Dla(*notowania_, l.waluta != "PLN" && l.waluta != "pkt", l.waluta);
        z.najwczesniejszyWspolnyDzien = std::max(z.najwczesniejszyWspolnyDzien, l.pierwszyDzien);
        z.linie.push_back(std::move(l));
    }
    if (!zapamietaj) {
        niezapamietane_ = std::move(z);
        return niezapamietane_;
    }
    pamiec_.push_back(std::move(z));
    return pamiec_.back();
}

void WykonawcaZlecen::Wykonaj(std::int64_t nrZlecenia, const std::string& jed, int w, Kwota wart) {
    if (nrZlecenia < 0) return;
    try {
        const typZlecStale& z = Zlecenie(nrZlecenia, jed, wart);
        int q = w;
        for (const typSzczegolStalego& l : z.linie) {
            // q moves forward to the line's next quotation day and is shared with the
            // lines after it.
            while (!notowania_->Notowany(l.seria, q) && q < l.ostatniDzien && q >= z.najwczesniejszyWspolnyDzien) ++q;
            DaneZakupu dane;
            dane.kurs = z.kurs.Na(*notowania_, q);
            dane.kwota = l.kwota;
            dane.prowizja = l.prowizja;
            dane.cena = notowania_->Cena(l.seria, q);
            dane.kursWalora = l.kurs.Na(*notowania_, q);
            // An unreadable rate or price ends the execution, also on a day that is skipped.
            if (!dane.kurs.poprawna() || !dane.kursWalora.poprawna() || !dane.cena.poprawna()) {
                throw BladObliczen("Invalid amount");
            }
            if (q < z.najwczesniejszyWspolnyDzien || q > l.ostatniDzien) continue;

            const WynikZakupu zakup = Zakup(dane);
            // Szt and Kwota are handed over as the amounts TekstIlosci writes, which read
            // back exactly, so they go over as numbers and are not written and read again.
            LiczbyOperacji liczby;
            liczby.numer = l.numer;
            liczby.szt = zakup.szt;
            liczby.kwota = zakup.kwota;
            liczby.kupno = true;
            DaneOperacji op;
            op.dzien = q;
            op.walor = l.nazwa;
            op.operacja = "0";
            op.dokl = "0";
            op.waluta = l.waluta;
            pozycje_->Zastosuj(op, liczby);
        }
    } catch (const BladObliczen&) {
        // An execution that cannot be computed buys nothing more.
    }
}

}  // namespace tamrisk
