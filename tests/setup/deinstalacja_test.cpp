// The uninstall on real files under a temporary root: what goes, what stays, links that
// point outside, a second run, and no "Katalog".

#include <gtest/gtest.h>

#include "pomoc_instalatora.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/deinstalacja.h"
#include "setup/wpisy_rejestru.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;

// Calls Deinstall directly on placeholder files that Zainstaluj writes where an installation would
// put them: program folder, data folder, user folder, shortcut folders and registry entries. The
// tests then check which paths survive. The folders come from the per-user layout
// (Foldery(false)). rejestr_ and uslugi_ are built from f_, so their declaration order after f_ is
// required. program_ is set only by Zainstaluj. Usun passes an empty fourth field, so no running
// copy is spared.
class Deinstalacja : public ::testing::Test {
protected:
    Deinstalacja()
        : korzen_(tmp_.path()),
          f_(korzen_.Foldery(false)),
          rejestr_(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika),
          uslugi_(f_.dane) {}

    // What an installation leaves, in short.
    void Zainstaluj(bool zKatalogiem = true) {
        // Ends in a slash, the same form the test stores in Katalog.
        program_ = fs::path(korzen_.zmienne.at("TAMRISK_ROOT")) / "opt/Harvenco/Tamrisk/";
        // inny.dll is not one of the installer's files; RemovesTheTableAndKeepsTheUsersData
        // expects it to stay.
        for (const char* n : {"Aktualizator", "AktSRV", "Fundusze.exe", "Licencja.txt", "inny.dll"})
            test::writeFile(program_ / n, "x");
        for (const char* n : {"Settings/settings.db", "Settings/portfele.db", "Data/Fundusze/data.db", "Log/a.xml",
                              "Backup/Tamrisk_Install", "Pobrane/ABC", "Temp/t"})
            test::writeFile(f_.dane / n, "x");
        // The user folder mixes files the uninstall must keep (portfele.db and the dated backup of
        // it) with files it must remove.
        for (const char* n : {"Settings/portfele.db", "Settings/settings.db", "Backup/2026-12-01_portfele.db",
                              "Backup/stare.txt", "Log/akt.log", "kolory.dat", "Aktualizator.md5"})
            test::writeFile(f_.uzytkownik / n, "x");
        test::writeFile(f_.pulpit / "Tamrisk.desktop", "x");
        test::writeFile(f_.menuStart / "Tamrisk.desktop", "x");
        test::writeFile(f_.grupaProgramu / "Licencja.desktop", "x");
        test::writeFile(f_.grupaProgramu / "moj_wlasny.txt", "x");  // the user's own file in the group
        test::writeFile(f_.autostart / "AktTamrisk.desktop", "x");
        test::writeFile(f_.wspolne / "applications/tamrisk-uninstall.desktop", "x");
        test::writeFile(f_.wspolne / "mime/packages/tamrisk-rzp.xml", "x");
        rejestr_.pisz(Korzen::Maszyna, kKluczDeinstalacji, "DisplayName", "Tamrisk");
        rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Wersja", "75");
        // Without Katalog the uninstall has no program folder to work from;
        // WithoutKatalogOnlyTheEntriesGo relies on this.
        if (zKatalogiem) rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Katalog", program_.string());
    }

    void Usun() { Deinstall({f_, &rejestr_, &uslugi_, {}}); }

    test::TempDir tmp_;
    test::KorzenTestowy korzen_;
    FolderyInstalacji f_;
    RejestrSystemu rejestr_;
    MenedzerPlikowPid uslugi_;
    fs::path program_;
};

