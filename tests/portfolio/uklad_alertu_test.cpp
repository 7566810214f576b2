// The alerts' layouts, the schedule rules and the trend rule, as data.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/day.h"
#include "portfolio/obliczportfele.h"
#include "portfolio/trend.h"
#include "portfolio/uklad_alertu.h"
#include "tests/portfolio/pomoc.h"

namespace tamrisk {
namespace {

using test::K;

// Returns the first label whose text matches exactly, or null when none does. Tests can then check
// that a label is absent, and must ASSERT_NE before dereferencing the result.
const EtykietaAlertu* Etykieta(const UkladAlertu& u, std::string_view tekst) {
    const auto it = std::find_if(u.etykiety.begin(), u.etykiety.end(),
                                 [&](const EtykietaAlertu& e) { return e.tekst == tekst; });
    return it == u.etykiety.end() ? nullptr : &*it;
}

// Keeps the layout's order, so comparing with a vector checks both which labels exist and their
// sequence.
std::vector<std::string> Teksty(const UkladAlertu& u) {
    std::vector<std::string> t;
    for (const auto& e : u.etykiety) t.push_back(e.tekst);
    return t;
}

// Builds one holding's statistics. Price 12.5, units 10, average price 11, gain 15.25 and share 25
// are fixed; only name, value, held flag, change and gain percent vary between rows. The change is
// stored as text, not as an amount.
typStatsPort Walor(std::string nazwa, const char* wartosc, bool posiadany, const char* zmiana = "0.5",
                   const char* zyskProcent = "3") {
    typStatsPort s;
    s.nazwa = std::move(nazwa);
    s.wartosc = K(wartosc);
    s.cena = K("12.5");
    s.jednostki = K("10");
    s.sredniaCena = K("11");
    s.zysk = K("15.25");
    s.zyskProcent = K(zyskProcent);
    s.udzial = K("25");
    s.zmiana = zmiana;
    s.ostatniaData = "2019-12-31";
    s.posiadany = posiadany;
    return s;
}

// Base popup data: current value 1022 against a previous 1000 one day earlier, so the gain is 22
// PLN, given as 2.2 %. The requested day 2019-12-31 is the one the header shows.
DanePopupu Dane() {
    DanePopupu d;
    d.biezacy.nazwa = "Emerytura";
    d.biezacy.wartosc = K("1022");
    d.biezacy.gotowka = K("5");
    d.biezacy.zysk = K("22");
    d.biezacy.zyskProcent = K("2.2");
    d.biezacy.dzienZadany = DzienZDaty(2019, 12, 31);
    d.biezacy.najwczesniejszyPoprzedniDzien = DzienZDaty(2019, 12, 30);
    d.poprzedni.wartosc = K("1000");
    d.poprzedni.dzienZadany = DzienZDaty(2019, 12, 30);
    return d;
}

// Polish formats write decimals with a comma and two places, so 2.2 appears as "2,20 %".
const FormatyLokalne kPl = FormatyLokalne::polskie();

// The compact layout without flags is 380 by 130. It holds only the gain caption and its
// percentage, plus a bar picture and one large trend picture.
TEST(UkladPopupu, ZwartyBezFlagTylkoZyskObrazkiINaglowek) {
    DanePopupu d = Dane();
    d.zwarty = true;
    d.biezacy.statystyki = {Walor("A", "1022", true)};
    const auto u = UkladPopupu(d, kPl, {});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->szerokosc, 380);
    EXPECT_EQ(u->wysokosc, 130);
    EXPECT_EQ(u->naglowek, "Tamrisk - Emerytura [2019-12-31]");
    EXPECT_EQ(Teksty(*u), (std::vector<std::string>{"Zysk / Strata", "2,20 %"}));
    const EtykietaAlertu& prawa = u->etykiety[1];
    EXPECT_EQ(prawa.x, 285);
    EXPECT_EQ(prawa.y, 45);
    EXPECT_EQ(prawa.wyrownanie, Wyrownanie::DoPrawej);
    EXPECT_EQ(prawa.rozmiar, kCzcionkaDuza);
    EXPECT_TRUE(prawa.pogrubiona);
    EXPECT_EQ(u->etykiety[0].x, 70);
    ASSERT_EQ(u->obrazki.size(), 2u);
    EXPECT_EQ(u->obrazki[0].rodzaj, RodzajObrazka::Pasek);
    EXPECT_EQ(std::tie(u->obrazki[0].x, u->obrazki[0].y, u->obrazki[0].szerokosc, u->obrazki[0].wysokosc),
              std::make_tuple(15, 35, 35, 122));
    EXPECT_EQ(u->obrazki[1].rodzaj, RodzajObrazka::TrendDuzy);
    EXPECT_EQ(u->obrazki[1].trend, Trend::Wzrost);
    EXPECT_EQ(std::tie(u->obrazki[1].x, u->obrazki[1].y), std::make_tuple(290, 20));
}

// The full layout with a list is 450 wide. Its height is 130 plus 15 per listed row: A, B, C and D
// give 130 + 4 x 15 = 190, because the sold entry is not listed without pokazSprzedane.
TEST(UkladPopupu, PelnyZListaICzteremaWaloramiMa190) {
    DanePopupu d = Dane();
    d.lista = true;
    d.pokazZmiane = true;
    // Seconds become milliseconds in czasMs: 10 gives 10000.
    d.sekundy = 10;
    d.biezacy.statystyki = {Walor("A", "300", true, "0.5"), Walor("B", "200", true, "-1.25", "-4"),
                            Walor("Sprzedany walor", "0", false), Walor("C", "100", true, "0"),
                            Walor("D", "422", true)};
    const auto u = UkladPopupu(d, kPl, {});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->szerokosc, 450);
    EXPECT_EQ(u->wysokosc, 190);
    EXPECT_EQ(u->czasMs, 10000);
    EXPECT_EQ(Etykieta(*u, "Sprzedany walor"), nullptr);  // not without the sold flag
    const EtykietaAlertu* wartosc = Etykieta(*u, "1022,00 PLN");
    ASSERT_NE(wartosc, nullptr);
    EXPECT_EQ(std::tie(wartosc->x, wartosc->y), std::make_tuple(345, 30));
    ASSERT_NE(Etykieta(*u, "Gotówka"), nullptr);
    EXPECT_EQ(Etykieta(*u, "Gotówka")->y, 60);
    const EtykietaAlertu* od = Etykieta(*u, "Od 2019-12-30");
    ASSERT_NE(od, nullptr);
    EXPECT_EQ(od->y, 75);
    // With pokazZmiane the gain label shows both percent and amount, on the same row (y 75) as the
    // "Od" date caption.
    ASSERT_NE(Etykieta(*u, "2,20 % (22,00 PLN)"), nullptr);  // change against the previous value
    EXPECT_EQ(Etykieta(*u, "2,20 % (22,00 PLN)")->y, 75);
    ASSERT_NE(Etykieta(*u, "Zysk / Strata"), nullptr);
    EXPECT_EQ(Etykieta(*u, "Zysk / Strata")->y, 45);

