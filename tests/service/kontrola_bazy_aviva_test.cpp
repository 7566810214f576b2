// The start-up check of settings.db (healthy, damaged, unreadable, with and without
// a safety copy) and the header edits of the "Aviva" store, on real files.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "service/aviva.h"
#include "service/kontrola_bazy.h"
#include "store/data_db_format.h"
#include "store/data_db_header.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Fixture: a data folder in a temp dir, with settings.db under Settings and its safety copy of the
// same name under Backup.
class UslugaKontrolaBazy : public ::testing::Test {
protected:
    TempDir katalog;
    // The empty last component leaves a trailing separator on the data folder path.
    fs::path dane = katalog.path() / "root" / "";
    fs::path plik = dane / "Settings" / "settings.db";
    fs::path kopia = dane / "Backup" / "settings.db";
    std::vector<std::string> log;

    UstawieniaKontroli Ustawienia() {
        UstawieniaKontroli u;
        u.katalogDanych = dane;
        u.haslo = "test-pass-phrase";
        // The database is left unencrypted.
        u.szyfruj = false;
        // The fixed clock is what names the set-aside file Err_2026-12-15_063000.db.
        u.zegar = [] { return CzasLokalny{2026, 12, 15, 6, 30, 0, 0}; };
        u.log = [this](std::string_view l) { log.emplace_back(l); };
        return u;
    }

    // A plain settings.db with one table of `wiersze` rows (several pages).
    void UtworzBaze(const fs::path& gdzie, int wiersze, const std::string& znak) {
        fs::create_directories(gdzie.parent_path());
        auto b = OtworzUstawieniaSilnika(gdzie, "test-pass-phrase", false);
        ASSERT_TRUE(b) << b.error();
        ASSERT_TRUE(b->Wykonaj("CREATE TABLE T (a TEXT)"));
        auto tr = Transakcja::Rozpocznij(*b);
        // Each row is the marker, its index and 200 'x', so 500 rows span many pages. All rows go
        // in within one transaction.
        for (int i = 0; i < wiersze; ++i) ASSERT_TRUE(b->Wykonaj("INSERT INTO T VALUES (?)", {znak + std::to_string(i) + std::string(200, 'x')}));
        ASSERT_TRUE(tr->Zatwierdz());
    }

    // Returns the first character of the first row, which tells which database a file came from. A
    // failure comes back in angle brackets, so it never equals a marker.
    static std::string Znak(const fs::path& gdzie) {
        auto b = OtworzUstawieniaSilnika(gdzie, "test-pass-phrase", false);
        if (!b) return "<" + b.error() + ">";
        auto w = b->Wartosc("SELECT substr(a,1,1) FROM T LIMIT 1");
        return w ? *w : "<" + w.error() + ">";
    }

    // Lists files in Backup whose names begin with "Err_". directory_iterator throws if Backup
    // does not exist.
    std::vector<fs::path> Odlozone() {
        std::vector<fs::path> w;
        for (const auto& e : fs::directory_iterator(dane / "Backup")) {
            if (e.path().filename().string().rfind("Err_", 0) == 0) w.push_back(e.path());
        }
        return w;
    }
};

TEST_F(UslugaKontrolaBazy, HealthyDatabaseRefreshesTheCopy) {
    UtworzBaze(plik, 500, "N");
    // A stale copy that a healthy check must overwrite.
    writeFile(kopia, "stara kopia");
    auto w = OtworzZKontrola(Ustawienia());
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->stan, StanKontroli::Zdrowa);
    EXPECT_EQ(Znak(kopia), "N");
    // The copy is the file itself, byte for byte.
    EXPECT_EQ(readFile(kopia), readFile(plik));
    EXPECT_TRUE(Odlozone().empty());
}

