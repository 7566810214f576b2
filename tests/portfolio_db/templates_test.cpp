// The two template databases built with the project: their layout, the example portfolios and
// standing orders, the value encodings they use, and the main application's example rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/opening.h"
#include "store/portfolio_db.h"
#include "tests/portfolio_db/test_db.h"
#include "tests/support/temp_dir.h"

#ifdef TAMRISK_Z_SERWEREM_DANYCH
#include "tools/dataserver/generator.h"
#endif

namespace tamrisk {

void SprawdzUkladPortfeli(Baza& baza);  // schema_test.cpp

namespace {

using test::Kolumna;

struct Szablon {
    const char* nazwa;
    const char* plik;
    const char* r10;
    std::size_t operacji;
    std::size_t cyfrNumeru;
    std::int64_t start, stop;
    std::vector<std::string> udzialy;
    const char* prowizja;
    std::size_t notatek;
};

const std::vector<Szablon> kSzablony = {
    {"PRZY", TAMRISK_SZABLON_PRZY, "40970", 4, 4, 37043, 44196, {"20", "30", "50"}, "0,00", 6},
    {"PRZN", TAMRISK_SZABLON_PRZN, "40500", 5, 8, 37352, 40178, {"50", "50"}, "0", 8},
};

// Every column that names an instrument, with the query that lists it.
const std::vector<std::pair<std::string, std::string>> kZapytaniaONumery = {
    {"SELECT WalorID FROM API_PORTFEL", "WalorID"},
    {"SELECT ID FROM API_ZLEC_STALE_DETAL", "ID"},
    {"SELECT ID FROM ULUBIONE", "ID"},
    {"SELECT PLIK FROM API_PRZEBIEGI", "PLIK"},
};

class SzablonPortfeli : public ::testing::TestWithParam<Szablon> {
protected:
    void SetUp() override {
        // A copy, as the setup program installs it; the built file itself stays untouched.
        std::filesystem::copy_file(GetParam().plik, dir_ / "portfele.db");
        auto baza = OtworzPlikPortfeli(dir_ / "portfele.db", KluczBazy(kDomyslneHasloBazy));
        ASSERT_TRUE(baza.ok()) << GetParam().plik << ": " << baza.error();
        baza_ = std::make_unique<Baza>(std::move(*baza));
    }

    std::int64_t Ile(const std::string& tabela) {
        return std::stoll(baza_->Wartosc("SELECT count(*) FROM " + tabela).value());
    }

    std::set<std::string> NumeryWalorow() {
        std::set<std::string> numery;
        for (const auto& [sql, kolumna] : kZapytaniaONumery) {
            for (const auto& n : Kolumna(*baza_, sql, kolumna)) numery.insert(n);
        }
        return numery;
    }

