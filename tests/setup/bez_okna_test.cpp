// The real Tamrisk_Install in the unattended mode against the sample data server, under a
// temporary root and XDG folders: a whole installation with the service running, the
// uninstall, a repair and a reinstall, the agreement and version checks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpSocket>

#include <thread>

#include "pomoc_instalatora.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/wpisy_rejestru.h"
#include "store/opening.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the installer binary as a child process against the sample data server and checks what it
// leaves on disk, in the registry files and on the service port. Every run gets its environment
// from the fixture's KorzenTestowy, so the root, HOME and XDG folders all land under the temporary
// folder, and gets the fixture's own free port. Instaluj adds the unattended, licence and server
// arguments to Uruchom, and Uruchom returns a Wynik. Maszyna and Uzytkownik read back the two
// registry files the child wrote. UslugaOdpowiada polls the service port. A Wynik keeps kod at -1
// and both texts empty when the child does not finish within the timeout.
struct Wynik {
    int kod = -1;
    std::string wyjscie;
    std::string bledy;
};

// argc and argv are static because QCoreApplication keeps references to them for as long as it
// lives; the instance check makes repeated fixture construction create only one application.
void Aplikacja() {
    static int argc = 1;
    static char nazwa[] = "setup_process_tests";
    static char* argv[] = {nazwa, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // NOLINT: lives for the test program
}

class BezOkna : public ::testing::Test {
protected:
    // The initialisers depend on declaration order: tmp_ is declared before korzen_, and korzen_
    // before f_, so the temporary path exists before the roots and folders are derived from it.
    BezOkna() : korzen_(tmp_.path()), f_(korzen_.Foldery(true)) { Aplikacja(); }
    ~BezOkna() override {
        // Whatever a test left running stops here.
        MenedzerPlikowPid(f_.dane).Usun();
    }

    // Starts from the runner's environment and lays the temporary-root variables and the fixture's
    // port over it, so the child writes only under tmp_ and serves on port_.
    Wynik Uruchom(const QStringList& args) {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : korzen_.zmienne) env.insert(QString::fromStdString(k), QString::fromStdString(v));
        env.insert("TAMRISK_SERVICE_PORT", QString::number(port_));
        // Turns off leak reports of AddressSanitizer in the child so its exit code reflects the
        // installer alone.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // Removes these so the result does not depend on the shell or elevation the tests were
        // started from.
        env.remove("http_proxy");
        env.remove("SUDO_UID");
        env.remove("PKEXEC_UID");
        p.setProcessEnvironment(env);
        p.start(TAMRISK_INSTALL_BINARY, args);
        Wynik w;
        // Waits at most 240 s; on timeout w keeps kod -1 and the QProcess destructor ends the
        // child.
        if (!p.waitForFinished(240000)) return w;
        w.kod = p.exitCode();
        w.wyjscie = p.readAllStandardOutput().toStdString();
        w.bledy = p.readAllStandardError().toStdString();
        return w;
    }
    // Extra arguments go after the fixed ones, e.g. {"--groups", "all"} gives --unattended
    // --accept-licence --server <host> --groups all.
    Wynik Instaluj(QStringList dodatkowe = {}) {
        return Uruchom(QStringList{"--unattended", "--accept-licence", "--server",
                                   QString::fromStdString(serwer_.host())} +
                       dodatkowe);
    }
    // Each call builds a RejestrSystemu on the same two files the child writes, so it sees the
    // values after the last run.
    std::string Maszyna(const std::string& n) {
        return RejestrSystemu(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika).czytaj(Korzen::Maszyna, kKluczProduktu, n);
    }
    std::string Uzytkownik(const std::string& n) {
        return RejestrSystemu(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika)
            .czytaj(Korzen::Uzytkownik, kKluczProduktu, n);
    }
    // Tries up to 100 times, each with 500 ms to connect, 3 s for the first line and a 100 ms
    // pause. Only a first line starting with "@SERVER:STARTED" counts as an answer.
    bool UslugaOdpowiada() {
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost("127.0.0.1", port_);
            if (s.waitForConnected(500) && s.waitForReadyRead(3000)) {
                if (s.readLine().startsWith("@SERVER:STARTED")) return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    test::TempDir tmp_;
    test::KorzenTestowy korzen_;
    FolderyInstalacji f_;
    test::SerwerTestowy serwer_;
    std::uint16_t port_ = test::WolnyPort();
};

TEST_F(BezOkna, InstallsEverythingStartsTheServiceAndUninstalls) {
    const auto w = Instaluj({"--groups", "all"});
    ASSERT_EQ(w.kod, 0) << w.wyjscie << w.bledy;
    // The unattended output reports one status line per group; Waluty is checked as a sample.
    EXPECT_NE(w.wyjscie.find("Waluty: Zakończono (sukces)"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Instalacja zakończona pomyślnie."), std::string::npos);

    const fs::path program = f_.programDomyslny;
    for (const char* n : {"AktSRV", "Licencja.txt", "Fundusze.exe"}) EXPECT_TRUE(fs::exists(program / n)) << n;
    // owner rwx plus read and execute for group and others, i.e. mode 0755.
    EXPECT_TRUE(fs::status(program / "AktSRV").permissions() == (fs::perms::owner_all | fs::perms::group_read |
                                                                  fs::perms::group_exec | fs::perms::others_read |
                                                                  fs::perms::others_exec));
    for (const char* n : {"Backup/Tamrisk_Install", "Settings/settings.db", "Settings/portfele.db", "Temp", "Pobrane",
                          "install.log"})
        EXPECT_TRUE(fs::exists(f_.dane / n)) << n;
    for (const auto& g : test::SerwerTestowy::Dane().grupy)
        EXPECT_TRUE(fs::exists(f_.dane / "Data" / g.nazwa / "data.db")) << g.nazwa;
    EXPECT_TRUE(fs::exists(f_.uzytkownik / "Settings/portfele.db"));
    // Programs downloaded with the list are never started: the sample installer left no trace.
    EXPECT_TRUE(fs::exists(f_.dane / "install.exe"));

    // These values are written by the installer itself; "Relase" is the entry name as the
    // installer uses it.
    EXPECT_EQ(Maszyna("Wersja"), "75");
    EXPECT_EQ(Maszyna("Katalog"), program.string());
    EXPECT_EQ(Maszyna("Proxy"), "0");
    EXPECT_EQ(Maszyna("PE"), "0");
    EXPECT_EQ(Maszyna("PA"), "");
    EXPECT_EQ(Maszyna("Relase"), "8_2_0");
    EXPECT_NE(Maszyna("LastUpdate_Data"), "");
    EXPECT_EQ(Uzytkownik("Katalog"), f_.dane.string());
    EXPECT_EQ(Uzytkownik("DataAktualizacji"), "Brak");

    // Comparing the unquoted words keeps the check independent of how the Exec line quotes or
    // escapes the path.
    EXPECT_EQ(test::SlowaExec(test::PoleWpisu(f_.autostart / "AktTamrisk.desktop", "Exec")),
              (std::vector<std::string>{program.string() + "Aktualizator", "SLEEP"}));
    EXPECT_EQ(test::PoleWpisu(f_.pulpit / "Tamrisk.desktop", "Name"), "Tamrisk");
    EXPECT_TRUE(fs::exists(f_.grupaProgramu / "Aktualizator Danych.desktop"));
    EXPECT_TRUE(fs::exists(f_.grupaProgramu / "Licencja.desktop"));
    EXPECT_EQ(test::PoleWpisu(f_.wspolne / "applications/Velmora_Portfel.desktop", "MimeType"),
              "application/x-velmora-portfel;");
    EXPECT_NE(test::readFile(f_.wspolne / "mime/packages/tamrisk-rzp.xml").find("*.rzp"), std::string::npos);
    EXPECT_EQ(test::SlowaExec(test::PoleWpisu(f_.wspolne / "applications/tamrisk-uninstall.desktop", "Exec")),
              (std::vector<std::string>{f_.dane.string() + "Backup/Tamrisk_Install", "UNINSTALL"}));

    MenedzerPlikowPid uslugi(f_.dane);
    EXPECT_EQ(uslugi.Stan(), StanUslugi::Dziala);
    EXPECT_TRUE(UslugaOdpowiada());

    // The user's portfolios outlive an uninstall and a new installation.
    test::writeFile(f_.uzytkownik / "Settings/portfele.db", "moje portfele");
    test::writeFile(f_.uzytkownik / "Backup/2026-12-01_portfele.db", "kopia");
    // The uninstall is the same binary with the UNINSTALL argument.
    const auto u = Uruchom({"--unattended", "UNINSTALL"});
    EXPECT_EQ(u.kod, 0) << u.bledy;
    EXPECT_EQ(uslugi.Stan(), StanUslugi::NieZainstalowana);
    EXPECT_FALSE(fs::exists(program / "AktSRV"));
    // The table's data folder goes, while the user's copies written just before must survive.
    EXPECT_FALSE(fs::exists(f_.dane / "Settings"));
    EXPECT_FALSE(fs::exists(f_.autostart / "AktTamrisk.desktop"));
    EXPECT_FALSE(fs::exists(f_.pulpit / "Tamrisk.desktop"));
    EXPECT_EQ(test::readFile(f_.uzytkownik / "Settings/portfele.db"), "moje portfele");
    EXPECT_EQ(test::readFile(f_.uzytkownik / "Backup/2026-12-01_portfele.db"), "kopia");
    // Wersja outlives the uninstall, so a later version check still sees it.
    EXPECT_EQ(Maszyna("Wersja"), "75");
    EXPECT_EQ(Uruchom({"--unattended", "UNINSTALL"}).kod, 0);  // twice

    // The reinstall asks only for Waluty and --no-start, so Akcje gets no data and the service is
    // not installed.
    const auto znowu = Instaluj({"--groups", "Waluty", "--no-start"});
    EXPECT_EQ(znowu.kod, 0) << znowu.bledy;
    EXPECT_EQ(test::readFile(f_.uzytkownik / "Settings/portfele.db"), "moje portfele");
    EXPECT_FALSE(fs::exists(f_.dane / "Data/Akcje/data.db"));
    EXPECT_EQ(uslugi.Stan(), StanUslugi::NieZainstalowana);
}

TEST_F(BezOkna, RepairKeepsTheStoredCopyAndBlanksInPathsWork) {
    const fs::path kopia = f_.dane / "Backup/Tamrisk_Install";
    // A stored copy already in place, so the test can tell whether /Repair rewrites it.
    test::writeFile(kopia, "stara kopia");
    const std::string folder = (tmp_.path() / "Moje Programy").string();
    auto w = Instaluj({"--groups", "Waluty", "--no-start", "--no-shortcuts", "--folder", QString::fromStdString(folder),
                       "/Repair"});
    ASSERT_EQ(w.kod, 0) << w.bledy;
    EXPECT_EQ(test::readFile(kopia), "stara kopia");
    // The installer puts the program into a Tamrisk/ subfolder of the chosen folder.
    const fs::path program = folder + "/Tamrisk/";
    EXPECT_TRUE(fs::exists(program / "AktSRV"));
    // The autostart entry is written even with --no-shortcuts; only the desktop and menu group are
    // left out.
    EXPECT_EQ(test::SlowaExec(test::PoleWpisu(f_.autostart / "AktTamrisk.desktop", "Exec")),
              (std::vector<std::string>{program.string() + "Aktualizator", "SLEEP"}));
    EXPECT_FALSE(fs::exists(f_.pulpit / "Tamrisk.desktop"));
    EXPECT_FALSE(fs::exists(f_.grupaProgramu));

    w = Instaluj({"--groups", "Waluty", "--no-start", "--no-shortcuts"});
    ASSERT_EQ(w.kod, 0) << w.bledy;
    EXPECT_NE(test::readFile(kopia), "stara kopia");  // without /Repair the copy is renewed
}

TEST_F(BezOkna, AgreementVersionAndFailures) {
    // Without --accept-licence the agreement is printed, the exit code is 2 and nothing is
    // created.
    auto w = Uruchom({"--unattended"});
    EXPECT_EQ(w.kod, 2);
    EXPECT_NE(w.wyjscie.find("UMOWA LICENCYJNA"), std::string::npos);
    EXPECT_FALSE(fs::exists(f_.dane));

    // A stored version above the installer's own makes it stop with exit code 1 before creating
    // any folder.
    RejestrSystemu(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika)
        .pisz(Korzen::Maszyna, kKluczProduktu, "Wersja", "76");
    w = Instaluj();
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.bledy.find("Próbujesz zainstalować starszą wersję programu."), std::string::npos) << w.bledy;
    EXPECT_FALSE(fs::exists(f_.dane));

    // A failed investment list still installs the files and reports the failure.
    RejestrSystemu(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika)
        .pisz(Korzen::Maszyna, kKluczProduktu, "Wersja", "75");
    // The sample server fails the investment-list request in "http-500" mode; the installer still
    // lays down the files but exits with 1.
    serwer_.Awaria("LstInw_portfele.php", "http-500", 5);
    w = Instaluj({"--no-start"});
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.bledy.find("Wystąpiły problemy w połączeniu internetowym."), std::string::npos) << w.bledy;
    EXPECT_TRUE(fs::exists(f_.programDomyslny / "Fundusze.exe"));
    EXPECT_NE(test::readFile(f_.dane / "install.log").find("Nie pobrałem listy inwestycji"), std::string::npos);

    serwer_.Awaria("LstInw_portfele.php", "brak");
    // With the list request set to "brak", the remaining failure is the unknown group name: exit
    // code 1 and a message naming the group.
    w = Instaluj({"--groups", "NieMaTakiej", "--no-start"});
    EXPECT_EQ(w.kod, 1);
    EXPECT_NE(w.bledy.find("Nie ma grupy NieMaTakiej"), std::string::npos) << w.bledy;
}

}  // namespace
}  // namespace tamrisk
