// What the tray program reads from portfele.db and the one thing it writes, on real files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/portfolio_db.h"
#include "tests/portfolio_db/test_db.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::Kolumna;
using test::Wykonaj;

// Each test gets a new, empty, keyless portfele.db in its own temporary folder. A failed creation
// stops the test in SetUp, before any test body runs.
class CzytaniePortfeli : public ::testing::Test {
protected:
    void SetUp() override {
        auto utworzona = UtworzPlikPortfeli(dir_ / "portfele.db", {});
        ASSERT_TRUE(utworzona.ok()) << utworzona.error();
        // The Baza is moved out of the creation result so that every helper and test body reaches
        // the same open connection through baza_.
        baza_ = std::make_unique<Baza>(std::move(*utworzona));
    }

    // Only NRId, Portfel and Data vary between rows, so a test can show ordering and filtering
    // without other columns getting in the way. The three values are bound as parameters, not
    // pasted into the statement.
    void DodajOperacje(int nrId, const std::string& portfel, const std::string& data) {
        Wykonaj(*baza_,
                "INSERT INTO API_PORTFEL (NRId, Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA) "
                "VALUES (?, ?, 'F', '1001', '1', '1', ?, '0', '0', 'PLN')",
                {nrId, portfel, data});
    }

    // Each operation becomes "day#NRId", e.g. "37053#5", so one comparison checks both the order
    // and which rows came back.
    std::vector<std::string> Daty(const std::vector<typOperacjaPortfela>& operacje) {
        std::vector<std::string> wynik;
        for (const auto& o : operacje) wynik.push_back(o.data + "#" + std::to_string(o.nrId));
        return wynik;
    }

    test::TempDir dir_;
    std::unique_ptr<Baza> baza_;
};

// Days are compared and sorted as text, and equal days are ordered by NRId. Rows 6 and 5 are
// inserted in that order but come back as 5 then 6. Row 7 belongs to portfolio "10" and never
// appears, so the portfolio number must match exactly rather than by prefix.
TEST_F(CzytaniePortfeli, OperacjeWedlugDatyJakoTekstuPotemNumeru) {
    DodajOperacje(1, "1", "40000");
    DodajOperacje(2, "1", "9999");  // four digits: sorts after every five-digit day
    DodajOperacje(3, "1", "37053");
    DodajOperacje(4, "1", "10000");
    DodajOperacje(6, "1", "37053");
    DodajOperacje(5, "1", "37053");
    DodajOperacje(7, "10", "37053");  // another portfolio whose number starts alike
    DodajOperacje(8, "1", "40001");

    // The valuation day is inclusive: "40000#1" is returned. "40001" is left out.
    auto doDnia = OperacjePortfela(*baza_, 1, 40000);
    ASSERT_TRUE(doDnia.ok()) << doDnia.error();
    // "9999" > "40000" as text, so the four-digit day is after the valuation day.
    EXPECT_EQ(Daty(*doDnia),
              (std::vector<std::string>{"10000#4", "37053#3", "37053#5", "37053#6", "40000#1"}));

    // With 99999 as the limit, "9999" is a prefix of "99999" and so compares as smaller as text.
    // It is therefore read, and it comes last because it sorts after every five-digit day.
    auto wszystkie = OperacjePortfela(*baza_, 1, 99999);
    ASSERT_TRUE(wszystkie.ok()) << wszystkie.error();
    EXPECT_EQ(Daty(*wszystkie), (std::vector<std::string>{"10000#4", "37053#3", "37053#5", "37053#6", "40000#1",
                                                          "40001#8", "9999#2"}));
}

// Text columns are read into fixed-point numbers with four decimal places. "1353.3835" becomes
// 13533835, "5000,00" becomes 50000000 and "0,50" becomes 5000, so either a dot or a comma works
// as the separator here. Operacja "1" means not a purchase.
TEST_F(CzytaniePortfeli, OperacjaZPustaWalutaToPLN) {
    Wykonaj(*baza_,
            "INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, DOKL) "
            "VALUES ('1', 'Fundusz', '1001', '1353.3835', '5000,00', '37053', '0,50', '1', '', 'Akcji')");
    auto operacje = OperacjePortfela(*baza_, 1, 37053);
    ASSERT_TRUE(operacje.ok()) << operacje.error();
    ASSERT_EQ(operacje->size(), 1u);
    const auto& o = operacje->front();
    // The raw field keeps the empty text, and only the Waluta() accessor maps it to "PLN".
    EXPECT_EQ(o.waluta, "");
    EXPECT_EQ(o.Waluta(), "PLN");
    EXPECT_EQ(o.Jednostki(), 13533835);
    EXPECT_EQ(o.KwotaOperacji(), 50000000);
    EXPECT_EQ(o.ProwizjaOperacji(), 5000);
    EXPECT_EQ(o.Dzien(), 37053);
    EXPECT_EQ(o.NumerWalora(), 1001);
    EXPECT_FALSE(o.Zakup());
    EXPECT_EQ(o.walor, "Fundusz");
    EXPECT_EQ(o.dokl, "Akcji");
}

