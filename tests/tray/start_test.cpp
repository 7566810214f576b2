// The tray program's start-up on real folders and files (offscreen, no service):
// the delays, InitProcess's folders, copies and log, a damaged settings.db, no
// notification area, and the commands that leave the program.

#include <gtest/gtest.h>

#include <fstream>

#include "aplikacja.h"
#include "common/day.h"
#include "platform/build_settings.h"
#include "platform/registry.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"
#include "tray/ui/aktualizator.h"

namespace tamrisk::tray {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder. SetUp fills its data folder with an installer settings
// database and a portfolio template, and leaves the user folder for InitProcess to create.
class Start : public ::testing::Test {
protected:
    // Declared first because members are initialised in declaration order, so the widget
    // application exists before any later member is built; the comma expression makes the call and
    // stores true.
    const bool aplikacja_ = (test::ZapewnijAplikacjeWidzetow(), true);
    test::TempDir katalog;
    fs::path dane = katalog / "dane/";
    fs::path uzytkownik = katalog / "uzytkownik/";
    // The registry is given two files inside the temporary folder as its machine root and its user
    // root.
    RejestrSystemu rejestr{katalog / "maszyna.conf", katalog / "uzytkownik.conf"};
    // Records what the program launches, opens or reports; the tests read its uruchomione, otwarte
    // and informacje lists.
    test::RozmowyTestowe rozmowy;

    void SetUp() override {
        // Creates the settings database at the path the program derives from the data folder; the
        // first-start test compares the user's backup copy with this file byte for byte.
        auto b = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(dane), {});
        ASSERT_TRUE(b) << b.error();
        // The template holds a known text, so the first-start test can tell that the user's copy
        // came from this file.
        test::writeFile(dane / "Settings/portfele.db", "szablon portfeli");
    }

    // Each call builds a new updater with fixed folders, formats, clock and delays; only the
    // command-line words vary between tests.
    std::unique_ptr<Aktualizator> Utworz(QStringList argumenty = {}) {
        KonfiguracjaAktualizatora k;
        k.argumenty = std::move(argumenty);
        // With no listener, the model is expected to stay Rozlaczony after InitProcess.
        k.port = 9;  // nobody listens there
        k.katalogDanych = dane;
        k.priorytetJalowy = false;
        k.katalogUzytkownika = uzytkownik;
        k.katalogProgramuDomyslny = katalog / "program/";
        k.formaty = FormatyLokalne::polskie();
        // A fixed clock of 2026-12-15 09:05:07 gives the log name Akt_20261215_090507.xml and the
        // error copy name Err_2026-12-15.db.
        k.zegar = [] {
            CzasLokalny c;
            c.rok = 2026, c.miesiac = 12, c.dzien = 15, c.godzina = 9, c.minuta = 5, c.sekunda = 7;
            return c;
        };
        // The two delays differ, so OpoznienieStartu shows which one was chosen: 3600000 normally,
        // 7200000 after SLEEP.
        k.opoznienieMs = 3600000;
        k.opoznienieSleepMs = 3600000 * 2;
        return std::make_unique<Aktualizator>(std::move(k), rejestr, rozmowy);
    }
};

TEST_F(Start, SleepInAnyCaseDelaysTheStart) {
    struct {
        QStringList argumenty;
        bool sleep;
    } const przypadki[] = {
        {{}, false}, {{"SLEEP"}, true}, {{"sleep"}, true}, {{"SLEEP_OFF"}, false}, {{" SLEEP_OFF"}, false},
    };
    // SLEEP in either case selects the longer delay. An empty list, SLEEP_OFF and " SLEEP_OFF"
    // with a leading space all keep the normal delay.
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.argumenty.join(' ').toStdString());
        EXPECT_EQ(Utworz(p.argumenty)->OpoznienieStartu(), p.sleep ? 3600000 * 2 : 3600000);
    }
}

TEST_F(Start, FirstStartMakesFoldersCopiesAndLog) {
    // Debug set to "1" under the machine root makes Admin visible and turns on the log; the next
    // test, without it, gets neither.
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "Debug", "1");
    auto akt = Utworz();
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("0"));
    akt->InitProcess();
    // InitProcess creates all four folders under the user folder, including the nested
    // Pobrane/Lista and Settings/Cache.
    for (const char* f : {"Pobrane/Lista", "Settings/Cache", "Backup", "Log"}) EXPECT_TRUE(fs::is_directory(uzytkownik / f)) << f;
    // No portfolio database yet: the template is copied before it is opened.
    EXPECT_EQ(test::readFile(uzytkownik / "Settings/portfele.db"), "szablon portfeli");
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/settings.db"), test::readFile(SciezkaBazyUstawien(dane)));
    // The name is Akt_ followed by the clock's date as yyyymmdd and its time as hhmmss.
    EXPECT_EQ(akt->PlikLogu(), uzytkownik / "Log/Akt_20261215_090507.xml");
    const std::string log = test::readFile(akt->PlikLogu());
    EXPECT_NE(log.find("End Init Process"), std::string::npos);
    EXPECT_NE(log.find("Init - Timer ON : 10000"), std::string::npos);
    EXPECT_TRUE(akt->Model().Stan(Pozycja::Admin).widoczna);
    // No notification area on this platform: it keeps looking instead of ending.
    EXPECT_TRUE(akt->SzukaZasobnika());
    EXPECT_EQ(akt->Model().Lacze(), StanLacza::Rozlaczony);
    EXPECT_NE(akt->Lacze(), nullptr);
}

