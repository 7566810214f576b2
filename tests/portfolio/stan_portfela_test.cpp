/*
 * Exercises portfolio bookkeeping at two levels: Pozycje, fed one operation at a time through
 * Zastosuj, and ObliczStanPortfela, which values a whole portfolio from an in-memory source on a
 * chosen day. Both fixtures build DostepNotowan over an IndeksInstrumentow and a root path that
 * does not exist. Quotations therefore come only from series added with DodajSerie, and instrument
 * rows only from Wczytaj. Operations carry every number as text, so the tests cover parsing,
 * currencies, overflow and partial failure alongside the arithmetic of invested amount, free cash,
 * cost and average price.
 */
#include <gtest/gtest.h>

#include "common/day.h"
#include "portfolio/pozycje.h"
#include "portfolio/stan_portfela.h"
#include "tests/portfolio/pomoc.h"

namespace tamrisk {
namespace {

using test::Dni;
using test::K;
using test::Op;
using test::Wiersz;

// Builds an operation with identifier 0, which plays no part in the rule tests. kod "0" buys and
// "1" sells. Every quantity stays text, so the rule sees exactly what parsing makes of it.
typOperacjaPortfela Operacja(int dzien, std::string walorId, std::string kod, std::string szt, std::string kwota,
                             std::string prowizja = "0", std::string waluta = "PLN") {
    return Op(0, dzien, std::move(walorId), std::move(kod), std::move(szt), std::move(kwota), std::move(prowizja),
              std::move(waluta));
}

// ---- The rule for one operation ----------------------------------------------------------

class PortfelRegula : public ::testing::Test {
protected:
    // Members are initialised in declaration order, not in the order of this list. indeks is built
    // before it is passed to notowania, and notowania before pozycje. Reordering the fields below
    // would pass them objects not yet constructed.
    PortfelRegula() : notowania("/nonexistent-tamrisk-root/", indeks), pozycje(notowania) {}
    // at() throws std::out_of_range when the list is shorter, so a test reading an entry that was
    // never created fails instead of reading past the end.
    const typPortfel& P(std::size_t i = 0) const { return pozycje.Lista().at(i); }