    test::TempDir dir_;
    std::unique_ptr<Baza> baza_;
};

TEST_P(SzablonPortfeli, UkladJakKazdegoPlikuPortfeli) { SprawdzUkladPortfeli(*baza_); }

TEST_P(SzablonPortfeli, PortfelPrzykladowy) {
    const Szablon& s = GetParam();
    auto wPodsumowaniu = PortfeleWPodsumowaniu(*baza_);
    ASSERT_TRUE(wPodsumowaniu.ok()) << wPodsumowaniu.error();
    ASSERT_EQ(wPodsumowaniu->size(), 1u);
    const typPortfelLst& p = wPodsumowaniu->front();
    EXPECT_EQ(p.nrId, 1);
    EXPECT_EQ(p.nazwa, "Przykładowy");
    EXPECT_EQ(p.user, "-1");
    EXPECT_FALSE(p.MaUzytkownika());
    for (int i = 1; i <= 15; ++i) {
        static const std::map<int, std::string> kUstawione = {{1, "1"}, {3, "1"}, {4, "1"}, {5, "0"}, {7, "10"}, {15, "0"}};
        std::string oczekiwana = kUstawione.count(i) ? kUstawione.at(i) : "";
        if (i == 10) oczekiwana = s.r10;
        EXPECT_EQ(p.r[i], oczekiwana) << "R" << i;
    }
    EXPECT_TRUE(p.PokazZmiane());
    EXPECT_TRUE(p.ListaWalorow());
    EXPECT_FALSE(p.Zwarty());
    EXPECT_EQ(p.Harmonogram(), 0);
    EXPECT_EQ(p.Sekundy(), 10);
    EXPECT_EQ(p.OstatniAlert(), std::stoll(s.r10));

    auto operacje = OperacjePortfela(*baza_, 1, 99999);
    ASSERT_TRUE(operacje.ok()) << operacje.error();
    ASSERT_EQ(operacje->size(), s.operacji);
    std::set<std::string> fundusze;
    std::string poprzedniaData;
    for (const auto& o : *operacje) {
        SCOPED_TRACE(o.nrId);
        fundusze.insert(o.walorId);
        EXPECT_EQ(o.walorId.size(), s.cyfrNumeru);
        EXPECT_EQ(o.waluta, "PLN");
        EXPECT_EQ(o.Waluta(), "PLN");
        EXPECT_EQ(o.ProwizjaOperacji(), 0);
        EXPECT_EQ(baza_->Wartosc("SELECT Podatek FROM API_PORTFEL WHERE NRId = ?", {o.nrId}).value(), "0");
        ASSERT_TRUE(o.Dzien().has_value());
        EXPECT_GE(*o.Dzien(), 36892);  // 2001-01-01
        EXPECT_LE(*o.Dzien(), 40178);  // 2009-12-31
        EXPECT_GE(o.data, poprzedniaData);
        poprzedniaData = o.data;
        EXPECT_TRUE(o.Jednostki().has_value() && *o.Jednostki() > 0);
        EXPECT_TRUE(o.KwotaOperacji().has_value() && *o.KwotaOperacji() > 0);
        EXPECT_TRUE(o.operacja == "0" || o.operacja == "1");
        EXPECT_FALSE(o.dokl.empty());
    }
    EXPECT_GE(fundusze.size(), 2u);
    EXPECT_LE(fundusze.size(), 3u);
    // Purchases and sales both occur.
    EXPECT_EQ(Kolumna(*baza_, "SELECT DISTINCT Operacja FROM API_PORTFEL ORDER BY 1", "Operacja"),
              (std::vector<std::string>{"0", "1"}));
}

TEST_P(SzablonPortfeli, PortfelZeZleceniemStalym) {
    const Szablon& s = GetParam();
    auto portfel = CzytajPortfel(*baza_, 2);
    ASSERT_TRUE(portfel.ok()) << portfel.error();
    ASSERT_TRUE(portfel->has_value());
    EXPECT_EQ((*portfel)->nazwa, "Zlecenie stałe");
    EXPECT_EQ((*portfel)->user, "-1");
    EXPECT_EQ((*portfel)->r[15], "0");
    EXPECT_FALSE((*portfel)->WPodsumowaniu());
    EXPECT_EQ(Ile("API_PORTFEL WHERE Portfel = '2'"), 0);

    // Not yet started the day before Start; read once Start is reached.
    auto przedStartem = ZleceniaStalePortfela(*baza_, 2, s.start - 1);
    ASSERT_TRUE(przedStartem.ok());
    EXPECT_TRUE(przedStartem->empty());
    auto zlecenia = ZleceniaStalePortfela(*baza_, 2, s.start);
    ASSERT_TRUE(zlecenia.ok()) << zlecenia.error();
    ASSERT_EQ(zlecenia->size(), 1u);
    const typZlecenieStale& z = zlecenia->front();
    EXPECT_EQ(z.nrPort, "2");
    EXPECT_EQ(z.freq, "1");
    EXPECT_EQ(z.jed, "PLN");
    EXPECT_EQ(z.wart, "200");
    EXPECT_EQ(z.Wartosc(), 2000000);
    EXPECT_EQ(z.DzienStartu(), s.start);
    EXPECT_EQ(z.stop.size(), 5u);  // five digits in a column declared varchar(1)
    EXPECT_EQ(z.DzienKonca(), s.stop);
    EXPECT_EQ(baza_->Wartosc("SELECT PopUp FROM API_ZLEC_STALE").value(), "0");

    auto linie = SzczegolyZlecenia(*baza_, z.nrId);
    ASSERT_TRUE(linie.ok()) << linie.error();
    ASSERT_EQ(linie->size(), s.udzialy.size());
    std::int64_t suma = 0;
    for (std::size_t i = 0; i < linie->size(); ++i) {
        const auto& l = (*linie)[i];
        SCOPED_TRACE(l.nazwa);
        EXPECT_EQ(l.udzial, s.udzialy[i]);
        EXPECT_EQ(l.prow, s.prowizja);
        EXPECT_EQ(l.Prowizja(), 0);  // "0,00" and "0" alike
        EXPECT_EQ(l.id.size(), s.cyfrNumeru);
        EXPECT_GT(l.NumerWalora(), 0);
        suma += l.Udzial();
    }
    EXPECT_EQ(suma, 100 * 10000);
}

TEST_P(SzablonPortfeli, PrzykladyAplikacjiGlownej) {
    const Szablon& s = GetParam();
    EXPECT_EQ(Ile("API_PANEL"), 9);
    EXPECT_EQ(Ile("API_PRZEBIEGI"), 42);
    EXPECT_EQ(Ile("API_KOMENT"), static_cast<std::int64_t>(s.notatek));
    EXPECT_EQ(Ile("API_TRENDY"), 4);
    EXPECT_EQ(Ile("ULUBIONE"), 7);
    for (const char* pusta : {"API_GRP", "API_GRP_LST", "API_PROW", "API_PROW_LST", "API_KOSZTY_STALE", "API_USER"}) {
        EXPECT_EQ(Ile(pusta), 0) << pusta;
    }
    EXPECT_EQ(Ile("API_PORTFEL_LST"), 2);
    EXPECT_EQ(Ile("API_ZLEC_STALE"), 1);
    // Every series is drawn in an existing panel.
    EXPECT_EQ(Ile("API_PRZEBIEGI WHERE CAST(PANEL AS INTEGER) NOT IN (SELECT NRId FROM API_PANEL)"), 0);
    for (const auto& n : NumeryWalorow()) EXPECT_EQ(n.size(), s.cyfrNumeru) << n;
}

TEST_P(SzablonPortfeli, ZapisDniaAlertuWKopii) {
    ASSERT_TRUE(ZapiszOstatniAlert(*baza_, 1, 41000).ok());
    auto p = CzytajPortfel(*baza_, 1);
    ASSERT_TRUE(p.ok() && p->has_value());
    EXPECT_EQ((*p)->r[10], "41000");
}


INSTANTIATE_TEST_SUITE_P(Oba, SzablonPortfeli, ::testing::ValuesIn(kSzablony),
                         [](const auto& info) { return std::string(info.param.nazwa); });

#ifdef TAMRISK_Z_SERWEREM_DANYCH
// Day numbers as calendar days, for stepping standing orders month by month.
std::chrono::year_month_day DataDnia(int dzien) {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::year{1899} / 12 / 30} +
                                       std::chrono::days{dzien}};
}
int DzienDaty(std::chrono::year_month_day d) {
    return static_cast<int>(
        (std::chrono::sys_days{d} - std::chrono::sys_days{std::chrono::year{1899} / 12 / 30}).count());
}

