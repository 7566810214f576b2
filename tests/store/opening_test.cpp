// The openers of settings.db on real files: key, probes, pragmas, and the
// plain <-> encrypted conversion.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "common/md5.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using namespace std::chrono_literals;

// A plain SQLite file begins with this text and a SQLCipher-encrypted one does not, so the header
// tells the two states apart.
constexpr std::string_view kNaglowek = "SQLite format 3";

// The key KluczBazy derives from the default pass phrase.
std::string Klucz() { return KluczBazy(kDomyslneHasloBazy); }

// A file with one table and two rows, under `klucz` (empty: plain).
void PlikZDanymi(const std::filesystem::path& plik, std::string_view klucz) {
    // The parent folder is created first, because the settings path sits in a Settings subfolder
    // that may not exist yet.
    std::filesystem::create_directories(plik.parent_path());
    Wynik<Baza> b = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, true);
    ASSERT_TRUE(b);
    // The key is set before any statement runs, as SQLCipher needs it before the file is first
    // read.
    if (!klucz.empty()) {
        ASSERT_TRUE(b->UstawKlucz(klucz));
    }
    ASSERT_TRUE(b->WykonajSQL("CREATE TABLE LstGrp (NRID INTEGER PRIMARY KEY, Name, WL)"));
    // The rows "Fundusze"/"1" and "Akcje"/"0", which Odczyt reads back as "Fundusze1,Akcje0".
    ASSERT_TRUE(b->Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES (?, ?), (?, ?)", {"Fundusze", "1", "Akcje", "0"}));
}

// Whether a connection with `klucz` (empty: none) reads the rows back.
std::string Odczyt(const std::filesystem::path& plik, std::string_view klucz) {
    // Opens read-only without creating the file. Failures return as "open: " or "error: " text, so
    // tests compare a single string. A wrong key shows up as a query error, not in UstawKlucz's
    // unchecked result.
    Wynik<Baza> b = Baza::Otworz(plik, TrybOtwarcia::TylkoOdczyt, false);
    if (!b) return "open: " + b.error();
    if (!klucz.empty()) b->UstawKlucz(klucz);
    Wynik<std::string> w = b->Wartosc("SELECT group_concat(Name || WL, ',') FROM LstGrp");
    return w ? *w : "error: " + w.error();
}

// Reads the whole file and compares its start against the header text.
bool Naglowek(const std::filesystem::path& plik) { return test::readFile(plik).starts_with(kNaglowek); }

// Names are sorted so expectations do not depend on directory order. The tests use this to show
// that no temporary or journal file remains.
std::vector<std::string> PlikiWKatalogu(const std::filesystem::path& dir) {
    std::vector<std::string> wynik;
    for (const auto& e : std::filesystem::directory_iterator(dir)) wynik.push_back(e.path().filename().string());
    std::sort(wynik.begin(), wynik.end());
    return wynik;
}

// The same inode after opening shows the file was not replaced by a new one; the same mtime shows
// it was not written.
struct Znacznik {
    ino_t inode;
    struct timespec mtime;
};
Znacznik Stat(const std::filesystem::path& plik) {
    struct stat st{};
    ::stat(plik.c_str(), &st);
    return {st.st_ino, st.st_mtim};
}

class OtwieranieUstawien : public ::testing::Test {
protected:
    test::TempDir dir_;
    // The settings path comes from SciezkaBazyUstawien under the temporary folder. Its parent is
    // declared after it because its initializer reads it.
    std::filesystem::path plik_ = SciezkaBazyUstawien(dir_.path());
    std::filesystem::path katalog_ = plik_.parent_path();
};

TEST_F(OtwieranieUstawien, KeyIsMd5OfThePassPhrase) {
    // The key equals MD5Tekstu of the default phrase and is 32 characters long, the length of an
    // MD5 digest in hex.
    EXPECT_EQ(Klucz(), MD5Tekstu("Qm7!kR2p#Lx9@Tz4&Wv8^Hn3*Jc6%Bd"));
    EXPECT_EQ(Klucz().size(), 32u);
    // The settings file lives at Settings/settings.db under the given folder.
    EXPECT_EQ(plik_, dir_.path() / "Settings" / "settings.db");
}

