/*
 * Values one portfolio on one day. The public entry point resets the result and starts both
 * earliest-day fields at today. It then runs Oblicz inside a try, so that a thrown std::exception
 * ends up as text in blad, and logs the elapsed milliseconds. Oblicz rebuilds one position per
 * instrument with Odtworz from the operations and the standing-order execution days up to the day
 * asked. It prices each position from the quote access as exact fractions, then totals the
 * portfolio, computes each position's share and finds each position's previous quotation day.
 */
#include "portfolio/stan_portfela.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "common/clock.h"
#include "common/day.h"
#include "portfolio/pozycje.h"
#include "portfolio/przygotowany_portfel.h"
#include "portfolio/ulamek.h"
#include "portfolio/zlecenia_stale.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

// How far back the previous quotation day is looked for.
constexpr int kDniWsteczPoprzedniego = 40;

// Gives 0 both for text that is not a number and for a number outside the int32 range, so
// "3000000000" gives index number 0.
std::int32_t Numer32(std::string_view tekst) {
    const auto liczba = LiczbaZTekstu(tekst);
    if (!liczba || *liczba < std::numeric_limits<std::int32_t>::min() ||
        *liczba > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<std::int32_t>(*liczba);
}

// The plan holds the operations up to t and, for each standing order with a known frequency, its
// execution days between its start and end days up to t. Replaying them is left to the portfolio's
// own replay object.
Pozycje Odtworz(DostepNotowan& notowania, PrzygotowanyPortfel& portfel, int t, const LogWyceny& log) {
    PlanOdtworzenia plan;
    plan.operacje = portfel.Operacje(t);
    for (const ZleceniePrzygotowane* z : portfel.ZleceniaStale(t)) {
        if (!MiesiaceCzestotliwosci(z->czestotliwosc)) {
            // An unknown frequency would never advance the execution day.
            log("Zlecenie stałe " + std::to_string(z->wiersz.nrId) + " pominięte: Freq " + z->wiersz.freq);
            continue;
        }
        plan.zlecenia.push_back({z, DniWykonania(z->dzienStartu, z->dzienKonca, z->czestotliwosc, t)});
    }
    return portfel.Odtworzenia().Odtworz(notowania, portfel.Szczegoly(), plan);
}

void Oblicz(DostepNotowan& notowania, PrzygotowanyPortfel& portfel, int dzien, typWynikPortfela& wynik,
            const KontekstWyceny& kontekst) {
    const IndeksInstrumentow& indeks = notowania.Indeks();
    // When the caller asks for today, the replay below runs up to today, and only the valuation
    // day is lowered afterwards.
    int t = dzien >= 1 ? dzien : kontekst.dzisiaj;

    wynik.nazwa = portfel.Nazwa();

    const Pozycje pozycje = Odtworz(notowania, portfel, t, kontekst.log);

    // Asked for today: value on the latest day every instrument has data for.
    if (dzien < 1) {
        t = kontekst.dzisiaj;
        // Rows that are missing or have an empty R10 leave t alone. With today 100 and R10 days 98
        // and 99, t becomes 98.
        for (const typPortfel& p : pozycje.Lista()) {
            const WierszIndeksu* w = indeks.Wiersz(p.numer);
            if (w != nullptr && !w->r10.empty()) t = std::min(t, TekstNaDzien(w->r10));
        }
    }

    std::vector<int> serie;
    for (const typPortfel& p : pozycje.Lista()) {
        typStatsPort s;
        s.numer = p.numer;
        s.nazwa = p.nazwa;
        s.jednostki = p.jednostki;

        const WierszIndeksu* w = indeks.Wiersz(p.numer);
        const std::string g7 = w ? w->g7 : std::string();
        s.ostatniaData = w ? w->r10 : std::string();
        s.zmiana = w ? w->r8 : std::string();
        // A non-empty G7 names another index row, whose last date and R8 replace the instrument's
        // own, but only when that row has both a first and a last date.
        if (!g7.empty()) {
            const std::int32_t numerG7 = Numer32(g7);
            const DatyIndeksu daty = indeks.DaneIndeksu(numerG7);
            if (!daty.pierwsza.empty() && !daty.ostatnia.empty()) {
                s.ostatniaData = daty.ostatnia;
                const WierszIndeksu* wG7 = indeks.Wiersz(numerG7);
                s.zmiana = wG7 ? wG7->r8 : std::string();
            }
        }
        // The decimal comma becomes a dot so that the alert can read the change with
        // Kwota::zTekstu.
        std::replace(s.zmiana.begin(), s.zmiana.end(), ',', '.');

        // Price, units and rate stay exact fractions and are rounded once per stored amount, so
        // the value is not cena times units re-rounded.
        const Ulamek kurs = Ulamek::Z(p.kurs.Na(notowania, t));
        // The series index is kept in serie at the same position as the statistics entry, for the
        // previous-day search below.
        const int q = notowania.ZnajdzNotowania(p.numer);
        const Ulamek cena = Ulamek::Z(notowania.Cena(q, t));
        s.cena = (cena * kurs).NaKwote();
        s.wartosc = (cena * Ulamek::Z(p.jednostki) * kurs).NaKwote();
        s.zysk = Sprawdzona(s.wartosc - p.naklad);
        // A position with nothing invested (sold without a purchase) has no gain percent;
        // 0 keeps the rest of the portfolio computable.
        if (!p.zainwestowane.surowa()) {
            s.zyskProcent = Kwota();
        } else {
            // With 1000 invested, a value of 1100 and 50 of free cash: (1100 - 1000 + 50) x 100 /
            // 1000 = 15.00.
            s.zyskProcent = ((Ulamek::Z(s.wartosc) - Ulamek::Z(p.zainwestowane) + Ulamek::Z(p.wolnaGotowka)) *
                             Ulamek::Calkowita(100) / Ulamek::Z(p.zainwestowane))
                                .NaKwote();
        }
        // Half a unit keeps its average price but does not count as held, since held needs at
        // least one whole unit.
        s.sredniaCena = p.jednostki > Kwota() ? p.sredniaCena : Kwota();
        s.posiadany = p.jednostki >= Kwota::zCalkowitej(1);
        wynik.statystyki.push_back(std::move(s));
        serie.push_back(q);
    }

    for (const typStatsPort& s : wynik.statystyki) {
        wynik.zysk = Sprawdzona(wynik.zysk + s.zysk);
        wynik.wartosc = Sprawdzona(wynik.wartosc + s.wartosc);
    }
    // This is -1 when the portfolio has no positions.
    wynik.ostatniIndeks = static_cast<int>(wynik.statystyki.size()) - 1;
    wynik.gotowka = pozycje.Gotowka();

    // With value 1100, cash 100 and gain 200, the percent is 200 x 100 / (1100 + 100 - 200) =
    // 20.00. A denominator of zero or below gives 0 instead of a division.
    const Kwota mianownik = Sprawdzona(wynik.wartosc + wynik.gotowka - wynik.zysk);
    wynik.zyskProcent = mianownik > Kwota()
                            ? (Ulamek::Z(wynik.zysk) * Ulamek::Calkowita(100) / Ulamek::Z(mianownik)).NaKwote()
                            : Kwota();

    for (std::size_t i = 0; i < wynik.statystyki.size(); ++i) {
        typStatsPort& s = wynik.statystyki[i];
        // This runs only after the totals are known, because a share needs the whole portfolio
        // value.
        s.udzial = wynik.wartosc > Kwota()
                       ? (Ulamek::Z(s.wartosc) * Ulamek::Calkowita(100) / Ulamek::Z(wynik.wartosc)).NaKwote()
                       : Kwota();
        // Only held positions can lower the earliest last date, and it can only go down from the
        // today it started at.
        if (s.posiadany) wynik.najwczesniejszaOstatniaData = std::min(wynik.najwczesniejszaOstatniaData, TekstNaDzien(s.ostatniaData));
        // The search starts from the day asked, not from the lowered t. When the series has no
        // quotation within 40 days back, the day before the one asked is kept.
        s.poprzedniDzien = dzien - 1;
        for (int d = dzien - 1; d >= dzien - kDniWsteczPoprzedniego; --d) {
            if (notowania.Notowany(serie[i], d)) {
                s.poprzedniDzien = d;
                break;
            }
        }
        kontekst.log("Poprzedni : " + std::to_string(s.numer) + " " + DzienNaTekst(s.poprzedniDzien));
        wynik.najwczesniejszyPoprzedniDzien = std::min(wynik.najwczesniejszyPoprzedniDzien, s.poprzedniDzien);
    }
}

}  // namespace

