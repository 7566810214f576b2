// The connection layer against real SQLCipher files: values as text, the query
// table's errors, bound parameters, transactions and waiting for locks.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <span>
#include <vector>
#include <thread>

#include "store/database.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using namespace std::chrono_literals;

// Opens read-write with true as the third argument and throws the error text on failure, so a
// broken open ends the test instead of yielding an unusable Baza. The connection is moved out of
// the Wynik.
Baza NowaBaza(const std::filesystem::path& plik) {
    Wynik<Baza> b = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, true);
    if (!b) throw std::runtime_error(b.error());
    return std::move(b).value();
}

TEST(TabelaZapytania, ValuesComeAsTextAndNullAsEmpty) {
    test::TempDir dir;
    Baza baza = NowaBaza(dir / "a.db");
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE t (a, b, c, d)"));
    // An integer, a real, a NULL and non-ASCII text in one row.
    ASSERT_TRUE(baza.WykonajSQL("INSERT INTO t VALUES (42, 1.5, NULL, 'żółw')"));
    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT a, b, c, d FROM t");
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t->LiczbaWierszy(), 1u);
    // Pole gives every value as text. NULL becomes an empty string, and UTF-8 text comes back
    // unchanged.
    EXPECT_EQ(t->Pole("a"), "42");
    EXPECT_EQ(t->Pole("B"), "1.5");  // letter case ignored
    EXPECT_EQ(t->Pole("c"), "");
    EXPECT_EQ(t->Pole("d"), "żółw");
}

TEST(TabelaZapytania, WalksRowsAndReportsErrorsInTheSystemsWords) {
    test::TempDir dir;
    Baza baza = NowaBaza(dir / "a.db");
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE t (n)"));
    ASSERT_TRUE(baza.WykonajSQL("INSERT INTO t VALUES (1), (2), (3)"));
    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT n FROM t ORDER BY n");
    ASSERT_TRUE(t);

    std::string odczytane;
    // The cursor walk is Pierwszy, then Nastepny until Eof. ORDER BY makes the joined text exactly
    // "123".
    for (t->Pierwszy(); !t->Eof(); t->Nastepny()) odczytane += t->Pole("N");
    EXPECT_EQ(odczytane, "123");

    // Past the end.
    EXPECT_TRUE(t->Eof());
    t->Nastepny();  // stays at the end
    EXPECT_TRUE(t->Eof());
    // Past the end, Pole throws BladZapytania with this text. PoleWynik reports the same text as
    // an error value instead of throwing.
    try {
        (void)t->Pole("n");
        FAIL() << "no error past the end";
    } catch (const BladZapytania& e) {
        EXPECT_STREQ(e.what(), "Table is at End of File");
    }
    EXPECT_EQ(t->PoleWynik("n").error(), "Table is at End of File");

    // A column not in the result.
    t->Pierwszy();
    // After Pierwszy rewinds the cursor, a missing column is the only fault, and its message ends
    // with the column's name.
    try {
        (void)t->Pole("X");
        FAIL() << "no error for a missing column";
    } catch (const BladZapytania& e) {
        EXPECT_STREQ(e.what(), "Field not found in dataset: X");
    }
    // MaKolumne answers without throwing.
    EXPECT_TRUE(t->MaKolumne("n"));
    EXPECT_FALSE(t->MaKolumne("X"));

    // An empty result is at its end at once.
    Wynik<TabelaZapytania> pusta = baza.Zapytanie("SELECT n FROM t WHERE n > 10");
    // A result with no rows is at its end as soon as it is returned.
    ASSERT_TRUE(pusta);
    EXPECT_TRUE(pusta->Eof());
    EXPECT_EQ(pusta->PoleWynik("n").error(), "Table is at End of File");
}

