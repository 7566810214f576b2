// The valuation over real files: settings.db and portfele.db (encrypted, as installed)
// and a group's data.db in a temporary data root, through the command-line valuation.

#include <gtest/gtest.h>

#include <sstream>

#include "common/day.h"
#include "store/database.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "store/settings_db.h"
#include "tests/portfolio/pomoc.h"
#include "tests/support/temp_dir.h"
#include "tools/portfel/portfel_cli.h"

namespace tamrisk {
namespace {

using test::PlikDanych;
using test::Slot;
using test::TempDir;
using test::writeFile;

// The same password keys both settings.db and portfele.db.
constexpr std::string_view kHaslo = "haslo testowe";

class PortfelNaPlikach : public ::testing::Test {
protected:
    // Today is set far past every stored quotation, so each valuation has to fall back to the last
    // data day.
    void SetUp() override {
        // Appending an empty component leaves the data root with a trailing separator.
        srodowisko.katalogDanych = katalog.path() / "";
        srodowisko.plikPortfeli = katalog / "user/Settings/portfele.db";
        srodowisko.hasloBazy = std::string(kHaslo);
        srodowisko.dzisiaj = DzienZDaty(2026, 12, 15);

        std::filesystem::create_directories(katalog / "Settings");
        // The key is set right after opening and before the tables are created, so the file is
        // written encrypted.
        auto ustawienia = Baza::Otworz(SciezkaBazyUstawien(srodowisko.katalogDanych), TrybOtwarcia::OdczytZapis, true);
        ASSERT_TRUE(ustawienia) << ustawienia.error();
        ASSERT_TRUE(ustawienia->UstawKlucz(KluczBazy(kHaslo)));
        UtworzTabeleUslugi(*ustawienia);
        // Inserts one Indeks row. PLK is the number as text, G7 is empty and R9 is fixed, while R8
        // uses a decimal comma and R10 holds the last quotation date.
        const auto indeks = [&](int lp, const char* r1, const char* grp, const char* r6, const char* r8, const char* r10) {
            auto w = ustawienia->Wykonaj(
                "INSERT INTO Indeks (Lp, R1, GRP, PLK, G7, R6, R8, R9, R10) VALUES (?, ?, ?, ?, '', ?, ?, '2015-01-02', ?)",
                {lp, r1, grp, std::to_string(lp), r6, r8, r10});
            ASSERT_TRUE(w) << w.error();
        };
        indeks(101, "Fundusz Akcji", "FIO", "PLN", "1,25", "2019-12-30");
        indeks(102, "Fundusz Euro", "FIO", "EUR", "-0,5", "2019-12-27");
        // The row named EUR in group WAL supplies the rate series used for the EUR fund.
        indeks(50000008, "EUR", "WAL", "PLN", "0", "2019-12-30");

        // Stored values are prices times 10000: 120000 is 12, 125000 is 12.5 on d + 3, and 42500
        // is a rate of 4.25. Fund 102 has nothing after d.
        const int d = DzienZDaty(2019, 12, 27);
        writeFile(katalog / "Data/FIO/data.db",
                  PlikDanych({Slot(101, {{DzienZDaty(2015, 1, 2), 100000}, {d, 120000}, {d + 3, 125000}}),
                              Slot(102, {{DzienZDaty(2015, 1, 2), 200000}, {d, 210000}})}));
        writeFile(katalog / "Data/WAL/data.db",
                  PlikDanych({Slot(50000008, {{DzienZDaty(2015, 1, 2), 40000}, {d, 42500}, {d + 3, 43000}})}));

        std::filesystem::create_directories(srodowisko.plikPortfeli.parent_path());
        auto portfele = UtworzPlikPortfeli(srodowisko.plikPortfeli, KluczBazy(kHaslo));
        ASSERT_TRUE(portfele) << portfele.error();
        const auto sql = [&](std::string_view s, ParametrySQL p = {}) {
            auto w = portfele->Wykonaj(s, p);
            ASSERT_TRUE(w) << w.error();
        };
        // Portfolio 1 belongs to user 3 and is shown as "[Jan] Emerytura"; User '-1' gives no
        // prefix. Portfolio 3 has R1 '0' and is left out.
        sql("INSERT INTO API_USER (NRId, Nazwa) VALUES (3, 'Jan')");
        sql("INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1) VALUES (1, 'Emerytura', '3', '1')");
        sql("INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1) VALUES (2, 'Zlecenie stałe', '-1', '1')");
        sql("INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1) VALUES (3, 'Wyłączony', '-1', '0')");
        const int kupno = DzienZDaty(2015, 1, 2);
        // A purchase (Operacja '0') of 100 units for 1000, which is 10 a unit, at the first
        // quotation day.
        sql("INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, DOKL) "
            "VALUES ('1', 'Fundusz Akcji', '101', '100', '1000', ?, '0', '0', 'zł', 'Akcji')",
            {std::to_string(kupno)});
        sql("INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, DOKL) "
            "VALUES ('1', 'Fundusz Euro', '102', '10', '200,00', ?, '0', '0', 'EUR', '')",
            {std::to_string(kupno)});
        // Standing order 5 runs on portfolio 2 with Wart 100 PLN. Its single detail line puts a
        // 100 share into fund 101.
        sql("INSERT INTO API_ZLEC_STALE (NRId, Nazwa, NrPort, Start, Stop, Freq, PopUp, Jed, Wart) "
            "VALUES (5, 'Co rok', '2', ?, '43830', '3', '0', 'PLN', '100')",
            {std::to_string(kupno)});
        sql("INSERT INTO API_ZLEC_STALE_DETAL (Nazwa, Parent, ID, Udzial, Prow) VALUES ('Fundusz Akcji', '5', '101', '100', '0,00')");
    }

