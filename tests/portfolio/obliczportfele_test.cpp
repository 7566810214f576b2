// The summary, the on-demand alert and the quote preview menu over real files: an
// encrypted settings.db and portfele.db and a group's data.db in a temporary root.

#include <gtest/gtest.h>

#include <algorithm>

#include "common/day.h"
#include "portfolio/obliczportfele.h"
#include "portfolio/podglad_notowan.h"
#include "store/database.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "store/settings_db.h"
#include "tests/portfolio/pomoc.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::PlikDanych;
using test::Slot;
using test::TempDir;
using test::writeFile;

// Both encrypted databases are keyed from this text through KluczBazy.
constexpr std::string_view kHaslo = "haslo testowe";
const int kM = DzienZDaty(2019, 12, 31);        // the data day
const int kL = DzienZDaty(2019, 12, 20);        // a last alert for schedule 4
const int kKupno = DzienZDaty(2019, 12, 2);

// One portfolio row. The defaults give an active portfolio (R1 "1") on schedule 0 with empty
// threshold, unit and last-alert day, holding instrument 101 bought on kKupno.
struct Portfel {
    std::int64_t nr;
    std::string r1 = "1", r5 = "0", r6 = "", r8 = "", r10 = "";
    std::string walor = "101";
    int dzienKupna = kKupno;
};

class Podsumowanie : public ::testing::Test {
protected:
    // Today is set far past the data, so the data day m must come from the files and the index
    // rather than from today.
    void SetUp() override {
        kontekst.katalogDanych = katalog.path() / "";
        kontekst.dzisiaj = DzienZDaty(2026, 12, 15);
        kontekst.formaty = FormatyLokalne::polskie();
        kontekst.log = {[this](std::string_view w, int) { log.emplace_back(w); }, true};

        std::filesystem::create_directories(katalog / "Settings");
        // The Settings folder is created first because the settings database file lives inside it.
        auto u = Baza::Otworz(SciezkaBazyUstawien(kontekst.katalogDanych), TrybOtwarcia::OdczytZapis, true);
        ASSERT_TRUE(u) << u.error();
        ustawienia.emplace(std::move(*u));
        ASSERT_TRUE(ustawienia->UstawKlucz(KluczBazy(kHaslo)));
        UtworzTabeleUslugi(*ustawienia);
        // Lp, R1, GRP, PLK, R4, R6, R7, R8, R10
        Indeks("101", "Fundusz A", "FIO", "20", "Fundusze", "PLN", "102,20", "1,19", "2019-12-31");
        Indeks("102", "Fundusz bez ceny", "FIO", "3", "Fundusze", "PLN", "0", "0", "2019-12-31");
        Indeks("103", "Fundusz C", "FIO", "100", "Fundusze", "PLN", "5", "-0,004", "2019-12-31");
        Indeks("50000008", "EUR", "WAL", "8", "", "PLN", "4,2567", "0,01", "2019-12-31");
        Indeks("50000022", "USD", "WAL", "22", "", "PLN", "3,80", "-0,5", "2019-12-31");
        Indeks("7001", "Duża spółka & S-ka", "AKC", "1", "AKCJE2", "PLN", "1", "0", "2019-12-31");
        // An index row quoted in 'pkt', with a data day one before the others.
        Indeks("7002", "Indeks", "IDX", "1", "Indeksy", "pkt", "2000", "0,5", "2019-12-30");

        // Raw 1000000, 1010000 and 1022000 are 100, 101 and 102.20 per unit, so ten units are
        // worth 1000, 1010 and 1022.
        writeFile(katalog / "Data/FIO/data.db",
                  PlikDanych({Slot(101, {{kKupno, 1000000}, {kM - 1, 1010000}, {kM, 1022000}}),
                              Slot(103, {{kKupno, 50000}, {kM, 50000}})}));

        auto p = UtworzPlikPortfeli(katalog / "portfele.db", KluczBazy(kHaslo));
        ASSERT_TRUE(p) << p.error();
        portfele.emplace(std::move(*p));
    }

    void Indeks(const char* lp, const char* r1, const char* grp, const char* plk, const char* r4, const char* r6,
                const char* r7, const char* r8, const char* r10) {
        auto w = ustawienia->Wykonaj(
            "INSERT INTO Indeks (Lp, R1, GRP, PLK, G7, R4, R6, R7, R8, R9, R10) "
            "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, '2015-01-02', ?)",
            {std::string(lp), r1, grp, plk, r4, r6, r7, r8, r10});
        ASSERT_TRUE(w) << w.error();
    }

