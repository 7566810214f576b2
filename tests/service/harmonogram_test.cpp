// The schedule in-process: the service object on this thread's event loop, with the
// reachability test pointed at a loopback port that answers or does not.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <algorithm>
#include <functional>

#include "platform/build_settings.h"
#include "proces_uslugi.h"
#include "service/usluga.h"
#include "store/opening.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A name server on `dns` that answers every A query with localhost = 127.0.0.1, or,
// while `znany` says no, with "no such name"; it keeps the queries in `pytania`.
void OdpowiadajLocalhost(QUdpSocket& dns, std::vector<std::string>& pytania,
                         std::function<bool()> znany = [] { return true; }) {
    QObject::connect(&dns, &QUdpSocket::readyRead, [&dns, &pytania, znany] {
        while (dns.hasPendingDatagrams()) {
            QByteArray d(static_cast<int>(dns.pendingDatagramSize()), '\0');
            QHostAddress od;
            quint16 port = 0;
            dns.readDatagram(d.data(), d.size(), &od, &port);
            pytania.emplace_back(d.constData(), static_cast<std::size_t>(d.size()));
            d[2] = '\x81';
            if (znany()) {
                d[3] = '\x80';
                d[7] = 1;  // one answer: localhost A 127.0.0.1
                d.append(QByteArray("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x7F\x00\x00\x01", 16));
            } else {
                d[3] = '\x83';  // NXDOMAIN, no answer
            }
            dns.writeDatagram(d, od, port);
        }
    });
}

// A free UDP port on the loopback, with nothing listening on it (yet).
quint16 WolnyPortUdp() {
    QUdpSocket s;
    if (!s.bind(QHostAddress::LocalHost, 0)) return 0;
    return s.localPort();
}

class UslugaHarmonogram : public ::testing::Test {
protected:
    test::TempDir katalog;
    fs::path root = katalog.path() / "root";
    RejestrSystemu rejestr = test::RejestrPod(root);
    std::vector<std::string> log;
    std::unique_ptr<TUsluga> usluga;

    void SetUp() override { test::ZapewnijAplikacje(); }
    void TearDown() override {
        if (usluga) {
            // Let a pass that started end before the object goes.
            Czekaj([this] { return !usluga->PrzebiegTrwa(); }, 60s);
            usluga->Zakoncz(5s);
            usluga.reset();
        }
    }

    void Pisz(std::string_view n, std::string_view w) { ASSERT_TRUE(rejestr.pisz(Korzen::Maszyna, kKluczProduktu, n, w)); }

    void Uruchom(int ponowienieTestuMs = 300000) {
        KonfiguracjaUslugi k;
        k.ponowienieTestuMs = ponowienieTestuMs;
        k.katalogDanych = test::KatalogDanychPod(root);
        k.katalogProgramuDomyslny = root / "opt/Harvenco/Tamrisk/";
        k.port = 0;
        k.opoznienieStartuMs = 0;
        k.pierwszyTerminMs = 50;
        k.log = [this](std::string_view l) { log.emplace_back(l); };
        usluga = std::make_unique<TUsluga>(k, rejestr);
        usluga->Uruchom();
    }

