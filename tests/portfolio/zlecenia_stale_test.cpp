/*
 * Tests standing orders. DniWykonania turns an order's Start, Stop and Freq text into execution
 * days up to a valuation day, stepping by months as DodajMiesiace does. WykonawcaZlecen then buys
 * units for one execution into Pozycje, reading prices through DostepNotowan and order lines from
 * an in-memory ZrodloPortfelaPamiec. The fixture's members are built in declaration order, so the
 * index exists before the quotation access that takes it, and each test loads index rows and
 * series before calling Wykonaj. Days are serial numbers: 37043 is 2001-06-01.
 */
#include <gtest/gtest.h>

#include "common/day.h"
#include "portfolio/kalendarz.h"
#include "portfolio/pozycje.h"
#include "portfolio/zlecenia_stale.h"
#include "tests/portfolio/pomoc.h"

namespace tamrisk {
namespace {

using test::Dni;
using test::K;
using test::Wiersz;

// Builds an order in portfolio "1". Fields are kept as text, and the default is 200 in PLN.
typZlecenieStale Zlecenie(std::string start, std::string stop, std::string freq, std::int64_t nr = 1,
                          std::string wart = "200", std::string jed = "PLN") {
    typZlecenieStale z;
    z.nrId = nr;
    z.nrPort = "1";
    z.start = std::move(start);
    z.stop = std::move(stop);
    z.freq = std::move(freq);
    z.wart = std::move(wart);
    z.jed = std::move(jed);
    return z;
}

// Converts serial days to date text so failures print readable dates.
std::vector<std::string> JakoTeksty(const std::vector<int>& dni) {
    std::vector<std::string> t;
    for (int d : dni) t.push_back(DzienNaTekst(d));
    return t;
}

// The Stop day is excluded, so 2002-09-01 is not listed even though the quarterly step reaches it.
TEST(PortfelHarmonogram, KwartalneOdStartuDoStopuBezDniaStopu) {
    // Start 37043 (2001-06-01), quarterly, Stop 37500 (2002-09-01).
    EXPECT_EQ(JakoTeksty(DniWykonania(Zlecenie("37043", "37500", "1"), 50000)),
              (std::vector<std::string>{"2001-06-01", "2001-09-01", "2001-12-01", "2002-03-01", "2002-06-01"}));
    // Only days on or before the valuation day.
    EXPECT_EQ(JakoTeksty(DniWykonania(Zlecenie("37043", "37500", "1"), DzienZDaty(2001, 12, 1))),
              (std::vector<std::string>{"2001-06-01", "2001-09-01", "2001-12-01"}));
}

// Once a step clips to a short month's end, that shorter day carries on: 31 Jan, 28 Feb, 28 Mar.
// Freq "0" is monthly, "1" quarterly, "2" half-yearly and "3" yearly. The quarterly case still
// clips at February, which shows it steps one month at a time.
TEST(PortfelHarmonogram, DzienSkroconyRazZostajeKrotki) {
    const struct {
        const char* nazwa;
        int start;
        const char* freq;
        std::vector<std::string> oczekiwane;
    } przypadki[] = {
        {"monthly from 31 Jan 2001", DzienZDaty(2001, 1, 31), "0",
         {"2001-01-31", "2001-02-28", "2001-03-28", "2001-04-28"}},
        {"monthly from 31 Jan 2004 (leap)", DzienZDaty(2004, 1, 31), "0",
         {"2004-01-31", "2004-02-29", "2004-03-29", "2004-04-29"}},
        {"quarterly from 31 Jan steps month by month", DzienZDaty(2001, 1, 31), "1",
         {"2001-01-31", "2001-04-28", "2001-07-28", "2001-10-28"}},
        {"half-yearly from 31 Aug", DzienZDaty(2001, 8, 31), "2",
         {"2001-08-31", "2002-02-28", "2002-08-28", "2003-02-28"}},
        {"yearly from 29 Feb 2004", DzienZDaty(2004, 2, 29), "3",
         {"2004-02-29", "2005-02-28", "2006-02-28", "2007-02-28"}},
        {"not a number counts as monthly", DzienZDaty(2001, 5, 15), "x",
         {"2001-05-15", "2001-06-15", "2001-07-15", "2001-08-15"}},
    };
    for (const auto& p : przypadki) {
        // Stop and the valuation day are set far out so every series runs long; only its first
        // four days are compared.
        auto dni = DniWykonania(Zlecenie(std::to_string(p.start), "99999", p.freq), 99999);
        dni.resize(std::min<std::size_t>(dni.size(), 4));
        EXPECT_EQ(JakoTeksty(dni), p.oczekiwane) << p.nazwa;
    }
}

// Freq outside 0 to 3 yields no days, and so does an empty Stop, which is read as -2. Stop is
// exclusive: Start equal to Stop gives nothing, and Start one day earlier gives one.
TEST(PortfelHarmonogram, PrzypadkiBrzegowe) {
    const struct {
        const char* nazwa;
        typZlecenieStale z;
        std::size_t liczba;
    } przypadki[] = {
        {"unknown Freq is skipped", Zlecenie("37043", "40000", "7"), 0},
        {"negative Freq is skipped", Zlecenie("37043", "40000", "-1"), 0},
        {"Stop not a number (-2) executes nothing", Zlecenie("37043", "", "0"), 0},
        {"Start equal to Stop executes nothing", Zlecenie("37043", "37043", "0"), 0},
        {"Start just before Stop executes once", Zlecenie("37043", "37044", "0"), 1},
        {"Start far outside the calendar is not stepped", Zlecenie("-99999999", "40000", "0"), 0},
    };
    for (const auto& p : przypadki) EXPECT_EQ(DniWykonania(p.z, 50000).size(), p.liczba) << p.nazwa;
    // Start not a number is -1 (1899-12-29): stepped monthly like any other day.
    const auto dni = DniWykonania(Zlecenie("", "200", "0"), 50000);
    ASSERT_EQ(dni.size(), 7u);
    EXPECT_EQ(dni.front(), -1);
    EXPECT_EQ(DzienNaTekst(dni[2]), "1900-02-28");
}

TEST(PortfelHarmonogram, DodajMiesiaceKrokPoKroku) {
    // The result depends on the route, not just the target month. 31 Jan + 3 clips at February and
    // ends on 28 Apr. 31 Mar + 3 clips at April to 30 and ends on 30 Jun. Day 0 is 1899-12-30.
    EXPECT_EQ(DodajMiesiace(DzienZDaty(2001, 12, 31), 1), DzienZDaty(2002, 1, 31));
    EXPECT_EQ(DodajMiesiace(DzienZDaty(2001, 1, 31), 3), DzienZDaty(2001, 4, 28));
    EXPECT_EQ(DodajMiesiace(DzienZDaty(2001, 3, 31), 3), DzienZDaty(2001, 6, 30));
    EXPECT_EQ(DodajMiesiace(0, 12), DzienZDaty(1900, 12, 28));  // cut short in February 1900
}

TEST(PortfelTekstIlosci, CzteryMiejscaWDziesieciuZnakach) {
    // Quantities get four decimals, right-aligned in ten characters. Longer values are not cut, so
    // the last case is thirteen characters wide.
    EXPECT_EQ(WykonawcaZlecen::TekstIlosci(K("19.802")), "   19.8020");
    EXPECT_EQ(WykonawcaZlecen::TekstIlosci(K("200")), "  200.0000");
    EXPECT_EQ(WykonawcaZlecen::TekstIlosci(K("-0.5")), "   -0.5000");
    EXPECT_EQ(WykonawcaZlecen::TekstIlosci(K("12345678.1234")), "12345678.1234");
}

// One execution against hand-made series.
class PortfelWykonanie : public ::testing::Test {
protected:
    // The root names a directory that does not exist, so any series not added with DodajSerie has
    // no file.
    PortfelWykonanie() : notowania("/nonexistent-tamrisk-root/", indeks), pozycje(notowania), wykonawca(notowania, zrodlo, pozycje) {}