    // Each portfolio gets one purchase line: ten units of its walor for 1000 on its purchase day.
    void Dodaj(const Portfel& p) {
        auto w = portfele->Wykonaj(
            "INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R2, R3, R4, R5, R6, R7, R8, R10) "
            "VALUES (?, ?, '-1', ?, '0', '1', '1', ?, ?, '10', ?, ?)",
            {p.nr, "Portfel " + std::to_string(p.nr), p.r1, p.r5, p.r6, p.r8, p.r10});
        ASSERT_TRUE(w) << w.error();
        // Ten units bought at 100: worth 1010 the day before m and 1022 on m.
        w = portfele->Wykonaj(
            "INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, DOKL) "
            "VALUES (?, 'Walor', ?, '10', '1000', ?, '0', '0', 'PLN', '')",
            {std::to_string(p.nr), p.walor, std::to_string(p.dzienKupna)});
        ASSERT_TRUE(w) << w.error();
    }

    // Reads R10 back from the file so tests see what the summary stored; "?" marks a failed query.
    std::string R10(std::int64_t nr) {
        auto w = portfele->Wartosc("SELECT R10 FROM API_PORTFEL_LST WHERE NRId = ?", {nr});
        EXPECT_TRUE(w) << w.error();
        return w ? *w : "?";
    }

    static std::vector<std::int64_t> Alerty(const PodsumowaniePortfeli& p) {
        std::vector<std::int64_t> nr;
        for (const auto& a : p.alerty) nr.push_back(a.nrId);
        return nr;
    }

    TempDir katalog;
    KontekstPodsumowania kontekst;
    std::vector<std::string> log;
    std::optional<Baza> ustawienia;
    std::optional<Baza> portfele;
};

TEST_F(Podsumowanie, R10PusteHarmonogramy0Do3OdRazuIR10ToDzienDanych) {
    // Schedules 0 to 3 with an empty R10 alert at once; portfolio 20 is inactive, and 21 has
    // schedule 7, which neither alerts nor sets R10.
    for (int r5 = 0; r5 <= 3; ++r5) Dodaj({.nr = 10 + r5, .r5 = std::to_string(r5)});
    Dodaj({.nr = 20, .r1 = "0"});
    Dodaj({.nr = 21, .r5 = "7"});

    const PodsumowaniePortfeli p = Obliczportfele(*ustawienia, *portfele, kontekst);
    EXPECT_EQ(Alerty(p), (std::vector<std::int64_t>{10, 11, 12, 13}));
    for (std::int64_t nr = 10; nr <= 13; ++nr) EXPECT_EQ(R10(nr), std::to_string(kM)) << nr;  // m, not today
    EXPECT_EQ(R10(21), "");
    ASSERT_EQ(p.wpisy.size(), 5u);  // R1 "0" neither computed nor listed
    EXPECT_EQ(p.wpisy[0].nrId, 10);
    // Name, value on m, the fund's last change from the index and the day m; a positive change
    // gives Wzrost.
    EXPECT_EQ(p.wpisy[0].napis, "Portfel 10 - 1022,00 PLN (1,19%) [2019-12-31]");
    EXPECT_EQ(p.wpisy[0].trend, Trend::Wzrost);
    EXPECT_EQ(p.wpisy.back().nrId, 21);
    EXPECT_EQ(p.alerty[0].dzienDanych, kM);
    EXPECT_EQ(p.alerty[0].uklad.naglowek, "Tamrisk - Portfel 10 [2019-12-31]");
    EXPECT_NE(std::find(log.begin(), log.end(), "Last data: 2019-12-31"), log.end());
    // An empty R10 is logged as the date of day 0.
    EXPECT_NE(std::find(log.begin(), log.end(), "Last popup: 1899-12-30"), log.end());

    // The next summary on the same data day shows nothing again.
    const PodsumowaniePortfeli drugie = Obliczportfele(*ustawienia, *portfele, kontekst);
    // R10 now equals m, so schedules 0 to 3 stay quiet on the same data day.
    EXPECT_TRUE(drugie.alerty.empty());
    EXPECT_EQ(drugie.wpisy.size(), 5u);
}