// Without Debug, PlikLogu still returns a path, but no file is written there.
TEST_F(Start, WithoutDebugNoAdminAndNoLog) {
    auto akt = Utworz();
    akt->InitProcess();
    EXPECT_FALSE(akt->Model().Stan(Pozycja::Admin).widoczna);
    EXPECT_FALSE(fs::exists(akt->PlikLogu()));
}

// 200 rows of 900 bytes make a file of roughly 180000 bytes. The range overwritten below, from
// 24576 to 49152, therefore lies inside the database.
TEST_F(Start, DamagedSettingsAreReportedAndTheProgramGoesOn) {
    {
        auto b = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(dane), {});
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->Wykonaj("CREATE TABLE Duza (a TEXT)"));
        // The 200 inserts run in one transaction and become durable only when Zatwierdz succeeds.
        auto tr = Transakcja::Rozpocznij(*b);
        ASSERT_TRUE(tr);
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(b->Wykonaj("INSERT INTO Duza VALUES (?)", {std::string(900, 'q')}));
        ASSERT_TRUE(tr->Zatwierdz());
    }
    {
        // Opening with in and out together does not truncate, so only the overwritten bytes
        // change.
        std::fstream f(SciezkaBazyUstawien(dane), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096 * 6);
        const std::string smieci(4096 * 6, '\x33');
        f.write(smieci.data(), static_cast<std::streamsize>(smieci.size()));
    }
    // Kept so the test can check that the damaged file is copied and left as it was.
    const std::string uszkodzona = test::readFile(SciezkaBazyUstawien(dane));
    auto akt = Utworz();
    akt->InitProcess();
    // The damaged file is copied to Backup under a date taken from the clock. The file itself
    // stays unchanged, and the normal settings.db backup is not made.
    EXPECT_EQ(test::readFile(uzytkownik / "Backup/Err_2026-12-15.db"), uszkodzona);
    EXPECT_EQ(test::readFile(SciezkaBazyUstawien(dane)), uszkodzona);
    EXPECT_FALSE(fs::exists(uzytkownik / "Backup/settings.db"));
    EXPECT_TRUE(akt->DymekOczekujacy().contains(QStringLiteral("uszkodzona")));
    EXPECT_NE(akt->Lacze(), nullptr);
}

TEST_F(Start, UninstallStartsTheStoredSetupCopyDirectly) {
    auto akt = Utworz();
    akt->InitProcess();
    akt->Wykonaj(Pozycja::Usun);  // no stored copy: said, and the program stays
    // With no stored copy nothing is launched, and exactly one information message is shown.
    EXPECT_TRUE(rozmowy.uruchomione.isEmpty());
    ASSERT_EQ(rozmowy.informacje.size(), 1);
    // Once the setup copy exists, Usun launches its full path followed by UNINSTALL.
    test::writeFile(dane / "Backup/Tamrisk_Install", "#!/bin/sh\n");
    akt->Wykonaj(Pozycja::Usun);
    ASSERT_EQ(rozmowy.uruchomione.size(), 1);
    EXPECT_EQ(rozmowy.uruchomione[0], QString::fromStdString((dane / "Backup/Tamrisk_Install").string()) + " UNINSTALL");
}

TEST_F(Start, ManualOpensTheFileOrTheOnlinePage) {
    auto akt = Utworz();
    akt->InitProcess();
    akt->Wykonaj(Pozycja::Instrukcja);
    ASSERT_EQ(rozmowy.otwarte.size(), 1u);
    EXPECT_EQ(rozmowy.otwarte[0].toString().toStdString(), StronaInstrukcji(rejestr));
    test::writeFile(katalog / "program/Help/Podrecznik_Pro.pdf", "%PDF");
    akt->Wykonaj(Pozycja::Faq);
    ASSERT_EQ(rozmowy.otwarte.size(), 2u);
    EXPECT_TRUE(rozmowy.otwarte[1].isLocalFile());
    akt->Wykonaj(Pozycja::ZglosBlad);
    EXPECT_EQ(rozmowy.otwarte.back().scheme(), QStringLiteral("mailto"));
}

}  // namespace
}  // namespace tamrisk::tray