    bool Czekaj(const std::function<bool()>& warunek, std::chrono::milliseconds limit) {
        const QDeadlineTimer termin(limit);
        while (!warunek()) {
            if (termin.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool Zalogowano(const std::string& linia) { return std::find(log.begin(), log.end(), linia) != log.end(); }
};

TEST_F(UslugaHarmonogram, NoNameResolutionMeansNoPassAndATryIn300Seconds) {
    // A port nothing listens on: the query fails at once.
    const quint16 port = WolnyPortUdp();
    ASSERT_NE(port, 0);
    Pisz(kUstawienieSerwerDanych, "dane.example:8080");
    Pisz(kUstawienieSerwerDns, "127.0.0.1:" + std::to_string(port));
    Uruchom();
    ASSERT_TRUE(Czekaj([this] { return Zalogowano("Polaczenie: 300000 ms"); }, 20s)) << ::testing::PrintToString(log);
    EXPECT_FALSE(usluga->PrzebiegTrwa());
    EXPECT_FALSE(Zalogowano("Przebieg: start"));
    EXPECT_EQ(usluga->InterwalPolaczenia(), 300000);
    EXPECT_TRUE(usluga->PolaczenieAktywne());
}

TEST_F(UslugaHarmonogram, AnAnswerWithAnAddressStartsAScheduledPass) {
    test::SerwerTestowy serwer;
    QUdpSocket dns;
    ASSERT_TRUE(dns.bind(QHostAddress::LocalHost, 0));
    std::vector<std::string> pytania;
    OdpowiadajLocalhost(dns, pytania);
    Pisz(kUstawienieSerwerDanych, "localhost:" + std::to_string(serwer.port()));
    Pisz(kUstawienieSerwerDns, "127.0.0.1:" + std::to_string(dns.localPort()));
    Uruchom();
    ASSERT_TRUE(Czekaj([this] { return Zalogowano("Przebieg: start"); }, 20s)) << ::testing::PrintToString(log);
    ASSERT_EQ(pytania.size(), 1u);
    EXPECT_NE(pytania[0].find(std::string("\x09localhost\x00\x00\x01\x00\x01", 15)), std::string::npos);
    ASSERT_TRUE(Czekaj([this] { return Zalogowano("Przebieg: koniec"); }, 60s));
    // A pass with no watched groups asks for the engine's start delay.
    EXPECT_EQ(usluga->InterwalPolaczenia(), 7200000);
}

TEST_F(UslugaHarmonogram, ConnectionTestOffStartsThePassDirectly) {
    Pisz("CONN_TEST", "0");
    Pisz(kUstawienieSerwerDanych, "127.0.0.1:1");
    Pisz(kUstawienieSerwerDns, "127.0.0.1:1");
    Uruchom();
    ASSERT_TRUE(Czekaj([this] { return Zalogowano("Przebieg: koniec"); }, 30s)) << ::testing::PrintToString(log);
    EXPECT_FALSE(Zalogowano("Brak polaczenia z serwerem nazw"));
}

TEST_F(UslugaHarmonogram, RepeatedFailedTestsAreToldOnceAndTheReturnOnce) {
    test::SerwerTestowy serwer;
    // The name server knows no data server at first.
    bool znany = false;
    QUdpSocket dns;
    ASSERT_TRUE(dns.bind(QHostAddress::LocalHost, 0));
    std::vector<std::string> pytania;
    OdpowiadajLocalhost(dns, pytania, [&] { return znany; });
    Pisz(kUstawienieSerwerDanych, "localhost:" + std::to_string(serwer.port()));
    Pisz(kUstawienieSerwerDns, "127.0.0.1:" + std::to_string(dns.localPort()));
    // Retries every 20 ms instead of every 5 minutes.
    Uruchom(20);
    ASSERT_TRUE(Czekaj([this] { return usluga->Port() != 0; }, 10s));

    QTcpSocket klient;
    std::string odebrane;
    QObject::connect(&klient, &QTcpSocket::readyRead, [&] { odebrane += klient.readAll().toStdString(); });
    klient.connectToHost(QHostAddress::LocalHost, usluga->Port());
    ASSERT_TRUE(Czekaj([&] { return odebrane.find("SET 7") != std::string::npos; }, 10s)) << odebrane;
    auto dymki = [&] {
        std::vector<std::string> w;
        for (std::size_t p = odebrane.find("@SERVER:URL 4 "); p != std::string::npos;
             p = odebrane.find("@SERVER:URL 4 ", p + 1)) {
            w.push_back(odebrane.substr(p, odebrane.find("\r\n", p) - p));
        }
        return w;
    };
    const auto nieudane = [this] { return std::count(log.begin(), log.end(), "Brak polaczenia z serwerem nazw"); };

    ASSERT_TRUE(Czekaj([&] { return nieudane() >= 8; }, 30s)) << ::testing::PrintToString(log);
    EXPECT_FALSE(Zalogowano("Przebieg: start"));
    EXPECT_EQ(dymki(), std::vector<std::string>{"@SERVER:URL 4 Brak polaczenia z serwerem danych#"});

    // The name is known again: the pass that follows brings the one word of relief.
    znany = true;
    ASSERT_TRUE(Czekaj([this] { return Zalogowano("Przebieg: koniec"); }, 60s)) << ::testing::PrintToString(log);
    ASSERT_TRUE(Czekaj([&] { return odebrane.find("POBRALEM") != std::string::npos; }, 10s)) << odebrane;
    EXPECT_EQ(dymki(), (std::vector<std::string>{
                           "@SERVER:URL 4 Brak polaczenia z serwerem danych#",
                           "@SERVER:URL 4 Polaczenie z serwerem danych przywrocone#Dane sa aktualne#"}));
}

}  // namespace
}  // namespace tamrisk