TEST(Baza, BoundValuesAreStoredVerbatim) {
    test::TempDir dir;
    Baza baza = NowaBaza(dir / "a.db");
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE t (s, n, d, z)"));
    // A string holding a quote, a semicolon and a comment marker. Bound as a parameter, it is
    // stored as data and never run as SQL.
    const std::string wrogi = "x\"); DROP TABLE t; --'";
    // The initializer list mixes a string, an int, a double and nullptr in one call.
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO t VALUES (?, ?, ?, ?)", {wrogi, 7, 2.25, nullptr}));
    // Zmiany counts the rows changed by the last statement. OstatnieId is the new row's id, 1 in a
    // fresh table.
    EXPECT_EQ(baza.Zmiany(), 1);
    EXPECT_EQ(baza.OstatnieId(), 1);
    Wynik<std::string> s = baza.Wartosc("SELECT s FROM t WHERE n = ?", {7});
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, wrogi);
    // typeof shows nullptr bound as NULL and 2.25 bound as a real, not as text.
    EXPECT_EQ(*baza.Wartosc("SELECT typeof(z) || typeof(d) FROM t"), "nullreal");

    // A list built at run time.
    std::vector<ParametrSQL> lista;
    // Four strings, "v0" to "v3", fill one row's four columns.
    for (int i = 0; i < 4; ++i) lista.emplace_back("v" + std::to_string(i));
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO t VALUES (?, ?, ?, ?)", lista));
    // first(1) binds only "v0" to the single placeholder. The row found has "v3" in its last
    // column.
    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT s, n, d, z FROM t WHERE s = ?", std::span(lista).first(1));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->LiczbaWierszy(), 1u);
    EXPECT_EQ(t->Pole("z"), "v3");
}

TEST(Baza, SingleValueQueryAndFailures) {
    test::TempDir dir;
    Baza baza = NowaBaza(dir / "a.db");
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE t (n)"));

    // A query with no rows succeeds with an empty string rather than an error.
    Wynik<std::string> brak = baza.Wartosc("SELECT n FROM t");
    ASSERT_TRUE(brak);
    EXPECT_EQ(*brak, "");

    // An SQL error comes back with the library's own wording.
    Wynik<std::string> zla = baza.Wartosc("SELECT n FROM nie_ma");
    ASSERT_FALSE(zla);
    EXPECT_NE(zla.error().find("no such table"), std::string::npos) << zla.error();

    // WykonajSQL returns failure, and the message stays readable through OstatniBlad afterwards.
    EXPECT_FALSE(baza.WykonajSQL("INSERT INTO nie_ma VALUES (1)"));
    EXPECT_NE(baza.OstatniBlad().find("no such table"), std::string::npos) << baza.OstatniBlad();
}

TEST(Baza, ReadOnlyConnectionNeitherCreatesNorWrites) {
    test::TempDir dir;
    // Opening a missing file read-only fails, and no file is left behind even with true as the
    // third argument.
    EXPECT_FALSE(Baza::Otworz(dir / "brak.db", TrybOtwarcia::TylkoOdczyt, true));
    EXPECT_FALSE(std::filesystem::exists(dir / "brak.db"));
    {
        // The writing connection closes at the end of this block, before the read-only one opens
        // the file.
        Baza zapis = NowaBaza(dir / "a.db");
        ASSERT_TRUE(zapis.WykonajSQL("CREATE TABLE t (n)"));
    }
    Wynik<Baza> odczyt = Baza::Otworz(dir / "a.db", TrybOtwarcia::TylkoOdczyt, false);
    ASSERT_TRUE(odczyt);
    // A read-only connection rejects writes with the library's "readonly" text.
    EXPECT_FALSE(odczyt->WykonajSQL("INSERT INTO t VALUES (1)"));
    EXPECT_NE(odczyt->OstatniBlad().find("readonly"), std::string::npos) << odczyt->OstatniBlad();
}