TEST_F(UslugaKontrolaBazy, ReadOnlyFileIsMadeWritable) {
    UtworzBaze(plik, 10, "N");
    // Clears every write bit before the check runs.
    fs::permissions(plik, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    auto w = OtworzZKontrola(Ustawienia());
    ASSERT_TRUE(w) << w.error();
    EXPECT_NE(fs::status(plik).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Garbage over pages past the first: the schema still reads, the check does not say "ok".
void UszkodzStrony(const fs::path& p) {
    std::string bajty = readFile(p);
    // The file must have more than six 4096-byte pages, so the damage lands inside it.
    ASSERT_GT(bajty.size(), 4096u * 6);
    // Overwrites offsets 8192 to 20479 (pages three to five) with the low byte of i × 7. The first
    // two pages stay intact.
    for (std::size_t i = 4096 * 2; i < 4096 * 5; ++i) bajty[i] = static_cast<char>(i * 7);
    writeFile(p, bajty);
}

TEST_F(UslugaKontrolaBazy, DamagedDatabaseIsReplacedByTheCopyAndKeptAside) {
    UtworzBaze(kopia, 500, "K");
    // Copy rows start with "K" and live rows with "N", so Znak shows which one survives.
    UtworzBaze(plik, 500, "N");
    UszkodzStrony(plik);
    const std::string uszkodzona = readFile(plik);
    // A journal beside the damaged file, which the restore must not leave behind.
    writeFile(plik.string() + "-journal", "hot journal of the damaged file");

    auto w = OtworzZKontrola(Ustawienia());
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->stan, StanKontroli::Odtworzona);
    // Closes the returned handle before Znak opens the file again.
    w->baza.Zamknij();
    EXPECT_EQ(Znak(plik), "K");
    const auto odlozone = Odlozone();
    ASSERT_EQ(odlozone.size(), 1u);
    EXPECT_EQ(odlozone[0].filename(), "Err_2026-12-15_063000.db");
    EXPECT_EQ(readFile(odlozone[0]), uszkodzona);
    // No journal of the damaged file is left to be played into the restored one.
    EXPECT_FALSE(fs::exists(plik.string() + "-journal"));
    // The good copy is still the good copy.
    EXPECT_EQ(Znak(kopia), "K");
}

TEST_F(UslugaKontrolaBazy, UnreadableFileWithoutCopyStartsANewDatabase) {
    // 20000 'Z' bytes, not a database at all.
    const std::string smieci(20000, 'Z');
    writeFile(plik, smieci);
    auto w = OtworzZKontrola(Ustawienia());
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->stan, StanKontroli::Nowa);
    EXPECT_TRUE(w->baza.Wykonaj("CREATE TABLE X (a)"));
    const auto odlozone = Odlozone();
    ASSERT_EQ(odlozone.size(), 1u);
    // The garbage file is set aside byte for byte.
    EXPECT_EQ(readFile(odlozone[0]), smieci);
    // No copy is made from a file whose check did not say "ok".
    EXPECT_FALSE(fs::exists(kopia));
}

TEST_F(UslugaKontrolaBazy, UnreadableFileAndUnreadableCopyStillEndWithADatabase) {
    writeFile(plik, std::string(20000, 'Z'));
    writeFile(kopia, std::string(20000, 'Y'));
    auto w = OtworzZKontrola(Ustawienia());
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->stan, StanKontroli::Nowa);
    // An unreadable copy is neither replaced nor removed.
    EXPECT_EQ(readFile(kopia), std::string(20000, 'Y'));
}

