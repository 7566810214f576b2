// The request layer against the sample data server: failures become the specified
// results, redirects and proxy settings behave, archive replies report progress and
// respect the size limit.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/endpoints.h"
#include "engine/klient_serwera.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::SerwerTestowy;

// Collects what the client reports through its observer: log lines, the last progress maximum (-1
// until set) and every progress position, in order.
struct Zapis {
    std::vector<std::string> log;
    std::int64_t maks = -1;
    std::vector<std::int64_t> pozycje;
};

// The client gets a fresh cookie store. Its observer writes into z by reference, so z must outlive
// the returned client.
KlientSerwera Klient(const std::string& host, Zapis& z, std::chrono::milliseconds cisza = std::chrono::milliseconds(10000),
                     LimityOdpowiedzi limity = {}, UstawieniaPolaczenia proxy = {}) {
    KonfiguracjaPolaczenia k;
    k.hostSerwera = host;
    k.ciszaMaks = cisza;
    k.limity = limity;
    k.polaczenie = proxy;
    k.ciasteczka = std::make_shared<MagazynCiasteczek>();
    KlientSerwera::Obserwator o;
    o.log = [&z](const std::string& l) { z.log.push_back(l); };
    o.maksPostepu = [&z](std::int64_t n) { z.maks = n; };
    o.pozycjaPostepu = [&z](std::int64_t n) { z.pozycje.push_back(n); };
    return KlientSerwera(k, o);
}

std::string Grupa() { return SerwerTestowy::Dane().grupy.front().nazwa; }

// For each failure mode the reply must start with "ERR : ". Exactly one EXCEPT log line must also
// be written, holding the same message without that six-character prefix.
TEST(ZapytajSerwer, FailuresGiveErrTextAndLine1012) {
    dataserver::OpcjeSerwera opcje;
    // The server stalls for 4 s while the client allows only 1 s of silence, so the "cisza" case
    // ends in the client's read timeout.
    opcje.przestoj = std::chrono::milliseconds(4000);
    SerwerTestowy serwer(opcje);
    struct Przypadek {
        const char* tryb;
        const char* wKomunikacie;  // part of the failure's message
    };
    const Przypadek przypadki[] = {{"http-500", "500"}, {"cisza", "Read timed out."}, {"urwane", ""}};
    for (const auto& p : przypadki) {
        Zapis z;
        auto klient = Klient(serwer.host(), z, std::chrono::milliseconds(1000));
        serwer.Awaria("LstIdx_portfele", p.tryb);
        // The failure mode is set just before this request, so each case hits only this request.
        const std::string odp = klient.ZapytajSerwer(endpoint::kLstIdx, endpoint::LstIdx(Grupa()));
        EXPECT_EQ(odp.rfind("ERR : ", 0), 0u) << p.tryb << ": " << odp;
        EXPECT_NE(odp.find(p.wKomunikacie), std::string::npos) << p.tryb << ": " << odp;
        ASSERT_EQ(z.log.size(), 1u) << p.tryb;
        EXPECT_EQ(z.log[0], "EXCEPT Line 1012: " + odp.substr(6)) << p.tryb;
    }
    // Nobody listening.
    Zapis z;
    // Nothing normally listens on loopback port 1, so the connection itself fails and gives an
    // error reply.
    auto nikt = Klient("127.0.0.1:1", z);
    EXPECT_EQ(nikt.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()).rfind("ERR : ", 0), 0u);
}

TEST(ZapytajSerwer, FollowsRedirectAndIgnoresEnvironmentProxyWhenOff) {
    SerwerTestowy serwer;
    Zapis z;
    auto klient = Klient(serwer.host(), z);
    // The redirect must be followed through to a reply that carries the <END> marker.
    serwer.Awaria("LstInw_portfele", "przekierowanie");
    EXPECT_NE(klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()).find("<END>"), std::string::npos);

    // A proxy in the environment must not be used when the proxy is off...
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    // Both spellings of the proxy variable point at a dead port. A reply with <END> therefore
    // shows that the request went straight to the server.
    const std::string bezProxy = klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw());
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_NE(bezProxy.find("<END>"), std::string::npos) << bezProxy;

    // ...and the configured one is used when it is on (here: one that does not exist).
    auto przezProxy = Klient(serwer.host(), z, std::chrono::milliseconds(10000), {}, {true, "127.0.0.1", 1});
    EXPECT_EQ(przezProxy.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()).rfind("ERR : ", 0), 0u);
}