// Only R1 equal to the exact text "1" counts. "01", "0" and "" are all left out, so R1 is not read
// as a number. Rows come back in NRId order, giving {1, 5}.
TEST_F(CzytaniePortfeli, PortfeleWPodsumowaniuToTylkoR1RowneJeden) {
    Wykonaj(*baza_, "INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1) VALUES "
                    "(1, 'a', '-1', '1'), (2, 'b', '-1', '0'), (3, 'c', '-1', ''), (4, 'd', '-1', '01'), "
                    "(5, 'e', '7', '1')");
    auto portfele = PortfeleWPodsumowaniu(*baza_);
    ASSERT_TRUE(portfele.ok()) << portfele.error();
    std::vector<std::int64_t> numery;
    for (const auto& p : *portfele) numery.push_back(p.nrId);
    EXPECT_EQ(numery, (std::vector<std::int64_t>{1, 5}));
    // User "-1" means no user, while "7" is a real one.
    EXPECT_FALSE(portfele->front().MaUzytkownika());
    EXPECT_TRUE(portfele->back().MaUzytkownika());
}

// Each case writes R2, R3, R4, R5, R7, R8, R10 and R11 in that order. The cases show how each
// column is read. R3 accepts "01" as 1, but R4 does not. Unparsable R5 and R7 give 0. An empty R8
// gives "%". R10 must be a whole integer: both "abc" and "4.5" give 0.
TEST_F(CzytaniePortfeli, UstawieniaAlertuPortfela) {
    struct Przypadek {
        const char* opis;
        std::vector<std::string> r;  // R2, R3, R4, R5, R7, R8, R10, R11
        bool zwarty, zmiana, lista;
        std::int64_t harmonogram, sekundy;
        std::string jednostka;
        std::int64_t ostatni;
        bool sprzedane;
    };
    const std::vector<Przypadek> przypadki = {
        {"szablon", {"", "1", "1", "0", "10", "", "40970", ""}, false, true, true, 0, 10, "%", 40970, false},
        {"puste", {"", "", "", "", "", "", "", ""}, false, false, false, 0, 0, "%", 0, false},
        {"liczby", {"1", "01", "1", "4", "5", "PLN", "abc", "1"}, true, true, true, 4, 5, "PLN", 0, true},
        {"nie liczby", {"tak", "x", "01", "x", "x", "%", "4.5", "x"}, false, false, false, 0, 0, "%", 0, false},
    };
    // nr is both the inserted NRId and the key read back, so every case gets its own row.
    int nr = 0;
    for (const auto& p : przypadki) {
        ++nr;
        Wykonaj(*baza_,
                "INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R2, R3, R4, R5, R7, R8, R10, R11) "
                "VALUES (?, ?, '-1', '1', ?, ?, ?, ?, ?, ?, ?, ?)",
                {nr, p.opis, p.r[0], p.r[1], p.r[2], p.r[3], p.r[4], p.r[5], p.r[6], p.r[7]});
        auto wiersz = CzytajPortfel(*baza_, nr);
        ASSERT_TRUE(wiersz.ok()) << wiersz.error();
        // An empty optional here would mean the row just inserted was not found.
        ASSERT_TRUE(wiersz->has_value()) << p.opis;
        const typPortfelLst& w = **wiersz;
        SCOPED_TRACE(p.opis);
        EXPECT_EQ(w.nazwa, p.opis);
        EXPECT_TRUE(w.WPodsumowaniu());
        EXPECT_EQ(w.Zwarty(), p.zwarty);
        EXPECT_EQ(w.PokazZmiane(), p.zmiana);
        EXPECT_EQ(w.ListaWalorow(), p.lista);
        EXPECT_EQ(w.Harmonogram(), p.harmonogram);
        EXPECT_EQ(w.Sekundy(), p.sekundy);
        EXPECT_EQ(w.JednostkaProgu(), p.jednostka);
        EXPECT_EQ(w.OstatniAlert(), p.ostatni);
        EXPECT_EQ(w.Sprzedane(), p.sprzedane);
    }
    // An NRId with no row is a successful read with no value, not an error.
    auto brak = CzytajPortfel(*baza_, 99);
    ASSERT_TRUE(brak.ok());
    EXPECT_FALSE(brak->has_value());
}