    // Appends an order line with the next nrId. Share and commission are kept as text, as the
    // store holds them.
    void Linia(std::string id, std::string udzial, std::string prow, std::int64_t parent = 1) {
        typSzczegolZlecenia s;
        s.nrId = static_cast<std::int64_t>(zrodlo.szczegoly.size() + 1);
        s.nazwa = "Fundusz " + id;
        s.parent = std::to_string(parent);
        s.id = std::move(id);
        s.udzial = std::move(udzial);
        s.prow = std::move(prow);
        zrodlo.szczegoly.push_back(std::move(s));
    }

    // Finds the position for an instrument number, or null when nothing was bought.
    const typPortfel* Pozycja(std::int32_t numer) const {
        for (const auto& p : pozycje.Lista()) {
            if (p.numer == numer) return &p;
        }
        return nullptr;
    }

    IndeksInstrumentow indeks;
    DostepNotowan notowania;
    ZrodloPortfelaPamiec zrodlo;
    Pozycje pozycje;
    WykonawcaZlecen wykonawca;
    // The execution day used by every test, and the start of most series.
    const int w = 40000;
};

// A 1 % commission lowers the units to 200 / (1.01 x 10), but the position still books the full
// 200 as outlay and invested amount.
TEST_F(PortfelWykonanie, ProwizjaZmniejszaJednostkiAleKsiegujePelnaKwote) {
    indeks.Wczytaj({Wiersz("10", "G")});
    notowania.DodajSerie(10, w, Dni({10}));
    Linia("10", "100", "1");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    const typPortfel* p = Pozycja(10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->jednostki, K("19.8020"));  // 200 / (1.01 x 10) = 19.80198...
    EXPECT_EQ(p->naklad, K("200"));
    EXPECT_EQ(p->zainwestowane, K("200"));
    EXPECT_EQ(p->nazwa, "Fundusz 10");
    EXPECT_EQ(p->opis, "0");
}

// "33,5" counts as 33 %, so 200 x 33 % = 66 buys 6.6 units at 10. "50.00" counts as 50, and the
// commission "0,00" as 0.
TEST_F(PortfelWykonanie, UdzialyCzytaneDoPrzecinka) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("11", "G"), Wiersz("12", "G")});
    for (int nr : {10, 11, 12}) notowania.DodajSerie(nr, w, Dni({10}));
    Linia("10", "50", "0");
    Linia("11", "50.00", "0,00");
    Linia("12", "33,5", "0");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    const struct {
        std::int32_t numer;
        Kwota naklad;
        Kwota jednostki;
    } oczekiwane[] = {{10, K("100"), K("10")}, {11, K("100"), K("10")}, {12, K("66"), K("6.6")}};
    for (const auto& o : oczekiwane) {
        const typPortfel* p = Pozycja(o.numer);
        ASSERT_NE(p, nullptr) << o.numer;
        EXPECT_EQ(p->naklad, o.naklad) << o.numer;
        EXPECT_EQ(p->jednostki, o.jednostki) << o.numer;
    }
}