    // Row 1 (B): labels at y 140, pictures at 137.
    const EtykietaAlertu* b = Etykieta(*u, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::tie(b->x, b->y, b->szerokosc, b->rozmiar), std::make_tuple(5, 140, 150, kCzcionkaMala));
    // The expected details mix formats. Value, quantity and share get two comma decimals, price
    // and average price keep their own digits, and the gain 15.25 appears as "15.3" with a dot.
    EXPECT_EQ(b->szczegoly,
              "Wartość: 200,00 PLN\nŚrednia cena zakupu: 11 PLN\nWartość jednostki: 12,5 PLN\n"
              "Zysk / Strata: 15.3 PLN\nIlość: 10,00 szt\nUdział: 25,00 %");
    const EtykietaAlertu* zmianaB = Etykieta(*u, "-1,25 %");
    ASSERT_NE(zmianaB, nullptr);
    // The change label's tooltip carries the unit price 12.5 formatted as "12,50".
    EXPECT_EQ(std::tie(zmianaB->x, zmianaB->y, zmianaB->podpowiedz), std::make_tuple(290, 140, std::string("12,50")));
    const EtykietaAlertu* zyskB = Etykieta(*u, "-4,00 %");
    ASSERT_NE(zyskB, nullptr);
    EXPECT_EQ(std::tie(zyskB->x, zyskB->wyrownanie), std::make_tuple(360, Wyrownanie::DoPrawej));
    ASSERT_NE(Etykieta(*u, "200,00 PLN"), nullptr);
    EXPECT_EQ(Etykieta(*u, "200,00 PLN")->x, 445);
    // B's change of -1.25 gives a small falling-trend picture at x 230, 3 px above the row's
    // labels.
    const auto obrazekB = std::find_if(u->obrazki.begin(), u->obrazki.end(), [](const ObrazekAlertu& o) {
        return o.rodzaj == RodzajObrazka::TrendMaly && o.y == 137 && o.x == 230;
    });
    ASSERT_NE(obrazekB, u->obrazki.end());
    EXPECT_EQ(obrazekB->trend, Trend::Spadek);
    // Row 2 is C (the sold entry is skipped), with an unchanged picture for change 0.
    ASSERT_NE(Etykieta(*u, "C"), nullptr);
    EXPECT_EQ(Etykieta(*u, "C")->y, 155);
}