// Busy or unopenable is not damaged: the file stays where it is and the start-up ends.
TEST_F(UslugaKontrolaBazy, BusyOrUnopenableFileIsLeftInPlace) {
    UtworzBaze(plik, 50, "N");
    const std::string przed = readFile(plik);
    {
        // Another program holds the database under an exclusive lock.
        auto inna = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, false);
        ASSERT_TRUE(inna) << inna.error();
        ASSERT_TRUE(inna->Wykonaj("BEGIN EXCLUSIVE"));
        auto u = Ustawienia();
        // One attempt with a 10 ms pause keeps the failing wait short.
        u.probyOtwarcia = 1;
        u.przerwaMiedzyProbami = std::chrono::milliseconds(10);
        auto w = OtworzZKontrola(u);
        ASSERT_FALSE(w);
        EXPECT_NE(w.error().find("zostawiona na miejscu"), std::string::npos) << w.error();
        EXPECT_EQ(readFile(plik), przed);
        // Releases the lock so Znak can read the file afterwards.
        ASSERT_TRUE(inna->Wykonaj("ROLLBACK"));
    }
    EXPECT_EQ(Znak(plik), "N");
    // Short-circuits so that Odlozone, which needs Backup, runs only when that folder exists.
    EXPECT_FALSE(fs::exists(dane / "Backup") && !Odlozone().empty());

    // A folder where the file should be cannot be opened at all.
    fs::remove(plik);
    // Makes settings.db a folder that holds a child x.
    fs::create_directories(plik / "x");
    auto u = Ustawienia();
    u.przerwaMiedzyProbami = std::chrono::milliseconds(10);
    auto w = OtworzZKontrola(u);
    ASSERT_FALSE(w);
    // The folder and its child stay untouched.
    EXPECT_TRUE(fs::is_directory(plik / "x"));
    EXPECT_FALSE(fs::exists(dane / "Backup") && !Odlozone().empty());
}

TEST_F(UslugaKontrolaBazy, SecondDamageTheSameSecondGetsItsOwnName) {
    fs::create_directories(dane / "Backup");
    EXPECT_EQ(NazwaUszkodzonej(dane / "Backup", {2026, 1, 2, 3, 4, 5, 0}).filename(), "Err_2026-01-02_030405.db");
    writeFile(dane / "Backup" / "Err_2026-01-02_030405.db", "x");
    // When the date-and-time name is already taken, "_2" goes before the extension.
    EXPECT_EQ(NazwaUszkodzonej(dane / "Backup", {2026, 1, 2, 3, 4, 5, 0}).filename(), "Err_2026-01-02_030405_2.db");
}

// --- the "Aviva" store ---------------------------------------------------------------

class UslugaMagazynAviva : public ::testing::Test {
protected:
    TempDir katalog;
    fs::path plik = katalog.path() / "Data" / "Aviva" / "data.db";

    // Writes a header image with the given (Nr, last day) pairs in slots 0 onward. Each gets first
    // day 42000 and last value 123456. The image is zero-padded to RozmiarPliku for that many
    // slots, or to dlugosc when it is nonzero.
    void Utworz(std::vector<std::pair<std::int32_t, std::uint16_t>> wpisy, std::size_t dlugosc = 0) {
        typDataDbHeader n;
        for (std::size_t i = 0; i < wpisy.size(); ++i) {
            n.wpisy[i].Nr = wpisy[i].first;
            n.wpisy[i].PierwszyDzien = 42000;
            n.wpisy[i].OstatniDzien = wpisy[i].second;
            n.wpisy[i].OstatniaWartosc = 123456;
        }
        std::string bajty = NaglowekNaBajty(n);
        // RozmiarPliku counts every listed pair, free ones (Nr 0) included.
        bajty.resize(dlugosc ? dlugosc : RozmiarPliku(wpisy.size()), '\0');
        writeFile(plik, bajty);
    }

    // On a failed read, records the failure and returns an empty header so the test can go on.
    typDataDbHeader Czytaj() {
        auto n = CzytajNaglowekPliku(plik);
        EXPECT_TRUE(n) << n.error();
        return n ? *n : typDataDbHeader{};
    }
};