TEST_F(PortfelWykonanie, DzienBezNotowaniaPrzesuwaObieLinie) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("11", "G")});
    // Line 1: quoted 5 days before w, then not until w + 2 (price 5).
    notowania.DodajSerie(10, w - 5, Dni({8, 0, 0, 0, 0, 0, 0, 5}));
    // Line 2: quoted at w (10) and at w + 3 (20), not at w + 2.
    notowania.DodajSerie(11, w - 5, Dni({10, 0, 0, 0, 0, 10, 0, 0, 20}));
    Linia("10", "50", "0");
    Linia("11", "50", "0");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    ASSERT_NE(Pozycja(10), nullptr);
    ASSERT_NE(Pozycja(11), nullptr);
    EXPECT_EQ(Pozycja(10)->jednostki, K("20"));  // bought at w + 2 for 5
    EXPECT_EQ(Pozycja(11)->jednostki, K("5"));   // not at w (10) but at w + 3 (20)
}

TEST_F(PortfelWykonanie, PrzedNajwczesniejszymWspolnymDniemNicNieKupuje) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("11", "G")});
    notowania.DodajSerie(10, w - 5, Dni({10, 10, 10, 10, 10, 10, 10}));
    notowania.DodajSerie(11, w + 1, Dni({10, 10}));  // starts after w
    Linia("10", "50", "0");
    Linia("11", "50", "0");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    EXPECT_TRUE(pozycje.Lista().empty());
}