TEST(PobierzArchiwum, ToFileAndToMemoryWithProgressAndLimits) {
    SerwerTestowy serwer;
    test::TempDir d;
    const auto& plik = SerwerTestowy::Dane().plikiProgramu.front();
    // The archive name is the zip file name up to its first dot.
    const std::string nazwa = plik.zip.substr(0, plik.zip.find('.'));

    Zapis z;
    auto klient = Klient(serwer.host(), z);
    EXPECT_EQ(klient.PobierzDoPliku(endpoint::kGetZip, endpoint::GetZip(nazwa), d / "a.zip"), "1");
    const std::string zip = test::readFile(d / "a.zip");
    EXPECT_FALSE(zip.empty());
    // The progress maximum and the last progress position both equal the number of bytes saved.
    EXPECT_EQ(z.maks, static_cast<std::int64_t>(zip.size()));
    ASSERT_FALSE(z.pozycje.empty());
    EXPECT_EQ(z.pozycje.back(), static_cast<std::int64_t>(zip.size()));

    // An empty archive gives "0" (the file is there, empty); a cut one leaves no file.
    serwer.Awaria("get_zip", "zip-pusty");
    // An empty archive reports "0", and the file is still created.
    EXPECT_EQ(klient.PobierzDoPliku(endpoint::kGetZip, endpoint::GetZip(nazwa), d / "b.zip"), "0");
    serwer.Awaria("get_zip", "urwane");
    test::writeFile(d / "c.zip", "old");
    // A cut transfer also reports "0", and it removes the stale file that was written just before.
    EXPECT_EQ(klient.PobierzDoPliku(endpoint::kGetZip, endpoint::GetZip(nazwa), d / "c.zip"), "0");
    EXPECT_FALSE(std::filesystem::exists(d / "c.zip"));
    EXPECT_TRUE(z.log.empty()) << "archive-to-file requests log nothing";

    // To memory: appended to the caller's stream.
    std::string strumien = "prefix";
    // PobierzDoStrumienia appends to the caller's text, so the six-byte prefix must stay at the
    // front.
    EXPECT_TRUE(klient.PobierzDoStrumienia(endpoint::kGetZipDane, endpoint::GetZipDane("full", Grupa()), strumien));
    EXPECT_GT(strumien.size(), 6u);
    EXPECT_EQ(strumien.substr(0, 6), "prefix");

    // Larger than the limit: refused, stream untouched, line 1160.
    Zapis z2;
    // The limits are given as {text, archive}: 1 MiB for text and 100 bytes for archives, so only
    // the archive limit bites here.
    auto maly = Klient(serwer.host(), z2, std::chrono::milliseconds(10000), {1 << 20, 100});
    std::string s2 = "x";
    // Over the limit, the call returns false, leaves s2 unchanged and logs one EXCEPT line that
    // names the limit.
    EXPECT_FALSE(maly.PobierzDoStrumienia(endpoint::kGetZipDane, endpoint::GetZipDane("full", Grupa()), s2));
    EXPECT_EQ(s2, "x");
    ASSERT_EQ(z2.log.size(), 1u);
    EXPECT_EQ(z2.log[0].rfind("EXCEPT Line 1160: Reply larger than 100 bytes", 0), 0u) << z2.log[0];
    // The text limit applies to text requests.
    Zapis z3;
    auto malyTekst = Klient(serwer.host(), z3, std::chrono::milliseconds(10000), {10, 1 << 30});
    // A text reply over 10 bytes is replaced by exactly this error reply.
    EXPECT_EQ(malyTekst.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()), "ERR : Reply larger than 10 bytes");
}

TEST(PortProxy, TextThatIsNotANumberGives8080) {
    const std::pair<const char*, std::uint16_t> p[] = {{"3128", 3128}, {"", 8080}, {"80a", 8080}, {"-1", 8080},
                                                       {"65536", 8080}, {" 80", 8080}, {"0", 0}};
    // Only a plain decimal from 0 to 65535, with no sign or spaces, is accepted. Empty, signed,
    // padded, mixed or out-of-range text gives 8080, while "0" stays 0.
    for (const auto& [t, v] : p) EXPECT_EQ(PortProxyZTekstu(t), v) << t;
}

}  // namespace
}  // namespace tamrisk