TEST_F(UslugaMagazynAviva, RollBackMovesEveryUsedLastDay) {
    // Slot 2 is free. Slot 3 comes after it and is still processed.
    Utworz({{40000005, 43000}, {7, 43010}, {0, 0}, {9, 5}});
    const std::string przed = readFile(plik);
    auto w = CofnijDniMagazynu(plik, 1);
    ASSERT_TRUE(w) << w.error();
    EXPECT_TRUE(w->plikIstnieje);
    EXPECT_EQ(w->zmienioneWpisy, 3u);  // the record after the free slot too
    const auto n = Czytaj();
    EXPECT_EQ(n.wpisy[0].OstatniDzien, 42999);
    EXPECT_EQ(n.wpisy[1].OstatniDzien, 43009);
    EXPECT_EQ(n.wpisy[2].OstatniDzien, 0);
    // 5 − 1 = 4.
    EXPECT_EQ(n.wpisy[3].OstatniDzien, 4);
    // Only the day fields changed.
    const std::string po = readFile(plik);
    ASSERT_EQ(po.size(), przed.size());
    std::size_t rozne = 0;
    for (std::size_t i = 0; i < po.size(); ++i) rozne += po[i] != przed[i];
    // Three two-byte day fields can differ in at most 6 bytes.
    EXPECT_LE(rozne, 6u);
}

TEST_F(UslugaMagazynAviva, RollBackStaysInsideTheDayField) {
    Utworz({{1, 10}, {2, 65000}});
    ASSERT_TRUE(CofnijDniMagazynu(plik, 40));
    // 10 − 40 is clamped to 0 instead of wrapping to 65506.
    EXPECT_EQ(Czytaj().wpisy[0].OstatniDzien, 0);  // not 65506
    // A negative count moves days forward: 65000 + 1000 clamps to 65535.
    ASSERT_TRUE(CofnijDniMagazynu(plik, -1000));
    EXPECT_EQ(Czytaj().wpisy[1].OstatniDzien, 65535);
}

TEST_F(UslugaMagazynAviva, DeleteMarksTheInstrumentOnly) {
    Utworz({{40000005, 43000}, {7, 43010}, {40000005, 43000}});
    // Both slots holding 40000005 get Nr 1, and 7 is left as it is.
    auto w = KasujInstrumentMagazynu(plik, 40000005);
    ASSERT_TRUE(w) << w.error();
    EXPECT_EQ(w->zmienioneWpisy, 2u);
    const auto n = Czytaj();
    EXPECT_EQ(n.wpisy[0].Nr, 1);
    EXPECT_EQ(n.wpisy[1].Nr, 7);
    EXPECT_EQ(n.wpisy[2].Nr, 1);
}

TEST_F(UslugaMagazynAviva, FreeSlotsAreNeverTurnedIntoUsedOnes) {
    Utworz({{7, 43010}});
    const std::string przed = readFile(plik);
    // Every free slot has Nr 0, and the low 32 bits of 2^40 are zero too. No slot may change for
    // any of these ids.
    for (std::int64_t id : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 40}) {
        auto w = KasujInstrumentMagazynu(plik, id);
        ASSERT_TRUE(w) << id;
        EXPECT_EQ(w->zmienioneWpisy, 0u) << id;
    }
    EXPECT_EQ(readFile(plik), przed);
}

TEST_F(UslugaMagazynAviva, MissingAndShortFiles) {
    // A missing file is a success, with plikIstnieje false.
    auto brak = CofnijDniMagazynu(plik, 1);
    ASSERT_TRUE(brak);
    EXPECT_FALSE(brak->plikIstnieje);
    EXPECT_FALSE(KasujInstrumentMagazynu(plik, 5)->plikIstnieje);

    // Every length is below the header size.
    for (std::size_t dlugosc : {std::size_t{1}, std::size_t{100}, kRozmiarNaglowka - 1}) {
        writeFile(plik, std::string(dlugosc, '\x05'));
        EXPECT_FALSE(CofnijDniMagazynu(plik, 1)) << dlugosc;
        // 0x05050505 is the Nr that four 0x05 bytes would read as.
        EXPECT_FALSE(KasujInstrumentMagazynu(plik, 0x05050505)) << dlugosc;
        // A refused file is left byte for byte as it was.
        EXPECT_EQ(readFile(plik), std::string(dlugosc, '\x05')) << dlugosc;
    }
}

}  // namespace
}  // namespace tamrisk