TEST_F(OtwieranieUstawien, EncryptOnTurnsAPlainFileEncrypted) {
    PlikZDanymi(plik_, "");
    ASSERT_TRUE(Naglowek(plik_));

    // Passing true on a plain file converts it, and the returned connection still sees both rows.
    Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*b->Wartosc("SELECT count(*) FROM LstGrp"), "2");
    b->Zamknij();

    // After closing, the file has no plain header, an unkeyed read fails, a keyed read returns
    // both rows and only settings.db is left.
    EXPECT_FALSE(Naglowek(plik_));
    EXPECT_NE(Odczyt(plik_, "").find("error"), std::string::npos);
    EXPECT_EQ(Odczyt(plik_, Klucz()), "Fundusze1,Akcje0");
    EXPECT_EQ(PlikiWKatalogu(katalog_), (std::vector<std::string>{"settings.db"}));
}

TEST_F(OtwieranieUstawien, EncryptMissingTurnsAnEncryptedFilePlain) {
    PlikZDanymi(plik_, Klucz());
    ASSERT_FALSE(Naglowek(plik_));

    // Passing false on an encrypted file makes it plain, and a write through the returned
    // connection lands in the plain file.
    Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, false);
    ASSERT_TRUE(b) << b.error();
    ASSERT_TRUE(b->Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES (?, ?)", {"Waluty", "1"}));
    b->Zamknij();

    EXPECT_TRUE(Naglowek(plik_));
    EXPECT_EQ(Odczyt(plik_, ""), "Fundusze1,Akcje0,Waluty1");
    EXPECT_EQ(PlikiWKatalogu(katalog_), (std::vector<std::string>{"settings.db"}));
}

TEST_F(OtwieranieUstawien, FileAlreadyInTheAskedStateIsNotRewritten) {
    // In both states the file already matches the request, so opening leaves the same inode and
    // the same bytes.
    for (bool szyfruj : {false, true}) {
        SCOPED_TRACE(szyfruj ? "encrypted" : "plain");
        std::filesystem::remove(plik_);
        PlikZDanymi(plik_, szyfruj ? Klucz() : "");
        const std::string bajty = test::readFile(plik_);
        const Znacznik przed = Stat(plik_);
        {
            Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, szyfruj);
            ASSERT_TRUE(b) << b.error();
        }
        EXPECT_EQ(Stat(plik_).inode, przed.inode);
        EXPECT_TRUE(test::readFile(plik_) == bajty);
    }
}

TEST_F(OtwieranieUstawien, MissingFileIsCreatedAndFollowsEncrypt) {
    for (bool szyfruj : {false, true}) {
        SCOPED_TRACE(szyfruj ? "encrypted" : "plain");
        // remove_all drops the Settings folder too, so the opener must create both the folder and
        // the file.
        std::filesystem::remove_all(katalog_);
        {
            Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, szyfruj);
            ASSERT_TRUE(b) << b.error();
            ASSERT_TRUE(b->WykonajSQL("CREATE TABLE LstGrp (NRID INTEGER PRIMARY KEY, Name, WL)"));
            ASSERT_TRUE(b->Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES ('x', '1')"));
        }
        // The header is present exactly when encryption was not asked for.
        EXPECT_EQ(Naglowek(plik_), !szyfruj);
        EXPECT_EQ(Odczyt(plik_, szyfruj ? Klucz() : ""), "x1");
    }
}

TEST_F(OtwieranieUstawien, FileUnderAnotherKeyFailsBothProbesAndStaysUntouched) {
    // A key from another phrase, so neither the plain probe nor the default-key probe can read the
    // file.
    PlikZDanymi(plik_, KluczBazy("inne haslo"));
    const std::string bajty = test::readFile(plik_);

    for (bool szyfruj : {false, true}) {
        Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, szyfruj);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error(), "file is encrypted or is not a database");
    }
    // The tray opener fails with the same library text.
    Wynik<Baza> zasobnik = OtworzUstawieniaZasobnika(plik_, kDomyslneHasloBazy);
    ASSERT_FALSE(zasobnik);
    EXPECT_EQ(zasobnik.error(), "file is encrypted or is not a database");

    // The bytes are unchanged and no extra file appears.
    EXPECT_TRUE(test::readFile(plik_) == bajty);
    EXPECT_EQ(PlikiWKatalogu(katalog_), (std::vector<std::string>{"settings.db"}));
}

TEST_F(OtwieranieUstawien, NotADatabaseFailsWithTheLibrarysText) {
    // 4096 bytes of 'x' are not a database in either form. The open fails and the bytes stay as
    // they were.
    test::writeFile(plik_, std::string(4096, 'x'));
    Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "file is encrypted or is not a database");
    EXPECT_EQ(test::readFile(plik_), std::string(4096, 'x'));
}