TEST(Transakcja, RollsBackUnlessCommitted) {
    test::TempDir dir;
    Baza baza = NowaBaza(dir / "a.db");
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE t (n)"));
    {
        // The transaction ends at the close of this block without Zatwierdz, so the insert is
        // rolled back and the count stays 0.
        Wynik<Transakcja> tr = Transakcja::Rozpocznij(baza);
        ASSERT_TRUE(tr);
        ASSERT_TRUE(baza.Wykonaj("INSERT INTO t VALUES (1)"));
    }
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM t"), "0");
    {
        // An immediate transaction that is committed keeps its insert, so the count becomes 1.
        Wynik<Transakcja> tr = Transakcja::Rozpocznij(baza, Transakcja::Rodzaj::Natychmiastowa);
        ASSERT_TRUE(tr);
        ASSERT_TRUE(baza.Wykonaj("INSERT INTO t VALUES (2)"));
        ASSERT_TRUE(tr->Zatwierdz());
    }
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM t"), "1");
}

// Another connection holds a write transaction for a short while; a statement
// of the first waits for it with the busy time-out and fails without one.
class CzekanieNaBlokade : public ::testing::Test {
protected:
    // The table is created through a connection that closes when SetUp returns.
    void SetUp() override {
        Baza b = NowaBaza(plik_);
        ASSERT_TRUE(b.WykonajSQL("CREATE TABLE t (n)"));
    }

    // Starts a thread that takes the write lock, signals, holds it ~300 ms, commits.
    std::future<bool> TrzymajBlokade(std::promise<void>& zajete) {
        // The second connection runs in its own thread. The promise is set on both the failure and
        // the success path, so the waiting test never hangs. The lock is held 300 ms before
        // Zatwierdz, and false reports a failed start or commit.
        return std::async(std::launch::async, [this, &zajete] {
            Baza druga = NowaBaza(plik_);
            Wynik<Transakcja> tr = Transakcja::Rozpocznij(druga, Transakcja::Rodzaj::Natychmiastowa);
            if (!tr || !druga.Wykonaj("INSERT INTO t VALUES (1)")) {
                zajete.set_value();
                return false;
            }
            zajete.set_value();
            std::this_thread::sleep_for(300ms);
            return tr->Zatwierdz().ok();
        });
    }

    // dir_ is declared before plik_ because plik_'s initializer reads dir_, and members initialize
    // in declaration order.
    test::TempDir dir_;
    std::filesystem::path plik_ = dir_ / "a.db";
};

TEST_F(CzekanieNaBlokade, StatementWaitsForTheOtherConnectionsTransaction) {
    Baza pierwsza = NowaBaza(plik_);
    // A 5000 ms busy time-out is far longer than the other thread's 300 ms hold.
    pierwsza.UstawCzasOczekiwania(5000ms);
    std::promise<void> zajete;
    std::future<bool> watek = TrzymajBlokade(zajete);
    // The insert starts only once the other thread holds the lock or has given up.
    zajete.get_future().wait();

    WynikOperacji w = pierwsza.Wykonaj("INSERT INTO t VALUES (2)");
    EXPECT_TRUE(w) << w.error();
    EXPECT_TRUE(watek.get());
    // One row from each connection gives 2.
    EXPECT_EQ(*pierwsza.Wartosc("SELECT count(*) FROM t"), "2");
}

// No busy time-out is set here, so the insert fails at once with the library's "locked" text,
// while the other thread still commits.
TEST_F(CzekanieNaBlokade, WithoutTheTimeOutTheStatementFailsAtOnce) {
    Baza pierwsza = NowaBaza(plik_);
    std::promise<void> zajete;
    std::future<bool> watek = TrzymajBlokade(zajete);
    zajete.get_future().wait();

    WynikOperacji w = pierwsza.Wykonaj("INSERT INTO t VALUES (2)");
    EXPECT_FALSE(w);
    EXPECT_NE(w.error().find("locked"), std::string::npos) << w.error();
    EXPECT_TRUE(watek.get());
}

}  // namespace
}  // namespace tamrisk