TEST_F(Deinstalacja, RemovesTheTableAndKeepsTheUsersData) {
    Zainstaluj();
    Usun();
    for (const char* n : {"Aktualizator", "AktSRV", "Fundusze.exe", "Licencja.txt"})
        EXPECT_FALSE(fs::exists(program_ / n)) << n;
    // Only the installer's own file names are removed from the program folder.
    EXPECT_TRUE(fs::exists(program_ / "inny.dll"));
    for (const char* n : {"Settings", "Data", "Log", "Backup", "Pobrane", "Temp"})
        EXPECT_FALSE(fs::exists(f_.dane / n)) << n;
    // The data folder itself is kept, emptied of the listed subfolders.
    EXPECT_TRUE(fs::is_directory(f_.dane));
    EXPECT_TRUE(fs::exists(f_.uzytkownik / "Settings/portfele.db"));
    EXPECT_FALSE(fs::exists(f_.uzytkownik / "Settings/settings.db"));
    EXPECT_TRUE(fs::exists(f_.uzytkownik / "Backup/2026-12-01_portfele.db"));
    EXPECT_FALSE(fs::exists(f_.uzytkownik / "Backup/stare.txt"));
    EXPECT_FALSE(fs::exists(f_.uzytkownik / "Log"));
    EXPECT_FALSE(fs::exists(f_.uzytkownik / "kolory.dat"));
    EXPECT_FALSE(fs::exists(f_.pulpit / "Tamrisk.desktop"));
    EXPECT_FALSE(fs::exists(f_.menuStart / "Tamrisk.desktop"));
    EXPECT_FALSE(fs::exists(f_.grupaProgramu));  // with the user's own file in it
    EXPECT_FALSE(fs::exists(f_.autostart / "AktTamrisk.desktop"));
    EXPECT_FALSE(fs::exists(f_.wspolne / "applications/tamrisk-uninstall.desktop"));
    EXPECT_FALSE(fs::exists(f_.wspolne / "mime/packages/tamrisk-rzp.xml"));
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczDeinstalacji, "DisplayName"), "");
    // The product key's Wersja stays, unlike the uninstall key.
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "Wersja"), "75");

    Usun();  // a second run finds nothing and fails on nothing
    EXPECT_TRUE(fs::exists(f_.uzytkownik / "Settings/portfele.db"));
}

TEST_F(Deinstalacja, WithoutKatalogOnlyTheEntriesGo) {
    // Both cases must leave the files in place: Katalog missing, and Katalog set to a very short
    // path.
    for (const bool krotki : {false, true}) {
        Zainstaluj(false);
        if (krotki) rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Katalog", "/opt");  // four characters
        Usun();
        EXPECT_TRUE(fs::exists(program_ / "AktSRV")) << krotki;
        EXPECT_TRUE(fs::exists(f_.dane / "Settings/settings.db")) << krotki;
        EXPECT_TRUE(fs::exists(f_.pulpit / "Tamrisk.desktop")) << krotki;
        // Autostart, the uninstall desktop entry and the uninstall registry key go even when the
        // folders are left alone.
        EXPECT_FALSE(fs::exists(f_.autostart / "AktTamrisk.desktop")) << krotki;
        EXPECT_FALSE(fs::exists(f_.wspolne / "applications/tamrisk-uninstall.desktop")) << krotki;
        EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczDeinstalacji, "DisplayName"), "") << krotki;
    }
}

TEST_F(Deinstalacja, LinksAreRemovedNeverFollowed) {
    Zainstaluj();
    const fs::path poza = tmp_.path() / "poza";
    test::writeFile(poza / "cenny.txt", "dane");
    test::writeFile(poza / "podkatalog/plik", "dane");
    // A link in Data to a folder outside the table, and a file link in Log to an outside file.
    fs::create_directory_symlink(poza, f_.dane / "Data" / "dowiazanie");
    fs::create_symlink(poza / "cenny.txt", f_.dane / "Log" / "plik_dowiazanie");
    // A whole table folder that is a link: only the link goes.
    fs::remove_all(f_.dane / "Temp");
    fs::create_directory_symlink(poza, f_.dane / "Temp");
    fs::create_directory_symlink(poza, f_.uzytkownik / "Help");

    Usun();
    // The outside targets keep their content, so removal deletes links without descending into or
    // through them.
    EXPECT_EQ(test::readFile(poza / "cenny.txt"), "dane");
    EXPECT_EQ(test::readFile(poza / "podkatalog/plik"), "dane");
    EXPECT_FALSE(fs::exists(fs::symlink_status(f_.dane / "Temp")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(f_.uzytkownik / "Help")));
    // Data is still removed as a whole, link included.
    EXPECT_FALSE(fs::exists(f_.dane / "Data"));
}

TEST_F(Deinstalacja, TheRunningCopyStays) {
    Zainstaluj();
    const fs::path kopia = f_.dane / "Backup/Tamrisk_Install";
    // The fourth field names the running copy, which stays while the rest of the table goes.
    Deinstall({f_, &rejestr_, &uslugi_, kopia});
    EXPECT_TRUE(fs::exists(kopia));
    EXPECT_FALSE(fs::exists(f_.dane / "Settings"));
}

}  // namespace
}  // namespace tamrisk