TEST_F(Podsumowanie, Harmonogram4ProgIJednostka) {
    // Against L on 2019-12-20 (1000): +22 PLN, +2.2 %.
    const struct {
        std::int64_t nr;
        const char* r6;
        const char* r8;
        bool nalezny;
    } przypadki[] = {
        {1, "2.5", "%", true},  // counts as 2
        {2, "3", "%", false},
        {3, "", "%", false},    // 10 %
        {4, "", "", false},     // empty unit is "%"
        {5, "", "PLN", true},   // 10 PLN
        {6, "25", "PLN", false},
        {7, "22", "PLN", true},
    };
    for (const auto& p : przypadki) {
        // All seven share the same last alert day L, so they differ only in threshold and unit.
        Dodaj({.nr = p.nr, .r5 = "4", .r6 = p.r6, .r8 = p.r8, .r10 = std::to_string(kL)});
    }
    const PodsumowaniePortfeli wynik = Obliczportfele(*ustawienia, *portfele, kontekst);
    const std::vector<std::int64_t> pokazane = Alerty(wynik);
    for (const auto& p : przypadki) {
        const bool pokazany = std::find(pokazane.begin(), pokazane.end(), p.nr) != pokazane.end();
        EXPECT_EQ(pokazany, p.nalezny) << "R6 '" << p.r6 << "' R8 '" << p.r8 << "'";
        // R10 moves to m only for the alerts shown; the others keep L.
        EXPECT_EQ(R10(p.nr), std::to_string(p.nalezny ? kM : kL)) << p.nr;
    }
    // The alert compares with L: "Od" its day, and the change against it.
    const UkladAlertu& u = wynik.alerty.front().uklad;
    EXPECT_TRUE(std::any_of(u.etykiety.begin(), u.etykiety.end(),
                            [](const EtykietaAlertu& e) { return e.tekst == "Od 2019-12-20"; }));
    EXPECT_TRUE(std::any_of(u.etykiety.begin(), u.etykiety.end(),
                            [](const EtykietaAlertu& e) { return e.tekst == "2,20 % (22,00 PLN)"; }));
}

TEST_F(Podsumowanie, Harmonogram4BezR10LiczyLNaDzien0) {
    // L for day 0 is today lowered to the instruments' last dates: the data day itself.
    Dodaj({.nr = 1, .r5 = "4", .r6 = "0"});
    Dodaj({.nr = 2, .r5 = "4"});
    const PodsumowaniePortfeli wynik = Obliczportfele(*ustawienia, *portfele, kontekst);
    EXPECT_EQ(Alerty(wynik), (std::vector<std::int64_t>{1}));
    const UkladAlertu& u = wynik.alerty.front().uklad;
    EXPECT_TRUE(std::any_of(u.etykiety.begin(), u.etykiety.end(),
                            [](const EtykietaAlertu& e) { return e.tekst == "0,00 % (0,00 PLN)"; }));
    EXPECT_EQ(R10(1), std::to_string(kM));
    EXPECT_EQ(R10(2), "");
}

TEST_F(Podsumowanie, WalorBezCenyOdmawiaAlertuIZostawiaR10) {
    // Fundusz A gives the portfolio a value; the second fund has no price at all.
    Dodaj({.nr = 1});
    auto w = portfele->Wykonaj(
        "INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, DOKL) "
        "VALUES ('1', 'Bez ceny', '102', '5', '50', ?, '0', '0', 'PLN', '')",
        {std::to_string(kKupno)});
    ASSERT_TRUE(w) << w.error();
    const PodsumowaniePortfeli wynik = Obliczportfele(*ustawienia, *portfele, kontekst);
    // Instrument 102 has no quotes in data.db, so no alert is made and R10 stays empty, yet the
    // portfolio is still listed and the popup is logged as ended abnormally.
    EXPECT_TRUE(wynik.alerty.empty());
    EXPECT_EQ(R10(1), "");
    ASSERT_EQ(wynik.wpisy.size(), 1u);
    EXPECT_NE(std::find(log.begin(), log.end(), "</P>PopupJVCL Abnormal Terminated"), log.end());
}