// With the sold flag both entries are listed, so the height is 130 + 2 x 15 = 160 and the sold
// marker sits on the second row at y 140.
TEST(UkladPopupu, SprzedaneZFlagaIZwartyBezKolumnyWartosci) {
    DanePopupu d = Dane();
    d.lista = true;
    d.pokazSprzedane = true;
    d.biezacy.statystyki = {Walor("A", "300", true), Walor("S", "0", false)};
    auto u = UkladPopupu(d, kPl, {});
    ASSERT_TRUE(u);
    EXPECT_EQ(u->wysokosc, 160);
    ASSERT_NE(Etykieta(*u, "Sprzedany"), nullptr);
    EXPECT_EQ(Etykieta(*u, "Sprzedany")->y, 140);
    // A sold entry has no gain column: one small picture on its row.
    EXPECT_EQ(std::count_if(u->obrazki.begin(), u->obrazki.end(),
                            [](const ObrazekAlertu& o) { return o.rodzaj == RodzajObrazka::TrendMaly && o.y == 137; }),
              1);

    // Switching the same data to compact drops the sold marker, the value column and the holding
    // details.
    d.zwarty = true;
    u = UkladPopupu(d, kPl, {});
    ASSERT_TRUE(u);
    EXPECT_EQ(Etykieta(*u, "Sprzedany"), nullptr);
    EXPECT_EQ(Etykieta(*u, "300,00 PLN"), nullptr);
    EXPECT_TRUE(Etykieta(*u, "A")->szczegoly.empty());
}

// A previous value of zero gives no percentage, so the previous day is shown instead. It sits at x
// 285 / y 60 in compact and x 345 / y 75 in full, under the caption "Zmiana od" or "Od".
TEST(UkladPopupu, PoprzedniaWartoscZeroPokazujeDate) {
    for (const bool zwarty : {false, true}) {
        DanePopupu d = Dane();
        d.zwarty = zwarty;
        d.pokazZmiane = true;
        d.poprzedni.wartosc = Kwota();
        const auto u = UkladPopupu(d, kPl, {});
        ASSERT_TRUE(u);
        const EtykietaAlertu* data = Etykieta(*u, "2019-12-30");
        ASSERT_NE(data, nullptr) << zwarty;
        EXPECT_EQ(data->x, zwarty ? 285 : 345);
        EXPECT_EQ(data->y, zwarty ? 60 : 75);
        EXPECT_NE(Etykieta(*u, zwarty ? "Zmiana od 2019-12-30" : "Od 2019-12-30"), nullptr);
    }
}