// The user number is passed as text. An unknown or empty number gives an empty name rather than an
// error.
TEST_F(CzytaniePortfeli, NazwaUzytkownika) {
    Wykonaj(*baza_, "INSERT INTO API_USER (NRId, Nazwa) VALUES (5, 'Jan')");
    EXPECT_EQ(NazwaUzytkownika(*baza_, "5").value(), "Jan");
    EXPECT_EQ(NazwaUzytkownika(*baza_, "6").value(), "");
    EXPECT_EQ(NazwaUzytkownika(*baza_, "").value(), "");
    // A text that would change a pasted statement is only a value here.
    EXPECT_EQ(NazwaUzytkownika(*baza_, "5\" OR \"1\"=\"1").value(), "");
}

// Only portfolio 2 is read, and Start is compared with the day as text. On day 37500, row 2
// ("38000") starts later, row 3 is in portfolio 3, and row 4 ("x") sorts after every digit, so
// only row 1 remains. Wart "200" becomes 2000000 on the four-decimal scale.
TEST_F(CzytaniePortfeli, ZleceniaStaleOdDniaStartu) {
    Wykonaj(*baza_, "INSERT INTO API_ZLEC_STALE (NRId, Nazwa, NrPort, Start, Stop, Freq, PopUp, Jed, Wart) VALUES "
                    "(1, 'a', '2', '37043', '44196', '1', '0', 'PLN', '200'), "
                    "(2, 'b', '2', '38000', '40000', 'x', '0', 'EUR', '150,75'), "
                    "(3, 'c', '3', '37043', '44196', '0', '0', 'PLN', '100'), "
                    "(4, 'd', '2', 'x', '', '3', '0', '', '')");
    auto zlecenia = ZleceniaStalePortfela(*baza_, 2, 37500);
    ASSERT_TRUE(zlecenia.ok()) << zlecenia.error();
    ASSERT_EQ(zlecenia->size(), 1u);
    const auto& z = zlecenia->front();
    EXPECT_EQ(z.nrId, 1);
    EXPECT_EQ(z.DzienStartu(), 37043);
    EXPECT_EQ(z.stop, "44196");
    EXPECT_EQ(z.DzienKonca(), 44196);
    EXPECT_EQ(z.Czestotliwosc(), 1);
    EXPECT_EQ(z.Wartosc(), 2000000);
    EXPECT_EQ(z.jed, "PLN");

    // Start is compared as text: "x" sorts after every day number, so that order is never read.
    auto pozniej = ZleceniaStalePortfela(*baza_, 2, 99999);
    // Rows 1 and 2 are returned even though row 2's Stop, 40000, is before 99999, so Stop plays no
    // part in this selection.
    ASSERT_TRUE(pozniej.ok()) << pozniej.error();
    ASSERT_EQ(pozniej->size(), 2u);
    for (const auto& zl : *pozniej) {
        if (zl.nrId == 2) {
            // Freq "x" gives 0.
            EXPECT_EQ(zl.Czestotliwosc(), 0);
            EXPECT_EQ(zl.Wartosc(), 1500000);  // "150,75" stops at the comma
        }
    }
}

// Unparsable fields fall back to fixed values. Start gives -1 and Stop gives -2, so the two cases
// can be told apart. Frequency and value give 0, including a value that was never set.
TEST_F(CzytaniePortfeli, ZlecenieBezDniaToDomyslneWartosci) {
    typZlecenieStale z;
    z.start = "x";
    z.stop = "";
    z.freq = "";
    EXPECT_EQ(z.DzienStartu(), -1);
    EXPECT_EQ(z.DzienKonca(), -2);
    EXPECT_EQ(z.Czestotliwosc(), 0);
    EXPECT_EQ(z.Wartosc(), 0);
}