    IndeksInstrumentow indeks;
    DostepNotowan notowania;
    Pozycje pozycje;
};

TEST_F(PortfelRegula, ZakupZWolnejGotowkiCzesciowo) {
    // Buy 10000, sell for 4000 (free cash 4000), buy for 10000: invested rises by 6000.
    pozycje.Zastosuj(Operacja(40000, "1", "0", "100", "10000"));
    pozycje.Zastosuj(Operacja(40001, "1", "1", "40", "4000"));
    EXPECT_EQ(P().wolnaGotowka, K("4000"));
    EXPECT_EQ(pozycje.Gotowka(), K("4000"));
    // This purchase first spends the 4000 of free cash, so only 6000 is new money. Cost is 10000 -
    // 4000 + 10000 = 16000 and units 100 - 40 + 100 = 160, giving the average 16000 / 160 = 100.
    pozycje.Zastosuj(Operacja(40002, "1", "0", "100", "10000"));
    EXPECT_EQ(P().zainwestowane, K("16000"));
    EXPECT_EQ(P().wolnaGotowka, Kwota());
    EXPECT_EQ(pozycje.Gotowka(), Kwota());  // 4000 - 10000 floors at 0
    EXPECT_EQ(P().jednostki, K("160"));
    EXPECT_EQ(P().naklad, K("16000"));
    EXPECT_EQ(P().sredniaCena, K("100"));
}

TEST_F(PortfelRegula, SprzedazIZakupTejSamejKwotyNieZmieniaZainwestowanych) {
    pozycje.Zastosuj(Operacja(40000, "1", "0", "100", "10000"));
    pozycje.Zastosuj(Operacja(40001, "1", "1", "30", "3000"));
    // The 3000 purchase is covered wholly by the 3000 the sale freed, so invested stays 10000.
    // Units become 100 - 30 + 25 = 95, which alone moves the average price.
    pozycje.Zastosuj(Operacja(40002, "1", "0", "25", "3000"));
    EXPECT_EQ(P().zainwestowane, K("10000"));
    EXPECT_EQ(P().wolnaGotowka, Kwota());
    EXPECT_EQ(pozycje.Gotowka(), Kwota());
    EXPECT_EQ(P().sredniaCena, K("105.2632"));  // 10000 / 95
}

TEST_F(PortfelRegula, ProwizjaPrzyZakupieISprzedazy) {
    // Commission is added to the purchase cost and to invested: 1000 + 5.
    pozycje.Zastosuj(Operacja(40000, "1", "0", "10", "1000", "5"));
    EXPECT_EQ(P().naklad, K("1005"));
    EXPECT_EQ(P().zainwestowane, K("1005"));
    // A sale's commission is taken from its proceeds, so 1194 reaches free cash. Selling all 10
    // units leaves zero units and a negative cost.
    pozycje.Zastosuj(Operacja(40001, "1", "1", "10", "1200", "6"));
    EXPECT_EQ(P().naklad, K("-189"));  // 1005 - (1200 - 6)
    EXPECT_EQ(P().wolnaGotowka, K("1194"));
    EXPECT_EQ(pozycje.Gotowka(), K("1194"));
    EXPECT_EQ(P().jednostki, Kwota());
}

TEST_F(PortfelRegula, TekstyLiczbIWaluty) {
    // Trailing zeros do not matter: "19.8020" must equal K("19.802"). For rejected cases the
    // expected units and currency are never read.
    const struct {
        const char* nazwa;
        typOperacjaPortfela op;
        bool zastosowana;
        Kwota jednostki;
        const char* waluta;
    } przypadki[] = {
        {"comma as decimal separator", Operacja(40000, "1", "0", "1,5", "150,25"), true, K("1.5"), "PLN"},
        {"zł becomes PLN", Operacja(40000, "1", "0", "1", "10", "0", "zł"), true, K("1"), "PLN"},
        {"empty currency becomes PLN", Operacja(40000, "1", "0", "1", "10", "0", ""), true, K("1"), "PLN"},
        {"blanks around the number", Operacja(40000, "1", "0", "   19.8020", "  200.0000"), true, K("19.802"), "PLN"},
        {"units not a number", Operacja(40000, "1", "0", "abc", "10"), false, Kwota(), ""},
        {"empty commission is not a number", Operacja(40000, "1", "0", "1", "10", ""), false, Kwota(), ""},
        {"instrument not a number", Operacja(40000, "x1", "0", "1", "10"), false, Kwota(), ""},
    };
    for (const auto& p : przypadki) {
        // Each case gets its own Pozycje, so an entry left by an earlier case cannot hide a
        // rejection. A rejected operation must leave the list empty, showing that parsing fails
        // before any entry is made.
        Pozycje pz(notowania);
        EXPECT_EQ(pz.Zastosuj(p.op), p.zastosowana) << p.nazwa;
        if (!p.zastosowana) {
            EXPECT_TRUE(pz.Lista().empty()) << p.nazwa;
            continue;
        }
        ASSERT_EQ(pz.Lista().size(), 1u) << p.nazwa;
        EXPECT_EQ(pz.Lista()[0].jednostki, p.jednostki) << p.nazwa;
        EXPECT_EQ(pz.Lista()[0].waluta, p.waluta) << p.nazwa;
    }
}

TEST_F(PortfelRegula, WalutyBezSeriiKursu) {
    // "zł", "pkt" and codes outside the currency table need no rate: amounts stay as they are.
    notowania.DodajSerie(NumerWaluty("EUR"), 40000, Dni({4}));
    // GBX counts as foreign but has no rate series here, so its 100 stays 100. EUR has a series
    // with 4 on day 40000, so the same 100 costs 400.
    const struct {
        const char* waluta;
        bool obcy;
        Kwota naklad;
    } przypadki[] = {{"zł", false, K("100")}, {"pkt", false, K("100")}, {"PLN", false, K("100")},
                     {"GBX", true, K("100")}, {"EUR", true, K("400")}};
    for (const auto& p : przypadki) {
        Pozycje pz(notowania);
        ASSERT_TRUE(pz.Zastosuj(Operacja(40000, "1", "0", "1", "100", "0", p.waluta))) << p.waluta;
        EXPECT_EQ(pz.Lista()[0].kurs.obcy, p.obcy) << p.waluta;
        EXPECT_EQ(pz.Lista()[0].naklad, p.naklad) << p.waluta;
    }
}

TEST_F(PortfelRegula, ZakupZeroJednostekZostawiaZmianyPrzedDzieleniem) {
    // Average price = invested / 0 units fails: the operation ends there, the earlier
    // changes of that operation stay.
    EXPECT_FALSE(pozycje.Zastosuj(Operacja(40000, "1", "0", "0", "500")));
    EXPECT_EQ(P().naklad, K("500"));
    EXPECT_EQ(P().zainwestowane, K("500"));
    EXPECT_EQ(P().sredniaCena, Kwota());
}

TEST_F(PortfelRegula, PrzepelnienieNieJestCiche) {
    EXPECT_TRUE(pozycje.Zastosuj(Operacja(40000, "1", "0", "1", "900000000000000")));
    // Adding the same amount again would double the cost past what fits. Zastosuj reports false
    // and keeps the first amount.
    EXPECT_FALSE(pozycje.Zastosuj(Operacja(40001, "1", "0", "1", "900000000000000")));
    EXPECT_EQ(P().naklad, K("900000000000000"));  // the sum would not fit; left as it was
}

// ---- The whole computation -----------------------------------------------------------------

class PortfelObliczenie : public ::testing::Test {
protected:
    // Every test values portfolio 1, named "Portfel", with user "-1", which gives the bare name.
    // Today is fixed so nothing depends on the clock. Detailed logging is on, and each line is
    // copied into log for the log tests.
    PortfelObliczenie() : notowania("/nonexistent-tamrisk-root/", indeks) {
        typPortfelLst p;
        p.nrId = 1;
        p.nazwa = "Portfel";
        p.user = "-1";
        zrodlo.portfele.push_back(p);
        kontekst.dzisiaj = DzienZDaty(2026, 12, 15);
        kontekst.log.szczegolowy = true;
        kontekst.log.zapisz = [this](std::string_view linia, int) { log.emplace_back(linia); };
    }