// A held holding valued at 0 makes UkladPopupu return nothing, and the logger's last line is the
// termination message.
TEST(UkladPopupu, WalorPosiadanyBezWycenyOdmawia) {
    DanePopupu d = Dane();
    d.biezacy.statystyki = {Walor("A", "300", true), Walor("Bez ceny", "0", true)};
    std::vector<std::string> log;
    LogWyceny l{[&](std::string_view w, int) { log.emplace_back(w); }, true};
    EXPECT_FALSE(UkladPopupu(d, kPl, l));
    EXPECT_EQ(log.back(), "</P>PopupJVCL Abnormal Terminated");
    // Sold at value 0 is no reason to refuse.
    d.biezacy.statystyki[1].posiadany = false;
    EXPECT_TRUE(UkladPopupu(d, kPl, {}));
}

// List alerts stay 100 high up to four lines, then grow by 15 per line: 5 lines give 115, and 10
// give 100 + 6 x 15 = 190. Summaries and messages share this rule.
TEST(UkladList, WysokoscISrednik) {
    const struct {
        std::size_t linie;
        int wysokosc;
    } przypadki[] = {{0, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 115}, {10, 190}};
    for (const auto& p : przypadki) {
        const std::vector<std::string> linie(p.linie, "a;b");
        EXPECT_EQ(UkladZestawienia("Program Tamrisk", linie).wysokosc, p.wysokosc) << p.linie;
        EXPECT_EQ(UkladWiadomosci("Program Tamrisk", linie, false).wysokosc, p.wysokosc) << p.linie;
    }
    // Each summary line splits at its first semicolon into two labels, and later semicolons stay
    // in the right part. A line without one gives an empty left part and the whole line on the
    // right. Each line sits 15 px below the previous one, from y 35.
    const UkladAlertu z = UkladZestawienia("Program Tamrisk", {"Fundusze;2019-12-31;x", "bez srednika"});
    EXPECT_EQ(z.szerokosc, 300);
    EXPECT_EQ(z.czasMs, 4000);
    EXPECT_EQ(Teksty(z), (std::vector<std::string>{"Fundusze", "2019-12-31;x", "", "bez srednika"}));
    EXPECT_EQ(std::tie(z.etykiety[1].x, z.etykiety[1].y), std::make_tuple(220, 35));
    EXPECT_EQ(std::tie(z.etykiety[2].x, z.etykiety[2].y), std::make_tuple(60, 50));
    EXPECT_EQ(std::tie(z.obrazki[0].x, z.obrazki[0].y), std::make_tuple(5, 35));
}

// In messages the number before the semicolon is dropped, and a line without one is kept whole.
// Only the second line is expected to be marked as a link. The display time is 0 with the flag off
// and 20000 with it on.
TEST(UkladList, WiadomoscOdnosnikiIGradient) {
    const UkladAlertu w = UkladWiadomosci(
        "Program Tamrisk", {"1;Nowa wersja", "2;Zobacz http://127.0.0.1/a.html tutaj", "3;https://127.0.0.1/", "bez"},
        false);
    EXPECT_TRUE(w.gradient);
    EXPECT_EQ(w.czasMs, 0);
    EXPECT_EQ(UkladWiadomosci("x", {}, true).czasMs, 20000);
    EXPECT_EQ(Teksty(w), (std::vector<std::string>{"Nowa wersja", "Zobacz http://127.0.0.1/a.html tutaj",
                                                  "https://127.0.0.1/", "bez"}));
    EXPECT_FALSE(w.etykiety[0].odnosnik);
    EXPECT_TRUE(w.etykiety[1].odnosnik);
    EXPECT_FALSE(w.etykiety[2].odnosnik);
    EXPECT_EQ(w.etykiety[1].y, 50);
    // AdresWLinii pulls the address out of the surrounding text, and gives an empty string when
    // there is none.
    EXPECT_EQ(AdresWLinii(w.etykiety[1].tekst), "http://127.0.0.1/a.html");
    EXPECT_EQ(AdresWLinii("nic"), "");
}