TEST_F(OtwieranieUstawien, FailedConversionLeavesTheOldFileWorking) {
    PlikZDanymi(plik_, "");
    const std::string bajty = test::readFile(plik_);
    // Something that cannot be removed sits where the new file would go.
    test::writeFile(katalog_ / "settings.db.konwersja" / "zajete", "x");

    // The conversion to encrypted cannot finish, yet the opener still returns a working connection
    // to the old plain file with its two rows.
    Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*b->Wartosc("SELECT count(*) FROM LstGrp"), "2");
    b->Zamknij();
    EXPECT_TRUE(test::readFile(plik_) == bajty);
    // No journal of the half-made new file is left behind.
    EXPECT_FALSE(std::filesystem::exists(katalog_ / "settings.db.konwersja-journal"));
}

TEST_F(OtwieranieUstawien, LeftoverFromAnInterruptedConversionIsReplaced) {
    PlikZDanymi(plik_, "");
    // A partial file from an earlier run sits where the new file goes. It is replaced, and the
    // conversion finishes.
    test::writeFile(katalog_ / "settings.db.konwersja", "half a file");
    {
        Wynik<Baza> b = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
        ASSERT_TRUE(b) << b.error();
    }
    EXPECT_FALSE(Naglowek(plik_));
    EXPECT_EQ(Odczyt(plik_, Klucz()), "Fundusze1,Akcje0");
    EXPECT_EQ(PlikiWKatalogu(katalog_), (std::vector<std::string>{"settings.db"}));
}

TEST_F(OtwieranieUstawien, PragmasAreInForceOnEveryOpener) {
    PlikZDanymi(plik_, "");
    Wynik<Baza> silnik = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, false);
    Wynik<Baza> zasobnik = OtworzUstawieniaZasobnika(plik_, kDomyslneHasloBazy);
    Wynik<Baza> instalator = OtworzUstawieniaInstalatora(plik_, {});
    // All three openers hold the same file at once.
    for (Wynik<Baza>* b : {&silnik, &zasobnik, &instalator}) {
        ASSERT_TRUE(*b) << b->error();
        // The same cache size, in-memory temporary storage and normal locking mode hold on every
        // connection. Normal locking releases file locks after each transaction instead of keeping
        // them.
        EXPECT_EQ(*(*b)->Wartosc("PRAGMA cache_size"), "4000000");
        EXPECT_EQ(*(*b)->Wartosc("PRAGMA temp_store"), "2");  // MEMORY
        EXPECT_EQ(*(*b)->Wartosc("PRAGMA locking_mode"), "normal");
    }
}

TEST_F(OtwieranieUstawien, TrayOpenerNeverWrites) {
    for (bool szyfruj : {false, true}) {
        SCOPED_TRACE(szyfruj ? "encrypted" : "plain");
        std::filesystem::remove(plik_);
        PlikZDanymi(plik_, szyfruj ? Klucz() : "");
        const std::string bajty = test::readFile(plik_);
        const Znacznik przed = Stat(plik_);
        // The pause gives any write a different mtime, so the equal mtime below shows none
        // happened.
        std::this_thread::sleep_for(10ms);  // a write would then move the mtime
        {
            Wynik<Baza> b = OtworzUstawieniaZasobnika(plik_, kDomyslneHasloBazy);
            ASSERT_TRUE(b) << b.error();
            EXPECT_EQ(*b->Wartosc("SELECT count(*) FROM LstGrp"), "2");
            // The tray connection refuses writes.
            EXPECT_FALSE(b->WykonajSQL("INSERT INTO LstGrp (Name) VALUES ('x')"));
        }
        const Znacznik po = Stat(plik_);
        EXPECT_TRUE(test::readFile(plik_) == bajty);
        EXPECT_EQ(po.inode, przed.inode);
        EXPECT_EQ(po.mtime.tv_sec, przed.mtime.tv_sec);
        EXPECT_EQ(po.mtime.tv_nsec, przed.mtime.tv_nsec);
        EXPECT_EQ(PlikiWKatalogu(katalog_), (std::vector<std::string>{"settings.db"}));
    }
}

TEST_F(OtwieranieUstawien, TrayOpenerCreatesAMissingFileEmpty) {
    // For a missing file, the tray opener leaves a zero-byte file with no tables.
    Wynik<Baza> b = OtworzUstawieniaZasobnika(plik_, kDomyslneHasloBazy);
    ASSERT_TRUE(b) << b.error();
    EXPECT_TRUE(std::filesystem::exists(plik_));
    EXPECT_EQ(std::filesystem::file_size(plik_), 0u);
}

