// The service link end to end: the tray program against the real AktSRV on a free
// port with the sample data server (states, menu items, AfterUpdate, a killed and a
// restarted service), and against a scripted peer for what the real service does
// not send on demand (URL lines, an over-long line, lines during a modal window).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

#include <csignal>
#include <optional>

#include <QTimer>

#include "aplikacja.h"
#include "common/day.h"
#include "platform/build_settings.h"
#include "platform/registry.h"
#include "store/opening.h"
#include "tests/support/serwer_testowy.h"
#include "tests/service/proces_uslugi.h"
#include "tests/support/temp_dir.h"
#include "tray/ui/aktualizator.h"
#include "tray/ui/lacze_uslugi.h"
#include "tray/ui/menu_zasobnika.h"

namespace tamrisk::tray {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Lacze : public ::testing::Test {
protected:
    const bool aplikacja_ = (test::ZapewnijAplikacjeWidzetow(), true);
    test::TempDir katalog;
    fs::path root = katalog.path() / "root";
    fs::path dane = test::KatalogDanychPod(root);
    fs::path uzytkownik = katalog.path() / "uzytkownik/";
    RejestrSystemu rejestr = test::RejestrPod(root);
    test::RozmowyTestowe rozmowy;
    std::unique_ptr<Aktualizator> akt;
    std::vector<StanLacza> stany;

    void SetUp() override {
        fs::create_directories(dane / "Settings");
        auto b = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(dane), {});
        ASSERT_TRUE(b) << b.error();
        rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "CONN_TEST", "0");
        rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "Debug", "1");
    }

    void UtworzTray(std::uint16_t port) {
        KonfiguracjaAktualizatora k;
        k.port = port;
        k.katalogDanych = dane;
        k.priorytetJalowy = false;
        k.katalogUzytkownika = uzytkownik;
        k.katalogProgramuDomyslny = root / "opt/Harvenco/Tamrisk/";
        k.formaty = FormatyLokalne::polskie();
        k.opoznienieMs = 3600000;  // InitProcess is called by the test
        akt = std::make_unique<Aktualizator>(std::move(k), rejestr, rozmowy);
        QObject::connect(akt.get(), &Aktualizator::zmienionoStan, [this] {
            if (stany.empty() || stany.back() != akt->Model().Lacze()) stany.push_back(akt->Model().Lacze());
        });
        akt->InitProcess();
    }

    bool Czekaj(StanLacza s, std::chrono::milliseconds limit = 20s) {
        return test::CzekajNa([&] { return akt->Model().Lacze() == s; }, limit);
    }
    bool Wlaczona(Pozycja p) { return akt->Menu().Akcja(p)->isEnabled(); }
};

TEST_F(Lacze, FollowsTheRealServiceThroughAPassAKillAndARestart) {
    test::SerwerTestowy serwer;
    rejestr.pisz(Korzen::Maszyna, kKluczProduktu, kUstawienieSerwerDanych, serwer.host());
    auto usluga = std::make_unique<test::ProcesUslugi>(root);
    std::string blad;
    ASSERT_TRUE(usluga->Start(blad)) << blad;
    const std::uint16_t port = usluga->port();

    UtworzTray(port);
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("0"));
    ASSERT_TRUE(Czekaj(StanLacza::Polaczony));
    EXPECT_TRUE(Wlaczona(Pozycja::Pobierz));
    EXPECT_TRUE(Wlaczona(Pozycja::Ustawienia));
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("1"));
    // The eight SET lines follow "STARTED": automatic updating on, its hint.
    ASSERT_TRUE(test::CzekajNa([&] { return akt->Model().Podpowiedz().rfind("Tamrisk\r", 0) == 0; }));

    stany.clear();
    const int przed = akt->LiczbaAfterUpdate();
    akt->Wykonaj(Pozycja::Pobierz);
    EXPECT_FALSE(Wlaczona(Pozycja::Pobierz));
    ASSERT_TRUE(test::CzekajNa([&] { return akt->LiczbaAfterUpdate() > przed; }, 60s));
    const auto pobieranie = std::find(stany.begin(), stany.end(), StanLacza::Pobieranie);
    ASSERT_NE(pobieranie, stany.end());
    ASSERT_NE(pobieranie + 1, stany.end());
    EXPECT_EQ(*(pobieranie + 1), StanLacza::Pobrano);
    EXPECT_TRUE(Wlaczona(Pozycja::Pobierz));
    EXPECT_EQ(rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, "Aktualizacja"), "0");

    // The service may run as root and the tray program as a user: what the service and
    // its pass write must be readable by others (under the usual umask 022).
    for (const auto& w : fs::recursive_directory_iterator(dane)) {
        const auto prawa = w.status().permissions();
        const auto potrzebne = w.is_directory() ? (fs::perms::others_read | fs::perms::others_exec) : fs::perms::others_read;
        EXPECT_EQ(prawa & potrzebne, potrzebne) << w.path();
    }

    usluga->Sygnal(SIGKILL);
    ASSERT_TRUE(usluga->Czekaj(10s));
    ASSERT_TRUE(Czekaj(StanLacza::Rozlaczony));
    EXPECT_FALSE(Wlaczona(Pozycja::Pobierz));
    EXPECT_FALSE(Wlaczona(Pozycja::Ustawienia));
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("0"));

    usluga = std::make_unique<test::ProcesUslugi>(root, std::map<std::string, std::string>{
                                                            {"TAMRISK_SERVICE_PORT", std::to_string(port)}});
    ASSERT_TRUE(usluga->Start(blad)) << blad;
    ASSERT_TRUE(Czekaj(StanLacza::Polaczony, 30s));
    EXPECT_TRUE(Wlaczona(Pozycja::Pobierz));
    EXPECT_TRUE(Wlaczona(Pozycja::Ustawienia));
}