    // Returns a fresh result on each call, so the loops that call it repeatedly do not accumulate
    // values. 1 is the portfolio number set in the constructor.
    typWynikPortfela Oblicz(int dzien) {
        typWynikPortfela wynik;
        ObliczStanPortfela(notowania, zrodlo, "PLN", 1, dzien, wynik, kontekst);
        return wynik;
    }

    IndeksInstrumentow indeks;
    DostepNotowan notowania;
    ZrodloPortfelaPamiec zrodlo;
    KontekstWyceny kontekst;
    std::vector<std::string> log;
};

TEST_F(PortfelObliczenie, WycenaZakupowISprzedazy) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2009-07-01")});
    // Prices 100, 0 and 110 for days 40000 to 40002. The 0 on 40001 is the carried day that the
    // previous-day check skips.
    notowania.DodajSerie(1, 40000, Dni({100, 0, 110}));
    zrodlo.operacje = {Op(1, 40000, "1", "0", "100", "10000"), Op(2, 40001, "1", "1", "40", "4000"),
                       Op(3, 40002, "1", "0", "100", "10000")};
    // The operations match the first rule test, so 16000 is invested. On 40002, 160 units x 110 =
    // 17600, a gain of 1600.
    const auto w = Oblicz(40002);
    EXPECT_EQ(w.blad, "");
    ASSERT_EQ(w.statystyki.size(), 1u);
    const auto& s = w.statystyki[0];
    EXPECT_EQ(s.jednostki, K("160"));
    EXPECT_EQ(s.cena, K("110"));
    EXPECT_EQ(s.wartosc, K("17600"));
    EXPECT_EQ(s.zysk, K("1600"));
    EXPECT_EQ(s.zyskProcent, K("10"));  // (17600 - 16000 + 0) x 100 / 16000
    EXPECT_EQ(s.sredniaCena, K("100"));
    EXPECT_EQ(s.udzial, K("100"));
    EXPECT_TRUE(s.posiadany);
    EXPECT_EQ(s.poprzedniDzien, 40000);  // 40001 is a carried day, not a quotation
    EXPECT_EQ(w.wartosc, K("17600"));
    EXPECT_EQ(w.zysk, K("1600"));
    EXPECT_EQ(w.gotowka, Kwota());
    EXPECT_EQ(w.zyskProcent, K("10"));
    EXPECT_EQ(w.ostatniIndeks, 0);
    EXPECT_EQ(w.najwczesniejszaOstatniaData, TekstNaDzien("2009-07-01"));
    EXPECT_EQ(w.najwczesniejszyPoprzedniDzien, 40000);
    EXPECT_EQ(w.dzienZadany, 40002);
    EXPECT_EQ(w.waluta, "PLN");
    EXPECT_EQ(w.nazwa, "Portfel");
}

TEST_F(PortfelObliczenie, PolJednostkiNiePosiadanaAleNaLiscie) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2009-07-01"), Wiersz("2", "G", "PLN", "2009-08-01")});
    notowania.DodajSerie(1, 40000, Dni({100, 100}));
    notowania.DodajSerie(2, 40000, Dni({10, 10}));
    // Instrument 1: 10.5 units bought for 1050, then 10 sold for 1000, leaving 0.5. Instrument 2
    // holds 100 units at 10, a value of 1000.
    zrodlo.operacje = {Op(1, 40000, "1", "0", "10.5", "1050"), Op(2, 40001, "1", "1", "10", "1000"),
                       Op(3, 40000, "2", "0", "100", "1000")};
    const auto w = Oblicz(40001);
    ASSERT_EQ(w.statystyki.size(), 2u);
    const auto& s = w.statystyki[0];
    EXPECT_EQ(s.jednostki, K("0.5"));
    // The remaining fraction keeps the instrument in the statistics, yet it does not count as
    // held.
    EXPECT_FALSE(s.posiadany);
    EXPECT_EQ(s.sredniaCena, K("100"));  // unchanged while units remain
    // 0.5 units x price 100.
    EXPECT_EQ(s.wartosc, K("50"));
    // The sold instrument's last date does not lower the earliest last date.
    EXPECT_EQ(w.najwczesniejszaOstatniaData, TekstNaDzien("2009-08-01"));
    // Shares: 50 of 1050 and 1000 of 1050.
    EXPECT_EQ(s.udzial, K("4.7619"));
    EXPECT_EQ(w.statystyki[1].udzial, K("95.2381"));
}

