// The tray program's databases on real files: the periodic portfolio copy and its
// 20-day rule, the start-up check of settings.db (healthy, damaged), a data root the
// tray program may only read, and the admin restore through a real service manager.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "common/day.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "platform/settings_store.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"
#include "tray/model/kopie_baz.h"

namespace tamrisk::tray {
namespace {

namespace fs = std::filesystem;

// Only the year, month, day and hour are set; the other fields keep their defaults.
CzasLokalny Czas(int r, int m, int d, int g) {
    CzasLokalny c;
    c.rok = r;
    c.miesiac = m;
    c.dzien = d;
    c.godzina = g;
    return c;
}

class Kopie : public ::testing::Test {
protected:
    // Declared first so the paths below can be built from it; rejestr must come before ustawienia,
    // which is given it.
    test::TempDir katalog;
    fs::path dane = katalog / "dane/";
    fs::path uzytkownik = katalog / "uzytkownik/";
    // Two config files under the temp directory, read as the machine and user roots.
    RejestrSystemu rejestr{katalog / "maszyna.conf", katalog / "uzytkownik.conf"};
    UstawieniaAktualizatora ustawienia{rejestr, "/opt/Harvenco/Tamrisk/"};
    fs::path plikUstawien = dane / "Settings/settings.db";

    // A settings.db with enough rows to span many pages, as the setup program makes it.
    void UtworzUstawienia() {
        // 400 rows of 500 characters each make about 200000 bytes of data, many pages long, so
        // damage in the middle stays in table pages.
        auto b = OtworzUstawieniaInstalatora(plikUstawien, {});
        ASSERT_TRUE(b) << b.error();
        ASSERT_TRUE(b->Wykonaj("CREATE TABLE Duza (a TEXT)"));
        auto tr = Transakcja::Rozpocznij(*b);
        ASSERT_TRUE(tr);
        // The fill letter cycles a..z by i % 26; the index is built inside the same transaction.
        for (int i = 0; i < 400; ++i)
            ASSERT_TRUE(b->Wykonaj("INSERT INTO Duza VALUES (?)", {std::string(500, static_cast<char>('a' + i % 26))}));
        ASSERT_TRUE(b->Wykonaj("CREATE INDEX DuzaA ON Duza(a)"));
        ASSERT_TRUE(tr->Zatwierdz());
    }
};

TEST(ZaokraglonyDzien, MiddayIsTheNextDay) {
    // Hour 11 keeps the date; from hour 12 the rounded day is the next one.
    EXPECT_EQ(ZaokraglonyDzien(Czas(2026, 12, 15, 11)), DzienZDaty(2026, 12, 15));
    EXPECT_EQ(ZaokraglonyDzien(Czas(2026, 12, 15, 12)), DzienZDaty(2026, 12, 16));
}

TEST_F(Kopie, PortfolioCopyAfterMoreThan20Days) {
    test::writeFile(uzytkownik / "Settings/portfele.db", "portfele");
    const CzasLokalny teraz = Czas(2026, 12, 15, 9);
    const int dzisiaj = DzienZDaty(2026, 12, 15);

    // Exactly 20 days since the last copy is not enough; 21 is.
    rejestr.pisz(Korzen::Uzytkownik, kKluczProduktu, "PBackup", std::to_string(dzisiaj - 20));
    EXPECT_TRUE(KopiaPortfeli(ustawienia, uzytkownik, teraz, {}).empty());
    EXPECT_FALSE(fs::exists(uzytkownik / "Backup/2026-12-15_portfele.db"));

    rejestr.pisz(Korzen::Uzytkownik, kKluczProduktu, "PBackup", std::to_string(dzisiaj - 21));
    EXPECT_EQ(KopiaPortfeli(ustawienia, uzytkownik, teraz, {}), uzytkownik / "Backup/2026-12-15_portfele.db");
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/2026-12-15_portfele.db"), "portfele");
    // After a copy, PBackup holds today's day number.
    EXPECT_EQ(ustawienia.RejestrPriv("PBackup"), std::to_string(dzisiaj));

    // Missing or not a number: 0, so a copy is due.
    fs::remove(uzytkownik / "Backup/2026-12-15_portfele.db");
    rejestr.pisz(Korzen::Uzytkownik, kKluczProduktu, "PBackup", "abc");
    EXPECT_FALSE(KopiaPortfeli(ustawienia, uzytkownik, teraz, {}).empty());
}

TEST_F(Kopie, PortfolioCopyAfternoonStoresTheRoundedDay) {
    test::writeFile(uzytkownik / "Settings/portfele.db", "p");
    // At 15:00 the stored day is the rounded one, the 16th, and not the calendar date.
    EXPECT_FALSE(KopiaPortfeli(ustawienia, uzytkownik, Czas(2026, 12, 15, 15), {}).empty());
    EXPECT_EQ(ustawienia.RejestrPriv("PBackup"), std::to_string(DzienZDaty(2026, 12, 16)));
}

TEST_F(Kopie, MissingPortfolioMakesNoCopyAndKeepsTheOldDay) {
    EXPECT_TRUE(KopiaPortfeli(ustawienia, uzytkownik, Czas(2026, 12, 15, 9), {}).empty());
    // Without the portfolio file nothing is written, and PBackup stays unset.
    EXPECT_EQ(ustawienia.RejestrPriv("PBackup"), "");
}

TEST_F(Kopie, HealthySettingsRefreshTheUserCopyAndLeaveTheFile) {
    UtworzUstawienia();
    const std::string przed = test::readFile(plikUstawien);
    auto b = OtworzBazeUstawien(dane, kDomyslneHasloBazy);
    ASSERT_TRUE(b) << b.error();
    // An integrity-check result of 0 is the healthy case and 1 is the damaged case.
    EXPECT_EQ(SprawdzenieIntegralnosci(*b), 0);
    const auto k = KontrolaBazyUstawien(&*b, plikUstawien, uzytkownik, "2026-12-15");
    EXPECT_EQ(k.stan, StanBazyUstawien::Zdrowa);
    EXPECT_EQ(k.kopia, uzytkownik / "Backup/settings.db");
    // A healthy file is copied to Backup/settings.db byte for byte, and the source is left as it
    // was.
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/settings.db"), przed);
    EXPECT_EQ(test::readFile(plikUstawien), przed);
}

TEST_F(Kopie, DamagedSettingsAreCopiedAsideAndNeverWritten) {
    UtworzUstawienia();
    test::writeFile(uzytkownik / "Backup/settings.db", "earlier good copy");
    {
        // Garbage over a few pages in the middle: the file still opens, the check fails.
        std::fstream f(plikUstawien, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites 16384 bytes from offset 32768, well inside the file built above.
        f.seekp(4096 * 8);
        const std::string smieci(4096 * 4, '\x5A');
        f.write(smieci.data(), static_cast<std::streamsize>(smieci.size()));
    }
    const std::string uszkodzona = test::readFile(plikUstawien);
    auto b = OtworzBazeUstawien(dane, kDomyslneHasloBazy);
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(SprawdzenieIntegralnosci(*b), 1);
    const auto k = KontrolaBazyUstawien(&*b, plikUstawien, uzytkownik, "2026-12-15");
    EXPECT_EQ(k.stan, StanBazyUstawien::Uszkodzona);
    // A damaged file is copied to Err_<date>.db, using the date string that was passed in.
    EXPECT_EQ(k.kopia, uzytkownik / "Backup/Err_2026-12-15.db");
    EXPECT_EQ(test::readFile(k.kopia), uszkodzona);
    EXPECT_EQ(test::readFile(plikUstawien), uszkodzona);
    // The earlier good backup is left alone when the database is damaged.
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/settings.db"), "earlier good copy");
}

TEST_F(Kopie, UnreadableSettingsCountAsDamaged) {
    test::writeFile(plikUstawien, std::string(8192, '\x13'));
    auto b = OtworzBazeUstawien(dane, kDomyslneHasloBazy);
    EXPECT_FALSE(b);
    // When opening fails, the check is given nullptr and still copies the file aside.
    const auto k = KontrolaBazyUstawien(nullptr, plikUstawien, uzytkownik, "2026-12-15");
    EXPECT_EQ(k.stan, StanBazyUstawien::Uszkodzona);
    EXPECT_TRUE(fs::exists(uzytkownik / "Backup/Err_2026-12-15.db"));
}

// The service runs as root and the tray program as an ordinary user: with read access
// alone to the data root, the tray program opens, checks and copies settings.db.
TEST_F(Kopie, ReadOnlyDataRootIsEnough) {
    UtworzUstawienia();
    // Read-only for everyone, and the folders below get read and search only, so nothing can be
    // written there.
    fs::permissions(plikUstawien, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    for (const fs::path& f : {dane / "Settings", dane})
        fs::permissions(f, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(uzytkownik);
    // Others need read and search on the temp root to reach both subtrees.
    fs::permissions(katalog.path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    fs::permissions(uzytkownik, fs::perms::all);
    const std::string przed = test::readFile(plikUstawien);

    // As root the file modes mean nothing: the check runs as "nobody".
    const pid_t dziecko = fork();
    ASSERT_GE(dziecko, 0);
    if (dziecko == 0) {
        // The group is dropped before the user; once the uid is no longer root, setgid would fail.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        auto b = OtworzBazeUstawien(dane, kDomyslneHasloBazy);
        // Exit codes 10 to 13 tell which step failed in the child, and the parent sees them
        // through WEXITSTATUS.
        if (!b) _exit(11);
        if (SprawdzenieIntegralnosci(*b) != 0) _exit(12);
        const auto k = KontrolaBazyUstawien(&*b, plikUstawien, uzytkownik, "2026-12-15");
        if (k.stan != StanBazyUstawien::Zdrowa || k.kopia.empty()) _exit(13);
        // _exit skips the atexit handlers and gtest teardown the child inherited from the parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(dziecko, &status, 0), dziecko);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/settings.db"), przed);
    EXPECT_EQ(test::readFile(plikUstawien), przed);
    // Owner write is given back so TempDir can delete the tree afterwards.
    fs::permissions(dane, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(dane / "Settings", fs::perms::owner_all, fs::perm_options::add);
}

TEST_F(Kopie, CopyKeepsTheTargetWhenTheSourceIsMissing) {
    test::writeFile(katalog / "cel", "stary");
    // A failed copy returns false and leaves the existing target unchanged.
    EXPECT_FALSE(KopiujPlik(katalog / "brak", katalog / "cel"));
    EXPECT_EQ(test::readFile(katalog / "cel"), "stary");
    test::writeFile(katalog / "zrodlo", "nowy");
    EXPECT_TRUE(KopiujPlik(katalog / "zrodlo", katalog / "cel"));
    EXPECT_EQ(test::readFile(katalog / "cel"), "nowy");
    // No temporary file is left behind.
    int pliki = 0;
    for ([[maybe_unused]] const auto& w : fs::directory_iterator(katalog.path())) ++pliki;
    // Only cel and zrodlo remain in the directory.
    EXPECT_EQ(pliki, 2);
}

// The restore replaces the files only while the service is stopped, and starts it again.
TEST_F(Kopie, RestoreOriginalsWhileTheServiceIsStopped) {
    const fs::path wzorce = katalog / "wzorce/";
    const fs::path program = katalog / "program/";
    test::writeFile(uzytkownik / "Backup/settings.db", "kopia ustawien");
    test::writeFile(wzorce / "AktSRV", "wzorcowa usluga");
    test::writeFile(wzorce / "Data/Aviva/data.db", "wzorcowe dane");
    fs::create_directories(program);

    // A stand-in service: `sleep` under the pid-file manager, a real process.
    MenedzerPlikowPid uslugi(dane);
    // The service is /bin/sleep 60, so it keeps running until the manager stops it.
    ASSERT_TRUE(uslugi.Zainstaluj({"/bin/sleep", {"60"}}));
    ASSERT_TRUE(uslugi.Uruchom());
    const auto pidPrzed = CzytajPlikPid(uslugi.PlikPid());
    ASSERT_TRUE(pidPrzed);

    // The four paths are the user folder, the data folder, the program folder and the reference
    // files; an empty result means everything was restored.
    const auto komunikaty = PrzywrocOryginalneBazy(uslugi, {uzytkownik, dane, program, wzorce});
    EXPECT_TRUE(komunikaty.empty()) << komunikaty.front();
    EXPECT_EQ(test::readFile(uzytkownik / "Settings/settings.db"), "kopia ustawien");
    EXPECT_EQ(test::readFile(program / "AktSRV"), "wzorcowa usluga");
    EXPECT_EQ(test::readFile(dane / "Data/Aviva/data.db"), "wzorcowe dane");
    // The old pid no longer runs sleep, so the service was stopped and then started again.
    EXPECT_FALSE(ProcesDziala(*pidPrzed, "/bin/sleep"));
    EXPECT_EQ(uslugi.Stan(), StanUslugi::Dziala);

    // Missing reference files are reported; the service still runs afterwards.
    fs::remove_all(wzorce);
    const auto braki = PrzywrocOryginalneBazy(uslugi, {uzytkownik, dane, program, wzorce});
    // One message per file that could not be copied; the settings copy still exists, so it is not
    // reported.
    EXPECT_EQ(braki, (std::vector<std::string>{"nie skopiowałem pliku exe", "nie skopiowałem pliku dane"}));
    EXPECT_EQ(uslugi.Stan(), StanUslugi::Dziala);
    // Removes the installed service so that no sleep process outlives the test.
    EXPECT_TRUE(uslugi.Usun());
}

}  // namespace
}  // namespace tamrisk::tray