// A peer that speaks the service's side of the protocol as the test scripts it.
class PeerTestowy {
public:
    PeerTestowy() {
        serwer_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&serwer_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = serwer_.nextPendingConnection()) {
                klient_ = s;
                ++polaczenia_;
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { odebrane_ += s->readAll(); });
            }
        });
    }
    std::uint16_t port() const { return serwer_.serverPort(); }
    bool CzekajNaKlienta(int ktory = 1) {
        return test::CzekajNa([&] { return polaczenia_ >= ktory && klient_; });
    }
    void Wyslij(const QByteArray& linie) {
        klient_->write(linie);
        klient_->flush();
    }
    QByteArray& Odebrane() { return odebrane_; }
    int Polaczenia() const { return polaczenia_; }

private:
    QTcpServer serwer_;
    QPointer<QTcpSocket> klient_;
    QByteArray odebrane_;
    int polaczenia_ = 0;
};

TEST_F(Lacze, DebugFirstThenBalloonListsAndSettings) {
    PeerTestowy peer;
    UtworzTray(peer.port());
    ASSERT_TRUE(peer.CzekajNaKlienta());
    ASSERT_TRUE(test::CzekajNa([&] { return peer.Odebrane().size() >= 7; }));
    EXPECT_EQ(peer.Odebrane(), QByteArray("DEBUG\r\n"));
    // Connected but not announced: still the look of "Rozlaczony".
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("0"));
    EXPECT_FALSE(Wlaczona(Pozycja::Pobierz));

    peer.Wyslij("@server:STARTED\r\n@SERVER:SET 0 46005\r\n@SERVER:SET 1 12:00:01 reszta\r\n@SERVER:SET 2 0\r\n"
                "@SERVER:URL 4 http://www.harvenco.pl/nowosci#Nowa wersja#Kliknij#\r\n");
    ASSERT_TRUE(test::CzekajNa([&] { return akt->OstatniDymek() == QStringLiteral("Nowa wersja\nKliknij"); }));
    EXPECT_EQ(akt->Model().Lacze(), StanLacza::Polaczony);
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("2"));
    EXPECT_EQ(akt->Model().OstatniDzien(), 46005);
    EXPECT_EQ(akt->Model().OstatniCzas(), "12:00:01");
    EXPECT_EQ(akt->Model().CelDymka(), "http://www.harvenco.pl/nowosci");

    // Commands go out as 7-bit ASCII lines.
    peer.Odebrane().clear();
    akt->Wykonaj(Pozycja::Pobierz);
    akt->Wykonaj(Pozycja::AktualizacjaAutomatyczna);
    ASSERT_TRUE(test::CzekajNa([&] { return peer.Odebrane().count('\n') >= 2; }));
    EXPECT_EQ(peer.Odebrane(), QByteArray("POBIERZ\r\nREGW Auto 1\r\n"));

    // A balloon without an address clears the click target.
    peer.Wyslij("@SERVER:URL 4 Linia jeden#Linia dwa#\r\n");
    ASSERT_TRUE(test::CzekajNa([&] { return akt->OstatniDymek() == QStringLiteral("Linia jeden\nLinia dwa"); }));
    EXPECT_EQ(akt->Model().CelDymka(), "");

    // URL 0 opens web addresses, never a program.
    peer.Wyslij("@SERVER:URL 0 /bin/sh\r\n@SERVER:URL 0 http://www.harvenco.pl/\r\n");
    ASSERT_TRUE(test::CzekajNa([&] { return !rozmowy.otwarte.empty(); }));
    ASSERT_EQ(rozmowy.otwarte.size(), 1u);
    EXPECT_EQ(rozmowy.otwarte[0], QUrl("http://www.harvenco.pl/"));
}