TEST_F(Podsumowanie, PoprzedniaWartoscZeroWpisBezZmianyIBezAlertu) {
    // Bought on the data day: nothing held the day before.
    Dodaj({.nr = 1, .dzienKupna = kM});
    const PodsumowaniePortfeli wynik = Obliczportfele(*ustawienia, *portfele, kontekst);
    EXPECT_TRUE(wynik.alerty.empty());
    EXPECT_EQ(R10(1), "");
    ASSERT_EQ(wynik.wpisy.size(), 1u);
    // A previous value of zero shows a dash instead of a percentage and the trend BezZmian.
    EXPECT_EQ(wynik.wpisy[0].napis, "Portfel 1 - 1022,00 PLN (—) [2019-12-31]");
    EXPECT_EQ(wynik.wpisy[0].trend, Trend::BezZmian);
}

TEST_F(Podsumowanie, PokazPortfelNieZmieniaR10) {
    Dodaj({.nr = 1, .r5 = "0", .r10 = std::to_string(kM)});
    // Showing one portfolio on request uses no timer and leaves R10 as it was; an unknown number
    // gives no result.
    const auto u = PokazPortfel(*ustawienia, *portfele, 1, kontekst);
    ASSERT_TRUE(u);
    EXPECT_EQ(u->czasMs, 0);
    EXPECT_EQ(u->wysokosc, 145);  // list flag, one instrument
    EXPECT_EQ(R10(1), std::to_string(kM));
    EXPECT_FALSE(PokazPortfel(*ustawienia, *portfele, 99, kontekst));
}

TEST_F(Podsumowanie, MenuPodgladuKategorieIPozycje) {
    const PodgladNotowan p = TworzPodgladNotowan(*ustawienia, kontekst.log);
    std::vector<std::string> kategorie;
    for (const auto& k : p.kategorie) kategorie.push_back(k.napis);
    EXPECT_EQ(kategorie, (std::vector<std::string>{"Waluty", "AKCJE2", "Fundusze", "Indeksy"}));
    // AKCJE2 is listed as a category but has no entries.
    EXPECT_TRUE(p.kategorie[1].pozycje.empty());
    // PLK order (as text), not by name.
    const auto& fundusze = p.kategorie[2].pozycje;
    ASSERT_EQ(fundusze.size(), 3u);
    EXPECT_EQ(fundusze[0].napis, "Fundusz C - 5 PLN (-0,004%) [2019-12-31]");
    // A change of -0,004 % counts as no change, while EUR's 0,01 % already counts as a rise.
    EXPECT_EQ(fundusze[0].trend, Trend::BezZmian);
    EXPECT_EQ(fundusze[1].napis, "Fundusz A - 102,20 PLN (1,19%) [2019-12-31]");
    EXPECT_EQ(fundusze[1].trend, Trend::Wzrost);
    // A price and change of 0 are shown as "0" and "0%".
    EXPECT_EQ(fundusze[2].napis, "Fundusz bez ceny - 0 PLN (0%) [2019-12-31]");
    const auto& waluty = p.kategorie[0].pozycje;
    ASSERT_EQ(waluty.size(), 2u);
    EXPECT_EQ(waluty[0].napis, "USD - 3,80 PLN (-0,5%) [2019-12-31]");  // PLK "22" before "8"
    EXPECT_EQ(waluty[0].trend, Trend::Spadek);
    EXPECT_EQ(waluty[1].trend, Trend::Wzrost);  // 0,01 %
    EXPECT_EQ(p.kategorie[3].pozycje[0].napis, "Indeks - 2000 pkt (0,5%) [2019-12-30]");
}

TEST_F(Podsumowanie, KategoriaZCudzyslowemJestWiazana) {
    // A category holding quotes and an always-true condition must be bound as a value, so it
    // matches only this one row.
    Indeks("7003", "Cudzysłów", "FIO", "5", "Akcje\" OR \"1\"=\"1", "PLN", "1", "0", "2019-12-31");
    const PodgladNotowan p = TworzPodgladNotowan(*ustawienia, kontekst.log);
    const auto it = std::find_if(p.kategorie.begin(), p.kategorie.end(),
                                 [](const KategoriaPodgladu& k) { return k.napis.starts_with("Akcje\""); });
    ASSERT_NE(it, p.kategorie.end());
    ASSERT_EQ(it->pozycje.size(), 1u);
    // "Cudzysłów" has 9 letters but 11 bytes in UTF-8, as ł and ó take two bytes each.
    EXPECT_EQ(it->pozycje[0].napis.substr(0, 11), "Cudzysłów");
}

}  // namespace
}  // namespace tamrisk