TEST_F(OtwieranieUstawien, SetupOpenerCreatesAndChecksTheSchema) {
    std::vector<std::string> log;
    // The setup opener reports its two steps in order through the callback, creates LstGrp and
    // leaves the file plain.
    Wynik<Baza> b = OtworzUstawieniaInstalatora(plik_, [&](std::string_view w) { log.emplace_back(w); });
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(log, (std::vector<std::string>{"Sprawdzam tabele", "Sprawdzilem tabele podstawowe"}));
    EXPECT_EQ(*b->Wartosc("SELECT count(*) FROM sqlite_master WHERE name='LstGrp'"), "1");
    b->Zamknij();
    EXPECT_TRUE(Naglowek(plik_));
}

TEST_F(OtwieranieUstawien, SetupOpenerCannotReadAFileUnderTheKey) {
    PlikZDanymi(plik_, Klucz());
    const std::string bajty = test::readFile(plik_);
    std::vector<std::string> log;
    // The setup opener does not try the key. A keyed file fails with the library text before
    // anything is logged, and the file is untouched.
    Wynik<Baza> b = OtworzUstawieniaInstalatora(plik_, [&](std::string_view w) { log.emplace_back(w); });
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "file is encrypted or is not a database");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(test::readFile(plik_) == bajty);
    // The user's message is the error text, a carriage return and the file's path.
    EXPECT_EQ(KomunikatBleduOtwarcia(b.error(), plik_), "file is encrypted or is not a database\r" + plik_.string());
}

TEST_F(OtwieranieUstawien, OtherDatabasesOpenWithOrWithoutTheKey) {
    const auto plain = dir_ / "plain.db";
    const auto enc = dir_ / "enc.db";
    PlikZDanymi(plain, "");
    PlikZDanymi(enc, Klucz());
    // zKluczem tells whether the key was needed: false for the plain file and true for the
    // encrypted one.
    Wynik<BazaZKluczem> a = OtworzKluczemLubBez(plain, TrybOtwarcia::OdczytZapis, Klucz());
    Wynik<BazaZKluczem> b = OtworzKluczemLubBez(enc, TrybOtwarcia::OdczytZapis, Klucz());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_FALSE(a->zKluczem);
    EXPECT_TRUE(b->zKluczem);
    EXPECT_EQ(*b->baza.Wartosc("SELECT count(*) FROM LstGrp"), "2");
}

// Two programs' connections: a statement waits for the other's short write
// transaction instead of failing.
TEST_F(OtwieranieUstawien, StatementWaitsForAnotherConnectionsTransaction) {
    PlikZDanymi(plik_, Klucz());
    // Both connections use the engine opener with encryption on a file that is already encrypted,
    // so neither converts it.
    Wynik<Baza> pierwsza = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
    ASSERT_TRUE(pierwsza) << pierwsza.error();

    std::promise<void> zajete;
    // The promise is set on every path. BEGIN IMMEDIATE takes the write lock, which is then held
    // 300 ms before COMMIT.
    auto watek = std::async(std::launch::async, [&] {
        Wynik<Baza> druga = OtworzUstawieniaSilnika(plik_, kDomyslneHasloBazy, true);
        if (!druga || !druga->WykonajSQL("BEGIN IMMEDIATE") ||
            !druga->WykonajSQL("UPDATE LstGrp SET WL='1' WHERE Name='Akcje'")) {
            zajete.set_value();
            return false;
        }
        zajete.set_value();
        std::this_thread::sleep_for(300ms);
        return druga->WykonajSQL("COMMIT");
    });
    zajete.get_future().wait();

    // The first connection's update waits for the other's commit instead of failing with "locked".
    WynikOperacji w = pierwsza->Wykonaj("UPDATE LstGrp SET WL='1' WHERE Name='Fundusze'");
    EXPECT_TRUE(w) << w.error();
    EXPECT_TRUE(watek.get());
    // Fundusze already had WL '1' and the other connection turned Akcje from '0' to '1', so the
    // count is 2 once its commit is seen.
    EXPECT_EQ(*pierwsza->Wartosc("SELECT count(*) FROM LstGrp WHERE WL='1'"), "2");
}

}  // namespace
}  // namespace tamrisk