// The line with no series is skipped, and the next line still gets 100 / 10 = 10 units.
TEST_F(PortfelWykonanie, LiniaBezDanychNieKupujeINieBlokujeInnych) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("99", "G")});
    notowania.DodajSerie(10, w, Dni({10}));
    Linia("99", "50", "0");  // no series at all
    Linia("10", "50", "0");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    ASSERT_EQ(pozycje.Lista().size(), 1u);
    EXPECT_EQ(pozycje.Lista()[0].jednostki, K("10"));
}

TEST_F(PortfelWykonanie, CenaZeroKonczyWykonanie) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("11", "G")});
    notowania.DodajSerie(10, w, Dni({0, 0}));  // held days, never a price
    notowania.DodajSerie(11, w, Dni({10, 10}));
    Linia("10", "50", "0");
    Linia("11", "50", "0");
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    EXPECT_TRUE(pozycje.Lista().empty());  // the division by zero ended it before line 2
}

TEST_F(PortfelWykonanie, WalutaBezSeriiKursuDajeZero) {
    indeks.Wczytaj({Wiersz("10", "G")});
    notowania.DodajSerie(10, w, Dni({10}));
    Linia("10", "100", "0");
    // EUR has a rate series number but no file here: its rate reads 0, so does the amount.
    wykonawca.Wykonaj(1, "EUR", w, K("200"));
    // A position is still created, holding zero units and zero outlay.
    ASSERT_EQ(pozycje.Lista().size(), 1u);
    EXPECT_EQ(pozycje.Lista()[0].jednostki, Kwota());
    EXPECT_EQ(pozycje.Lista()[0].naklad, Kwota());
}

TEST_F(PortfelWykonanie, WalutaZleceniaIWalutaLinii) {
    // Order in EUR (rate 4), instrument quoted in USD (rate 3.2), price 8 USD.
    indeks.Wczytaj({Wiersz("10", "G", "USD")});
    notowania.DodajSerie(10, w, Dni({8}));
    notowania.DodajSerie(NumerWaluty("EUR"), w, Dni({4}));
    notowania.DodajSerie(NumerWaluty("USD"), w, Dni({3.2}));
    Linia("10", "100", "0");
    wykonawca.Wykonaj(1, "EUR", w, K("100"));
    const typPortfel* p = Pozycja(10);
    ASSERT_NE(p, nullptr);
    // U = 4 x 100 / 8 = 50; Szt = 50 / 3.2 = 15.625; Kwota = 400 / 3.2 = 125 USD, booked
    // at the USD rate: 400 PLN.
    EXPECT_EQ(p->jednostki, K("15.625"));
    EXPECT_EQ(p->waluta, "USD");
    EXPECT_EQ(p->naklad, K("400"));
}

// An order number with no lines, including -1, creates no positions.
TEST_F(PortfelWykonanie, ZlecenieBezLiniiNicNieRobi) {
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    wykonawca.Wykonaj(-1, "PLN", w, K("200"));
    EXPECT_TRUE(pozycje.Lista().empty());
}

TEST_F(PortfelWykonanie, NumerPonad65535NieMyliSieZInnymZleceniem) {
    indeks.Wczytaj({Wiersz("10", "G"), Wiersz("11", "G")});
    notowania.DodajSerie(10, w, Dni({10}));
    notowania.DodajSerie(11, w, Dni({10}));
    Linia("10", "100", "0", 65537);  // 65537 truncated to 16 bits would be 1
    Linia("11", "100", "0", 1);
    wykonawca.Wykonaj(65537, "PLN", w, K("100"));
    wykonawca.Wykonaj(1, "PLN", w, K("100"));
    wykonawca.Wykonaj(65537, "PLN", w, K("100"));
    ASSERT_NE(Pozycja(10), nullptr);
    ASSERT_NE(Pozycja(11), nullptr);
    EXPECT_EQ(Pozycja(10)->jednostki, K("20"));
    EXPECT_EQ(Pozycja(11)->jednostki, K("10"));
}

}  // namespace
}  // namespace tamrisk