TEST_F(PortfelObliczenie, WalutaPierwszejOperacjiPrzeliczaWszystkie) {
    const int eur = NumerWaluty("EUR");
    indeks.Wczytaj({Wiersz("200", "G", "EUR", "2009-07-10")});
    notowania.DodajSerie(200, 40000, Dni({10, 0, 0, 0, 0, 11}));
    notowania.DodajSerie(eur, 40000, Dni({4, 4.5, 0, 0, 0, 4.2}));
    zrodlo.operacje = {Op(1, 40000, "200", "0", "10", "100", "1", "EUR"),
                       Op(2, 40001, "200", "1", "5", "60", "0", "USD")};
    // Ten units bought and five sold leave five, valued with the price and the EUR rate of 40005.
    const auto w = Oblicz(40005);
    EXPECT_EQ(w.blad, "");
    ASSERT_EQ(w.statystyki.size(), 1u);
    const auto& s = w.statystyki[0];
    // Purchase at 4.0: 400 + 4; sale at 4.5 (EUR, though written USD): 270.
    EXPECT_EQ(s.cena, K("46.2"));      // 11 x 4.2
    EXPECT_EQ(s.wartosc, K("231"));    // 11 x 5 x 4.2
    EXPECT_EQ(s.zysk, K("97"));        // 231 - (404 - 270)
    EXPECT_EQ(s.zyskProcent, K("24.0099"));  // (231 - 404 + 270) x 100 / 404
    // Cash is the sale's 270 in PLN. The portfolio denominator, value + cash - gain, equals the
    // 404 invested, so both gain percentages match.
    EXPECT_EQ(w.gotowka, K("270"));
    EXPECT_EQ(w.zyskProcent, K("24.0099"));  // 97 x 100 / (231 + 270 - 97)
}

