// tamrisk-cli against the real service, and the service manager with AktSRV.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <thread>

#include "platform/build_settings.h"
#include "platform/process.h"
#include "platform/service_manager.h"
#include "proces_uslugi.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Outcome of one child run. kod stays -1 when the program did not finish within the wait, so a
// hung run fails any exit-code check instead of passing as 0.
struct Wynik {
    int kod = -1;
    std::string wyjscie;
    std::string bledy;
};

// Runs a program with TAMRISK_ROOT set to the test root and waits up to 120 s.
// TAMRISK_SERVICE_PORT is removed from the copied environment so a value set in this process with
// qputenv does not reach the child. Leak detection is switched off for the child. Both streams are
// read only after the program has ended.
Wynik Uruchom(const QString& program, const QStringList& args, const fs::path& root) {
    // QProcess needs an application object, and this creates one only once for the whole run.
    test::ZapewnijAplikacje();
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMRISK_ROOT", QString::fromStdString(root.string()));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.remove("TAMRISK_SERVICE_PORT");
    p.setProcessEnvironment(env);
    p.start(program, args);
    Wynik w;
    // On time-out the default Wynik comes back with kod -1 and empty texts.
    if (!p.waitForFinished(120000)) return w;
    w.kod = p.exitCode();
    w.wyjscie = p.readAllStandardOutput().toStdString();
    w.bledy = p.readAllStandardError().toStdString();
    return w;
}

// Runs the CLI binary whose path comes from the build settings.
Wynik Cli(const QStringList& args, const fs::path& root) { return Uruchom(TAMRISK_CLI_BINARY, args, root); }

// Starts a real service, drives the CLI against its port, and checks the printed text, the exit
// code and what the commands left in the registry.
TEST(UslugaCli, TalksToTheRunningService) {
    test::TempDir katalog;
    const fs::path root = katalog.path() / "root";
    auto rejestr = test::RejestrPod(root);
    // CONN_TEST "0" is what the status line later reports as "Sprawdzanie połączenia: nie". The
    // data server value is read back at the end to show that a refused set wrote nothing.
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "CONN_TEST", "0");
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, kUstawienieSerwerDanych, "127.0.0.1:1");
    test::ProcesUslugi proces(root);
    std::string blad;
    ASSERT_TRUE(proces.Start(blad)) << blad;
    // The service is started with port 0, so its port is known only after Start has parsed it from
    // the service log.
    const QString port = QString::number(proces.port());

    const auto status = Cli({"--port", port, "status"}, root);
    EXPECT_EQ(status.kod, 0) << status.bledy;
    EXPECT_NE(status.wyjscie.find("Aktualizacja automatyczna: tak"), std::string::npos) << status.wyjscie;
    EXPECT_NE(status.wyjscie.find("Sprawdzanie połączenia: nie"), std::string::npos) << status.wyjscie;

    struct Przypadek {
        QStringList args;
        int kod;
        const char* tekst;
    };
    // Each row holds the arguments after --port, the expected exit code and a text expected in the
    // output. In the expected codes, 0 means done and 1 means the service refused (DataServer is
    // not a name REGW accepts). Code 2 covers a group name with a space, a non-numeric rollback
    // and an unknown command.
    const std::vector<Przypadek> tabela = {
        {{"set", "Auto", "0"}, 0, "Wykonano: REGW Auto 0"},
        {{"set", "DataServer", "10.0.0.1"}, 1, "odmówiła"},
        {{"watch", "Fundusze", "on"}, 0, "Wykonano: AKT ON Fundusze"},
        {{"watch", "Dwa slowa", "on"}, 2, "jednym słowem"},
        {{"rollback", "abc"}, 2, "liczby"},
        {{"rollback", "2"}, 0, "Wykonano: COFNIJ 2"},
        {{"delete", "30000126"}, 0, "Wykonano: KASUJ 30000126"},
        {{"frobnicate"}, 2, "nieznane"},
        {{"update"}, 0, "Pobieranie zakończone"},
    };
    // Rows run in order against the same service, so the "set Auto 0" row is what the registry
    // check after the loop sees.
    for (const auto& p : tabela) {
        QStringList args = {"--port", port};
        args += p.args;
        const auto w = Cli(args, root);
        EXPECT_EQ(w.kod, p.kod) << p.args.join(' ').toStdString() << "\n" << w.wyjscie << w.bledy;
        // The text may be on either stream, so stdout and stderr are searched as one string.
        EXPECT_NE((w.wyjscie + w.bledy).find(p.tekst), std::string::npos) << p.args.join(' ').toStdString() << "\n"
                                                                         << w.wyjscie << w.bledy;
    }
    // Auto is "0" because of the set row, and DataServer still holds the value written before the
    // service started.
    EXPECT_EQ(rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, "Auto"), "0");
    EXPECT_EQ(rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, kUstawienieSerwerDanych), "127.0.0.1:1");
}