void ObliczStanPortfela(DostepNotowan& notowania, ZrodloPortfela& zrodlo, std::string_view waluta,
                        std::int64_t portfel, int dzien, typWynikPortfela& wynik, const KontekstWyceny& kontekst) {
    // Reads the portfolio's records and delegates to the overload below.
    PrzygotowanyPortfel przygotowany(zrodlo, portfel);
    ObliczStanPortfela(notowania, przygotowany, waluta, dzien, wynik, kontekst);
}

void ObliczStanPortfela(DostepNotowan& notowania, PrzygotowanyPortfel& portfel, std::string_view waluta, int dzien,
                        typWynikPortfela& wynik, const KontekstWyceny& kontekst) {
    const auto start = std::chrono::steady_clock::now();
    kontekst.log("<P>ObliczStanPortfela");
    // Starting both earliest fields at today lets the std::min updates in Oblicz only lower them.
    wynik = typWynikPortfela{};
    wynik.najwczesniejszaOstatniaData = kontekst.dzisiaj;
    wynik.najwczesniejszyPoprzedniDzien = kontekst.dzisiaj;
    wynik.dzienZadany = dzien;
    wynik.waluta = std::string(waluta);
    try {
        Oblicz(notowania, portfel, dzien, wynik, kontekst);
    } catch (const std::exception& e) {
        wynik.blad = e.what();
        kontekst.log(std::string("EXCEPT ") + e.what());
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    kontekst.log("</P>ObliczStanPortfela " + std::to_string(ms.count()) + "ms");
}

int DzisiajLokalnie() {
    const CzasLokalny teraz = TerazLokalnie();
    return DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien);
}

}  // namespace tamrisk