TEST_F(PortfelObliczenie, DzienPoOstatnimNotowaniuWycenaZero) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2009-07-02")});
    notowania.DodajSerie(1, 40000, Dni({100, 101}));
    zrodlo.operacje = {Op(1, 40000, "1", "0", "10", "1000")};
    // Quotations end on 40001, so on 40005 no price is found and the position is worth 0. Compare
    // WycenaZakupowISprzedazy, where a zero inside a series counts as a carried day.
    const auto w = Oblicz(40005);
    ASSERT_EQ(w.statystyki.size(), 1u);
    EXPECT_EQ(w.statystyki[0].cena, Kwota());
    EXPECT_EQ(w.statystyki[0].wartosc, Kwota());
    EXPECT_EQ(w.statystyki[0].zysk, K("-1000"));
    EXPECT_EQ(w.wartosc, Kwota());
    EXPECT_EQ(w.statystyki[0].udzial, Kwota());  // total value 0
    EXPECT_EQ(w.zyskProcent, K("-100"));         // -1000 x 100 / (0 + 0 + 1000)
}

TEST_F(PortfelObliczenie, PoprzedniDzienNajwyzej40DniWstecz) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2009-07-01")});
    notowania.DodajSerie(1, 40000, Dni({100}));
    zrodlo.operacje = {Op(1, 40000, "1", "0", "10", "1000")};
    const struct {
        int dzien;
        int poprzedni;
    } przypadki[] = {{40001, 40000}, {40040, 40000}, {40041, 40040}, {40100, 40099}};
    for (const auto& p : przypadki) {
        const auto w = Oblicz(p.dzien);
        ASSERT_EQ(w.statystyki.size(), 1u) << p.dzien;
        EXPECT_EQ(w.statystyki[0].poprzedniDzien, p.poprzedni) << p.dzien;
        EXPECT_EQ(w.najwczesniejszyPoprzedniDzien, p.poprzedni) << p.dzien;
    }
}

TEST_F(PortfelObliczenie, NazwaZUzytkownikiem) {
    zrodlo.uzytkownicy = {{"3", "Jan"}};
    const struct {
        const char* user;
        const char* nazwa;
    } przypadki[] = {{"-1", "Portfel"}, {"3", "[Jan] Portfel"}, {"", "[] Portfel"}, {"4", "[] Portfel"}};
    for (const auto& p : przypadki) {
        zrodlo.portfele[0].user = p.user;
        EXPECT_EQ(Oblicz(40000).nazwa, p.nazwa) << p.user;
    }
    zrodlo.portfele.clear();
    // With no portfolio at all, the name is empty and only the bracket prefix and its space
    // remain.
    EXPECT_EQ(Oblicz(40000).nazwa, "[] ");
}