    // A parse failure is reported and returns -1 without running. The streams are cleared so each
    // run's output stands alone.
    int Uruchom(std::vector<std::string> argumenty) {
        std::string blad;
        const auto opcje = CzytajOpcje(argumenty, blad);
        EXPECT_TRUE(opcje) << blad;
        if (!opcje) return -1;
        wyjscie.str("");
        bledy.str("");
        return WycenPortfele(*opcje, srodowisko, wyjscie, bledy);
    }

    TempDir katalog;
    SrodowiskoPortfela srodowisko;
    std::ostringstream wyjscie;
    std::ostringstream bledy;
};

TEST_F(PortfelNaPlikach, JsonWszystkichPortfeliZR1) {
    ASSERT_EQ(Uruchom({"--json"}), 0) << bledy.str();
    const std::string json = wyjscie.str();
    // Portfolio 1 on 2019-12-27 (the EUR fund's last date), previous quotation day 2015-01-02:
    // 100 x 12 + 10 x 21 x 4.25 = 1200 + 892.5.
    EXPECT_NE(json.find("\"nrId\":1,\"nazwa\":\"[Jan] Emerytura\",\"dzienDanych\":\"2019-12-27\","
                        "\"dzienPoprzedni\":\"2019-12-26\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"wartosc\":2092.5000"), std::string::npos) << json;
    // Fundusz Euro bought for 200 EUR at 4.0: 800 PLN.
    EXPECT_NE(json.find("\"numer\":102,\"nazwa\":\"Fundusz Euro\",\"ostatniaData\":\"2019-12-27\",\"jednostki\":10.0000,"
                        "\"cena\":89.2500,\"wartosc\":892.5000,\"zysk\":92.5000"),
              std::string::npos)
        << json;
    // Portfolio 2: yearly executions of 100 PLN from 2015-01-02. The first buys at 10; the
    // fund has no quotation on the later 2 Januaries, so each moves on to 2019-12-27 (12).
    EXPECT_NE(json.find("\"nrId\":2,\"nazwa\":\"Zlecenie stałe\",\"dzienDanych\":\"2019-12-30\""), std::string::npos)
        << json;
    // 100 / 10 = 10 units, then four executions at 12 give 8.3333 each, 43.3332 in all; 43.3332 x
    // 12.5 = 541.665, less 500 invested, is 41.665.
    EXPECT_NE(json.find("\"jednostki\":43.3332,\"cena\":12.5000,\"wartosc\":541.6650,\"zysk\":41.6650"),
              std::string::npos)
        << json;
    // R1 '0' keeps portfolio 3 out of the output.
    EXPECT_EQ(json.find("\"nrId\":3"), std::string::npos);
}

TEST_F(PortfelNaPlikach, TekstWybranegoPortfela) {
    ASSERT_EQ(Uruchom({"2"}), 0) << bledy.str();
    const std::string tekst = wyjscie.str();
    EXPECT_NE(tekst.find("Portfel 2: Zlecenie stałe"), std::string::npos) << tekst;
    // The text form rounds to two decimals with a comma: 541.665 becomes "541,67".
    EXPECT_NE(tekst.find("Wartość: 541,67 PLN"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("posiadany"), std::string::npos) << tekst;
    EXPECT_EQ(tekst.find("Portfel 1:"), std::string::npos) << tekst;
}

TEST_F(PortfelNaPlikach, DzienZOpcjiZastepujeDzisiaj) {
    ASSERT_EQ(Uruchom({"--json", "--day", "2016-06-01", "2"}), 0) << bledy.str();
    // Two executions by then: 2015-01-02 at 10 and 2016-01-02, which moves on to the next
    // quotation (12, in 2019); m is "today" = 2016-06-01.
    EXPECT_NE(wyjscie.str().find("\"dzienDanych\":\"2016-06-01\""), std::string::npos) << wyjscie.str();
    // 10 + 100 / 12 = 18.3333. The last quotation up to 2016-06-01 is still the one of 2015-01-02,
    // so the price is 10.
    EXPECT_NE(wyjscie.str().find("\"jednostki\":18.3333,\"cena\":10.0000"), std::string::npos) << wyjscie.str();
}

TEST_F(PortfelNaPlikach, BrakBazyToBladBezTworzeniaPliku) {
    // With settings.db gone the run returns 1, and the file must not be recreated as a side
    // effect.
    std::filesystem::remove(SciezkaBazyUstawien(srodowisko.katalogDanych));
    EXPECT_EQ(Uruchom({}), 1);
    EXPECT_FALSE(std::filesystem::exists(SciezkaBazyUstawien(srodowisko.katalogDanych)));
    srodowisko.plikPortfeli = katalog / "nie ma/portfele.db";
    // Passes a portfolio file in a directory that does not exist, and again expects 1.
    EXPECT_EQ(Uruchom({"--portfele", (katalog / "nie ma/portfele.db").string()}), 1);
}

// Rejected lists: an impossible date, a date in the wrong order, --day without a value, an unknown
// option and a portfolio number with trailing text. Several portfolio numbers after the options
// are accepted.
TEST(PortfelOpcjePortfela, BledneArgumenty) {
    const struct {
        std::vector<std::string> argumenty;
        bool poprawne;
    } przypadki[] = {
        {{}, true},
        {{"--day", "2019-02-28", "--json", "1", "7"}, true},
        {{"--day", "2019-02-30"}, false},
        {{"--day", "19-02-2019"}, false},
        {{"--day"}, false},
        {{"--bogus"}, false},
        {{"1x"}, false},
    };
    for (const auto& p : przypadki) {
        std::string blad;
        // Only acceptance is checked, not the message left in blad.
        EXPECT_EQ(CzytajOpcje(p.argumenty, blad).has_value(), p.poprawne) << testing::PrintToString(p.argumenty);
    }
}

}  // namespace
}  // namespace tamrisk