// The execution days of a standing order up to `dzisiaj`: from Start, every `Freq` step
// (0 one month, 1 three, 2 six, 3 twelve), a month at a time keeping the day of the month or
// taking the month's last day, before Stop.
std::vector<int> DniWykonania(int start, int stop, int freq, int dzisiaj) {
    const int miesiecy[] = {1, 3, 6, 12};
    std::vector<int> dni;
    auto d = DataDnia(start);
    for (int w = start; w < stop && w <= dzisiaj; w = DzienDaty(d)) {
        dni.push_back(w);
        for (int m = 0; m < miesiecy[freq]; ++m) {
            const auto nastepny = d.year() / d.month() / std::chrono::day{1} + std::chrono::months{1};
            const auto ostatni = std::chrono::year_month_day_last{nastepny.year() / nastepny.month() / std::chrono::last};
            d = std::min(std::chrono::sys_days{nastepny.year() / nastepny.month() / d.day()},
                         std::chrono::sys_days{ostatni});
        }
    }
    return dni;
}

// The demo values the templates' portfolios against the sample data server's default data:
// every instrument they name must be in its index, priced in PLN like the operations, and
// quoted from before each operation and standing-order execution, with a quotation on that day
// or the next quotation day. (One test for both: generating the data takes a while.)
TEST(SzablonyPortfeli, WaloryZnaIWyceniaSerwerDanychPrzykladowych) {
    auto dane = dataserver::Generuj(dataserver::OpcjeGeneratora{});
    ASSERT_TRUE(dane.ok()) << dane.error();
    std::map<std::string, const dataserver::Instrument*> znane;
    for (const auto& g : dane->grupy) {
        for (const auto& i : g.instrumenty) znane[std::to_string(i.lp)] = &i;
    }
    // "The next quotation day" lies at most a long holiday weekend plus a missed day or two away.
    constexpr int kNajdluzszaPrzerwa = 10;
    for (const auto& s : kSzablony) {
        SCOPED_TRACE(s.nazwa);
        auto baza = Baza::Otworz(s.plik, TrybOtwarcia::TylkoOdczyt, false);
        ASSERT_TRUE(baza.ok()) << baza.error();
        std::set<std::string> numery;
        for (const auto& [sql, kolumna] : kZapytaniaONumery) {
            for (const auto& n : Kolumna(*baza, sql, kolumna)) numery.insert(n);
        }
        ASSERT_FALSE(numery.empty());
        for (const auto& n : numery) {
            ASSERT_TRUE(znane.count(n)) << "instrument " << n << " unknown";
            const auto& i = *znane.at(n);
            EXPECT_EQ(i.rodzic, 0) << n << " has no quotes of its own";
            EXPECT_EQ(i.jednostka, "PLN") << n;
            EXPECT_FALSE(i.notowania.empty()) << n;
        }

        // (instrument, day) pairs the valuation needs prices for.
        std::vector<std::pair<std::string, int>> potrzebne;
        auto operacje = baza->Zapytanie("SELECT WalorID, Data FROM API_PORTFEL");
        ASSERT_TRUE(operacje.ok()) << operacje.error();
        for (operacje->Pierwszy(); !operacje->Eof(); operacje->Nastepny()) {
            potrzebne.emplace_back(operacje->Pole("WalorID"), std::stoi(operacje->Pole("Data")));
        }
        std::multimap<std::string, std::string> linie;  // Parent -> ID
        auto detale = baza->Zapytanie("SELECT Parent, ID FROM API_ZLEC_STALE_DETAL");
        ASSERT_TRUE(detale.ok()) << detale.error();
        for (detale->Pierwszy(); !detale->Eof(); detale->Nastepny()) linie.emplace(detale->Pole("Parent"), detale->Pole("ID"));
        auto zlecenia = baza->Zapytanie("SELECT NRId, Start, Stop, Freq FROM API_ZLEC_STALE");
        ASSERT_TRUE(zlecenia.ok()) << zlecenia.error();
        std::size_t wykonan = 0;
        for (zlecenia->Pierwszy(); !zlecenia->Eof(); zlecenia->Nastepny()) {
            const auto dni = DniWykonania(std::stoi(zlecenia->Pole("Start")), std::stoi(zlecenia->Pole("Stop")),
                                          std::stoi(zlecenia->Pole("Freq")), dane->dzisiaj);
            wykonan += dni.size();
            const auto [od, do_] = linie.equal_range(zlecenia->Pole("NRId"));
            ASSERT_NE(od, do_) << "standing order without lines";
            for (auto l = od; l != do_; ++l) {
                for (int d : dni) potrzebne.emplace_back(l->second, d);
            }
        }
        EXPECT_GT(wykonan, 10u) << "the standing order runs for years before the default today";
        for (const auto& [n, dzien] : potrzebne) {
            ASSERT_TRUE(znane.count(n)) << n;
            const auto& notowania = znane.at(n)->notowania;
            ASSERT_FALSE(notowania.empty()) << n;
            EXPECT_LE(dzien, dane->dzisiaj) << n << " on " << dzien << ": after the default today";
            EXPECT_LE(notowania.front().dzien, dzien) << n << " on " << dzien << ": quoted only from "
                                                      << notowania.front().dzien;
            const auto nastepne = std::lower_bound(notowania.begin(), notowania.end(), dzien,
                                                   [](const auto& q, int d) { return q.dzien < d; });
            ASSERT_NE(nastepne, notowania.end()) << n << " on " << dzien << ": no quotation on or after it";
            EXPECT_LE(nastepne->dzien - dzien, kNajdluzszaPrzerwa) << n << " on " << dzien;
        }
    }
}

TEST(SzablonyPortfeli, DniWykonaniaZleceniaStalego) {
    // 2001-06-01 quarterly, stop 2002-09-01: five executions, the stop day not among them.
    EXPECT_EQ(DniWykonania(37043, 37500, 1, 99999), (std::vector<int>{37043, 37135, 37226, 37316, 37408}));
    // Monthly from 31 January 2001: the last day of February, then the 28th.
    EXPECT_EQ(DniWykonania(36922, 37000, 0, 99999), (std::vector<int>{36922, 36950, 36978}));
}
#endif

TEST(SzablonyPortfeli, SzablonyNieSaSzyfrowane) {
    // The setup program copies them as they are; the tray program's keyless retry opens them.
    for (const auto& s : kSzablony) EXPECT_EQ(test::readFile(s.plik).substr(0, 15), "SQLite format 3") << s.nazwa;
}

}  // namespace
}  // namespace tamrisk