TEST_F(PortfelObliczenie, DzienZeroObnizaDoOstatnichNotowan) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", DzienNaTekst(40003)), Wiersz("2", "G", "PLN", DzienNaTekst(40002)),
                    Wiersz("3", "G", "PLN", "")});
    // Instrument 1 reaches 12 only on 40003, so valuing on 40002 must give its 10.
    notowania.DodajSerie(1, 40000, Dni({10, 10, 10, 12}));
    notowania.DodajSerie(2, 40000, Dni({10, 10, 11}));
    zrodlo.operacje = {Op(1, 40000, "1", "0", "1", "10"), Op(2, 40000, "2", "0", "1", "10"),
                       Op(3, 40000, "3", "0", "1", "10")};
    const auto w = Oblicz(0);
    EXPECT_EQ(w.blad, "");
    ASSERT_EQ(w.statystyki.size(), 3u);
    // Valued on 40002, the earliest R10 that is not empty.
    EXPECT_EQ(w.statystyki[0].cena, K("10"));
    EXPECT_EQ(w.statystyki[1].cena, K("11"));
    EXPECT_EQ(w.dzienZadany, 0);
    // A held instrument with an empty R10 reads as 1910-01-01.
    EXPECT_EQ(w.najwczesniejszaOstatniaData, kDzien1910_01_01);
}

TEST_F(PortfelObliczenie, G7PodstawiaDateIZmiane) {
    auto w1 = Wiersz("1", "G", "PLN", "2009-07-01", "5");
    w1.r8 = "1,5";
    auto w5 = Wiersz("5", "G", "PLN", "2010-01-04", "", "2001-01-01");
    w5.r8 = "-2,25";
    auto w2 = Wiersz("2", "G", "PLN", "2009-07-01", "6");  // linked row without dates
    w2.r8 = "0,5";
    auto w6 = Wiersz("6", "G", "PLN", "");
    indeks.Wczytaj({w1, w2, w5, w6});
    zrodlo.operacje = {Op(1, 40000, "1", "0", "1", "10"), Op(2, 40000, "2", "0", "1", "10")};
    // Rows 1 and 2 name rows 5 and 6 in their fifth field. Row 5 has a date, so instrument 1
    // reports row 5's date and change, with the decimal comma turned into a dot.
    const auto w = Oblicz(40001);
    ASSERT_EQ(w.statystyki.size(), 2u);
    EXPECT_EQ(w.statystyki[0].ostatniaData, "2010-01-04");
    EXPECT_EQ(w.statystyki[0].zmiana, "-2.25");
    // Row 6 has an empty date, so instrument 2 keeps its own date and change.
    EXPECT_EQ(w.statystyki[1].ostatniaData, "2009-07-01");
    EXPECT_EQ(w.statystyki[1].zmiana, "0.5");
}

TEST_F(PortfelObliczenie, ZlecenieWplataPrzeplatanaZOperacjami) {
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2009-12-31")});
    std::vector<std::uint32_t> ceny(100, 100000);  // 10 PLN every day from 40000
    notowania.DodajSerie(1, 40000, ceny);
    const int w = 40010;
    // Bought before the execution, sold the day before it: the execution's 200 comes
    // from the instrument's free cash and leaves invested unchanged.
    zrodlo.operacje = {Op(1, 40000, "1", "0", "100", "1000"), Op(2, w - 1, "1", "1", "50", "500"),
                       Op(3, w + 5, "1", "1", "1", "10")};
    // A one-off order for 200 PLN, running from w to w + 20 with frequency "0". Its single detail
    // row, linked by parent "7" to nrId 7, sends 100 percent to instrument 1 of portfolio 1.
    typZlecenieStale z;
    z.nrId = 7;
    z.nrPort = "1";
    z.start = std::to_string(w);
    z.stop = std::to_string(w + 20);  // one execution
    z.freq = "0";
    z.jed = "PLN";
    z.wart = "200";
    zrodlo.zlecenia = {z};
    typSzczegolZlecenia s;
    s.nrId = 1;
    s.parent = "7";
    s.id = "1";
    s.udzial = "100";
    s.prow = "0";
    s.nazwa = "Fundusz";
    zrodlo.szczegoly = {s};
    // Valued on w + 10, the order has executed once, on w. It buys 200 / 10 = 20 units between the
    // sale on w - 1 and the sale on w + 5.
    const auto wynik = Oblicz(w + 10);
    EXPECT_EQ(wynik.blad, "");
    ASSERT_EQ(wynik.statystyki.size(), 1u);
    EXPECT_EQ(wynik.statystyki[0].jednostki, K("69"));  // 100 - 50 + 20 - 1
    // Invested 1000 (the 200 came from the 500 of free cash); free cash 300 + 10.
    // Value 690; gain% = (690 - 1000 + 310) x 100 / 1000 = 0.
    EXPECT_EQ(wynik.statystyki[0].zyskProcent, Kwota());
    EXPECT_EQ(wynik.statystyki[0].zysk, K("0"));  // 690 - (1000 - 500 + 200 - 10)

    // With the valuation day before Start, the order is not read at all.
    const auto przed = Oblicz(w - 1);
    ASSERT_EQ(przed.statystyki.size(), 1u);
    // Without the order, only the 100 - 50 units from the operations remain.
    EXPECT_EQ(przed.statystyki[0].jednostki, K("50"));
}