// An alert is due once the days since R10 reach the schedule's period. R5 0 needs 1 day, 1 needs
// 7, 2 needs 30 and 3 needs 90. R5 5 or -1 is never due, and neither is an R10 later than the
// current day.
TEST(Harmonogram, TerminyZwykle) {
    const int m = DzienZDaty(2019, 12, 31);
    const struct {
        std::int64_t r5;
        int odM;  // R10 = m + odM
        bool nalezny;
    } przypadki[] = {{0, 0, false},   {0, -1, true},   {1, -6, false},  {1, -7, true},    {2, -29, false},
                     {2, -30, true},  {3, -89, false}, {3, -90, true},  {5, -5000, false}, {-1, -5000, false},
                     {0, 1, false}};
    for (const auto& p : przypadki) {
        EXPECT_EQ(TerminAlertu(p.r5, m + p.odM, m), p.nalezny) << "R5 " << p.r5 << " R10 m" << p.odM;
    }
    // R10 empty reads as 0: schedules 0 to 3 are all due at once.
    for (const std::int64_t r5 : {0, 1, 2, 3}) EXPECT_TRUE(TerminAlertu(r5, 0, m)) << r5;
}

// R6 is read with a dot or a comma and truncated: 2.5 gives 2 and 15.99 gives 15. Empty gives 10,
// and text that is not a number gives 0.
TEST(Harmonogram, ProgIJednostka) {
    const struct {
        const char* r6;
        std::int64_t prog;
    } progi[] = {{"2.5", 2}, {"2,5", 2}, {"", 10}, {"3", 3}, {"15.99", 15}, {"x", 0}, {"0", 0}};
    for (const auto& p : progi) EXPECT_EQ(ProgAlertu(p.r6), p.prog) << p.r6;

    // The percent mode uses the size of the change, so 1022 and 978 against 1000 are both 2.2 %
    // and pass threshold 2. The amount mode passes at a difference equal to the threshold (22). A
    // last value of 0 has no percentage, hence nullopt, but still passes in amount mode.
    const struct {
        const char* biezaca;
        const char* ostatnia;
        std::int64_t prog;
        bool procent;
        std::optional<bool> wynik;
    } przypadki[] = {
        {"1022", "1000", 2, true, true},     {"1022", "1000", 3, true, false},  {"978", "1000", 2, true, true},
        {"1022", "1000", 22, false, true},   {"1022", "1000", 23, false, false}, {"1000", "1000", 0, true, true},
        {"1022", "0", 2, true, std::nullopt}, {"1022", "0", 2, false, true},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(ProgPrzekroczony(K(p.biezaca), K(p.ostatnia), p.prog, p.procent), p.wynik)
            << p.biezaca << " " << p.ostatnia << " " << p.prog << " " << p.procent;
    }
}

TEST(Trend, ZR8DoCzterechMiejsc) {
    const struct {
        const char* r8;
        Trend trend;
    } przypadki[] = {{"-0.004", Trend::BezZmian}, {"-0,004", Trend::BezZmian}, {"0.01", Trend::Wzrost},
                     {"0,0099", Trend::BezZmian}, {"-0.01", Trend::Spadek},   {"0", Trend::BezZmian},
                     {"", Trend::BezZmian},       {"abc", Trend::BezZmian},   {"12,5", Trend::Wzrost},
                     {"0.00995", Trend::Wzrost}};  // 0.0100 after rounding to four decimals
    for (const auto& p : przypadki) EXPECT_EQ(TrendZR8(p.r8), p.trend) << p.r8;
}

// The change 1.1881 is shown rounded to two places, 1,19%. A missing change is shown as a dash.
TEST(NapisPortfela, ZmianaLubKreska) {
    const int m = DzienZDaty(2019, 12, 31);
    EXPECT_EQ(NapisPortfela("[Jan] Emerytura", K("1022"), K("1.1881"), m, kPl),
              "[Jan] Emerytura - 1022,00 PLN (1,19%) [2019-12-31]");
    EXPECT_EQ(NapisPortfela("Nowy", K("1022"), std::nullopt, m, kPl), "Nowy - 1022,00 PLN (—) [2019-12-31]");
}

}  // namespace
}  // namespace tamrisk