TEST(UslugaCli, SaysSoWhenTheServiceIsNotRunning) {
    test::TempDir katalog;
    // Listening on port 0 lets the system pick a free port. The server closes at the end of the
    // block, so nothing listens there when the CLI connects.
    quint16 wolny = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        wolny = s.serverPort();
    }
    const auto w = Cli({"--port", QString::number(wolny), "status"}, katalog.path());
    // Exit code 3 is what the CLI is expected to give when nothing answers on the port.
    EXPECT_EQ(w.kod, 3);
    EXPECT_NE(w.bledy.find("usługa nie działa"), std::string::npos) << w.bledy;
}

// The pid-file manager with the real program: install, start, status, stop, delete.
TEST(UslugaMenedzer, PidFileManagerRunsAktSRV) {
    test::TempDir katalog;
    const fs::path root = katalog.path() / "root";
    auto rejestr = test::RejestrPod(root);
    // Only the process environment is prepared here; the manager-started AktSRV picks up
    // TAMRISK_ROOT, port 0 and the ASan option from this test process.
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "CONN_TEST", "0");
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, kUstawienieSerwerDanych, "127.0.0.1:1");
    // The started service inherits this environment.
    qputenv("TAMRISK_ROOT", QByteArray::fromStdString(root.string()));
    qputenv("TAMRISK_SERVICE_PORT", "0");
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
    // The manager keeps its pid file under the data root, so every call below works on that one
    // directory.
    MenedzerPlikowPid m(test::KatalogDanychPod(root));

    EXPECT_EQ(m.Stan(), StanUslugi::NieZainstalowana);
    // With nothing installed, stopping still reports success.
    EXPECT_TRUE(m.Zatrzymaj());  // nothing to stop
    ASSERT_TRUE(m.Zainstaluj({TAMRISK_AKTSRV_BINARY, {}}));
    EXPECT_EQ(m.Stan(), StanUslugi::Zatrzymana);
    ASSERT_TRUE(m.Uruchom());
    EXPECT_EQ(m.Stan(), StanUslugi::Dziala);
    ASSERT_TRUE(m.Uruchom());  // already running: still one process
    // The pid is read before stopping so it can be checked afterwards, once the pid file is gone.
    const auto pid = CzytajPlikPid(m.PlikPid());
    ASSERT_TRUE(pid);
    // The service comes up on its data root.
    for (int i = 0; i < 200 && !fs::exists(test::KatalogDanychPod(root) / "Backup/settings.db"); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(fs::exists(test::KatalogDanychPod(root) / "Backup/settings.db"));
    // Its messages go to its log, not to the terminal of whoever started it.
    for (int i = 0; i < 200 && test::readFile(test::KatalogDanychPod(root) / "Log/AktSRV.log").find("Nasluchuje") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_NE(test::readFile(test::KatalogDanychPod(root) / "Log/AktSRV.log").find("Nasluchuje na 127.0.0.1:"), std::string::npos);
    EXPECT_TRUE(m.Zatrzymaj());
    EXPECT_EQ(m.Stan(), StanUslugi::Zatrzymana);
    // After the stop, the pid read earlier no longer belongs to a running AktSRV.
    EXPECT_FALSE(ProcesDziala(*pid, TAMRISK_AKTSRV_BINARY));
    ASSERT_TRUE(m.Usun());
    EXPECT_EQ(m.Stan(), StanUslugi::NieZainstalowana);
    // Unset so later tests, which copy this process's environment, do not inherit the root or the
    // port.
    qunsetenv("TAMRISK_SERVICE_PORT");
    qunsetenv("TAMRISK_ROOT");
}

TEST(UslugaMenedzer, InstallAndUninstallThroughTheProgram) {
    test::TempDir katalog;
    const fs::path root = katalog.path() / "root";
    auto rejestr = test::RejestrPod(root);
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "CONN_TEST", "0");
    qputenv("TAMRISK_SERVICE_PORT", "0");
    // The program's own /install /silent run is expected to leave the service installed and
    // already running.
    const auto inst = Uruchom(TAMRISK_AKTSRV_BINARY, {"/install", "/silent"}, root);
    qunsetenv("TAMRISK_SERVICE_PORT");
    EXPECT_EQ(inst.kod, 0) << inst.bledy;
    // A new manager on the same data root sees the state that the program's pid file records.
    MenedzerPlikowPid m(test::KatalogDanychPod(root));
    EXPECT_EQ(m.Stan(), StanUslugi::Dziala);
    const auto odinst = Uruchom(TAMRISK_AKTSRV_BINARY, {"/uninstall"}, root);
    EXPECT_EQ(odinst.kod, 0) << odinst.bledy;
    EXPECT_EQ(m.Stan(), StanUslugi::NieZainstalowana);
}

TEST(UslugaMenedzer, SystemdUnitText) {
    // TrescJednostki is static and only builds text, so the unit content is checked without
    // touching systemd. The ExecStart path is expected in quotes.
    const auto t = MenedzerSystemd::TrescJednostki({"/opt/Harvenco/Tamrisk/AktSRV", {}});
    EXPECT_NE(t.find("Description=Aktualizator Tamrisk"), std::string::npos);
    EXPECT_NE(t.find("ExecStart=\"/opt/Harvenco/Tamrisk/AktSRV\""), std::string::npos);
    EXPECT_NE(t.find("WantedBy=multi-user.target"), std::string::npos);
}

}  // namespace
}  // namespace tamrisk