TEST_F(Lacze, LinesDuringAModalMessageWaitForIt) {
    PeerTestowy peer;
    UtworzTray(peer.port());
    ASSERT_TRUE(peer.CzekajNaKlienta());
    peer.Wyslij("@SERVER:STARTED\r\n");
    ASSERT_TRUE(Czekaj(StanLacza::Polaczony));

    // The page's address is a closed loopback port: the window shows its error text.
    // The window runs its own event loop inside the handler, so the test looks at
    // the state from a timer while the window is open, and then closes it.
    std::optional<StanLacza> wOknie;
    QTimer zegar;
    zegar.setInterval(50);
    int tyki = 0;
    QObject::connect(&zegar, &QTimer::timeout, [&] {
        QWidget* okno = QApplication::activeModalWidget();
        if (!okno || ++tyki < 6) return;  // 300 ms with POBIERAM already received
        wOknie = akt->Model().Lacze();
        zegar.stop();
        okno->close();
    });
    zegar.start();
    peer.Wyslij("@SERVER:URL 2 http://127.0.0.1:9/komunikat\r\n@SERVER:POBIERAM\r\n");
    ASSERT_TRUE(Czekaj(StanLacza::Pobieranie, 10s));
    ASSERT_TRUE(wOknie.has_value());
    EXPECT_EQ(*wOknie, StanLacza::Polaczony);  // POBIERAM waited for the window
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("animacja"));
}

TEST_F(Lacze, OverlongLineDropsTheConnectionAndReconnectsPaced) {
    PeerTestowy peer;
    UtworzTray(peer.port());
    ASSERT_TRUE(peer.CzekajNaKlienta());
    peer.Wyslij("@SERVER:STARTED\r\n");
    ASSERT_TRUE(Czekaj(StanLacza::Polaczony));
    peer.Wyslij("@SERVER:URL 4 " + QByteArray(LaczeUslugi::kMaksDlugoscLinii, 'x') + "#\r\n");
    ASSERT_TRUE(Czekaj(StanLacza::Rozlaczony));
    EXPECT_TRUE(akt->OstatniDymek().isEmpty());
    // The link comes back by itself.
    ASSERT_TRUE(peer.CzekajNaKlienta(2));
    peer.Wyslij("@SERVER:STARTED\r\n");
    ASSERT_TRUE(Czekaj(StanLacza::Polaczony));
}

TEST_F(Lacze, NoServiceMeansFewAttemptsNotABusyLoop) {
    // A port nobody listens on: refused at once, every time.
    QTcpServer zajety;
    ASSERT_TRUE(zajety.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = zajety.serverPort();
    zajety.close();
    UtworzTray(port);
    QTest::qWait(3500);
    EXPECT_EQ(akt->Model().Lacze(), StanLacza::Rozlaczony);
    EXPECT_EQ(akt->ObrazIkony(), QStringLiteral("0"));
    EXPECT_FALSE(Wlaczona(Pozycja::Pobierz));
    // Attempts at 0, 1, 3 s (and 7 s): a handful, not thousands.
    EXPECT_LE(akt->Lacze()->LiczbaProb(), 4);
    EXPECT_GE(akt->Lacze()->LiczbaProb(), 2);
}

}  // namespace
}  // namespace tamrisk::tray