// Parent must equal "1" exactly: row 3 ("12") is not read, and rows come back in NRId order A, B,
// D. Udzial accepts a dot ("50.00" gives 500000) but stops at a comma ("33,5" gives 330000). Prow
// accepts "0.5" as 5000, and ID "abc" gives 0.
TEST_F(CzytaniePortfeli, SzczegolyZlecenia) {
    Wykonaj(*baza_, "INSERT INTO API_ZLEC_STALE_DETAL (NRId, Nazwa, Parent, ID, Udzial, Prow) VALUES "
                    "(1, 'A', '1', '1003', '50', '0,00'), (2, 'B', '1', '1004', '50.00', '1'), "
                    "(3, 'C', '12', '1005', '100', '0'), (4, 'D', '1', 'abc', '33,5', '0.5')");
    auto linie = SzczegolyZlecenia(*baza_, 1);
    ASSERT_TRUE(linie.ok()) << linie.error();
    ASSERT_EQ(linie->size(), 3u);
    EXPECT_EQ((*linie)[0].nazwa, "A");
    EXPECT_EQ((*linie)[0].NumerWalora(), 1003);
    EXPECT_EQ((*linie)[0].Udzial(), 500000);
    EXPECT_EQ((*linie)[0].Prowizja(), 0);
    EXPECT_EQ((*linie)[1].Udzial(), 500000);
    EXPECT_EQ((*linie)[1].Prowizja(), 10000);
    EXPECT_EQ((*linie)[2].NumerWalora(), 0);
    EXPECT_EQ((*linie)[2].Udzial(), 330000);
    EXPECT_EQ((*linie)[2].Prowizja(), 5000);
}

// Only R10 of the chosen portfolio changes, and it is stored as text "40970". Row 2 and the other
// columns of row 1 stay as they were.
TEST_F(CzytaniePortfeli, ZapisDniaOstatniegoAlertu) {
    Wykonaj(*baza_, "INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R10) VALUES "
                    "(1, 'a', '-1', '1', '40500'), (2, 'b', '-1', '1', '40500')");
    ASSERT_TRUE(ZapiszOstatniAlert(*baza_, 1, 40970).ok());
    EXPECT_EQ(Kolumna(*baza_, "SELECT typeof(R10) || ':' || R10 AS r FROM API_PORTFEL_LST ORDER BY NRId", "r"),
              (std::vector<std::string>{"text:40970", "text:40500"}));
    EXPECT_EQ(baza_->Wartosc("SELECT Nazwa || R1 FROM API_PORTFEL_LST WHERE NRId = 1").value(), "a1");
    // No such portfolio: nothing changes and nothing fails.
    EXPECT_TRUE(ZapiszOstatniAlert(*baza_, 7, 1).ok());
    // Zmiany reports zero changed rows for the write to portfolio 7.
    EXPECT_EQ(baza_->Zmiany(), 0);
}

// Both readers report a missing column or a missing table through their result. The test only
// checks ok(), and any exception would fail it.
TEST_F(CzytaniePortfeli, StarszyUkladToBladNieWyjatek) {
    // A file from an older main application without a column the reader asks for.
    Wykonaj(*baza_, "DROP TABLE API_PORTFEL");
    Wykonaj(*baza_, "CREATE TABLE API_PORTFEL ([NRId] INTEGER PRIMARY KEY, [Portfel] varchar(50), [Data] varchar(50))");
    Wykonaj(*baza_, "INSERT INTO API_PORTFEL (Portfel, Data) VALUES ('1', '37000')");
    auto operacje = OperacjePortfela(*baza_, 1, 40000);
    EXPECT_FALSE(operacje.ok());

    Wykonaj(*baza_, "DROP TABLE API_ZLEC_STALE");
    EXPECT_FALSE(ZleceniaStalePortfela(*baza_, 1, 40000).ok());
}

// BEGIN IMMEDIATE on the second connection takes the write lock. With a wait time of 0 the first
// connection's write fails at once instead of retrying. The ROLLBACK releases the lock before both
// connections are destroyed.
TEST_F(CzytaniePortfeli, ZapisNaZablokowanymPlikuToBlad) {
    // Another connection holds the write lock; after the wait the write reports failure.
    auto druga = Baza::Otworz(dir_ / "portfele.db", TrybOtwarcia::OdczytZapis, false);
    ASSERT_TRUE(druga.ok()) << druga.error();
    Wykonaj(*druga, "BEGIN IMMEDIATE");
    baza_->UstawCzasOczekiwania(std::chrono::milliseconds(0));
    EXPECT_FALSE(ZapiszOstatniAlert(*baza_, 1, 40970).ok());
    Wykonaj(*druga, "ROLLBACK");
}

}  // namespace
}  // namespace tamrisk