TEST_F(PortfelObliczenie, DataNieLiczbaPrzyPrzeplataniuKonczyObliczenie) {
    indeks.Wczytaj({Wiersz("1", "G")});
    zrodlo.operacje = {Op(1, 40000, "1", "0", "1", "10")};
    zrodlo.operacje[0].data = "";  // sorts first and is "not after" any day as text
    typZlecenieStale z;
    z.nrId = 1;
    z.nrPort = "1";
    z.start = "40005";
    z.stop = "40006";
    z.freq = "0";
    z.jed = "PLN";
    z.wart = "100";
    zrodlo.zlecenia = {z};
    const auto w = Oblicz(40010);
    // The computation stops with an error text and no statistics, rather than valuing what
    // remains.
    EXPECT_NE(w.blad, "");
    EXPECT_TRUE(w.statystyki.empty());
    EXPECT_EQ(w.nazwa, "Portfel");  // what was filled in stays
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "<P>ObliczStanPortfela");
    // rfind(prefix, 0) == 0 tests that a line starts with prefix. The exception line must come
    // just before the closing line.
    EXPECT_EQ(log[log.size() - 2].rfind("EXCEPT ", 0), 0u);
    EXPECT_EQ(log.back().rfind("</P>ObliczStanPortfela ", 0), 0u);
}

TEST_F(PortfelObliczenie, SprzedazBezZakupuNiePsujeCalegoPortfela) {
    indeks.Wczytaj({Wiersz("1", "G"), Wiersz("2", "G")});
    notowania.DodajSerie(1, 40000, Dni({10}));
    notowania.DodajSerie(2, 40000, Dni({10}));
    // Instrument 1 is only sold, leaving -1 unit worth -10. The result stays local: instrument 2
    // is still valued and no error is reported.
    zrodlo.operacje = {Op(1, 40000, "1", "1", "1", "10"), Op(2, 40000, "2", "0", "10", "100")};
    const auto w = Oblicz(40000);
    EXPECT_EQ(w.blad, "");
    ASSERT_EQ(w.statystyki.size(), 2u);
    EXPECT_EQ(w.statystyki[0].zyskProcent, Kwota());  // nothing invested
    EXPECT_EQ(w.wartosc, K("90"));                   // -10 + 100
}

TEST_F(PortfelObliczenie, LinieLoguPoprzedniegoDnia) {
    indeks.Wczytaj({Wiersz("1", "G")});
    notowania.DodajSerie(1, 40000, Dni({10}));
    zrodlo.operacje = {Op(1, 40000, "1", "0", "1", "10")};
    Oblicz(40001);
    // Detailed logging writes the instrument number and its previous quoted day as text.
    EXPECT_NE(std::find(log.begin(), log.end(), "Poprzedni : 1 " + DzienNaTekst(40000)), log.end());
    log.clear();
    // With detailed logging off, no line reaches the callback at all.
    kontekst.log.szczegolowy = false;
    Oblicz(40001);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tamrisk
