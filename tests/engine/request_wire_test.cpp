// What a request looks like on the wire, and how redirects and cookies are handled,
// checked against a bare responder.

#include <gtest/gtest.h>

#include "engine/endpoints.h"
#include "engine/klient_serwera.h"
#include "raw_http_server.h"

namespace tamrisk {
namespace {

using test::SurowySerwer;

// Builds a 200 reply whose Content-Length matches the body and which asks for the connection to
// close. Any extra headers passed in must end in CRLF.
std::string Odpowiedz(const std::string& cialo, const std::string& naglowki = "") {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cialo.size()) + "\r\n" + naglowki +
           "Connection: close\r\n\r\n" + cialo;
}

// Builds a client with default settings. The cookie store c is moved into the configuration and
// stays null when not given.
KlientSerwera Klient(const std::string& host, std::shared_ptr<MagazynCiasteczek> c = nullptr) {
    KonfiguracjaPolaczenia k;
    k.hostSerwera = host;
    k.ciasteczka = std::move(c);
    return KlientSerwera(k);
}

TEST(ZapytanieNaLinii, HeadersAndMultipartFieldsInOrderEndingWithC) {
    // There is only one canned reply, so the whole exchange must fit in a single connection.
    SurowySerwer s({Odpowiedz("ok")});
    auto klient = Klient(s.host());
    ASSERT_EQ(klient.ZapytajSerwer(endpoint::kGetZipDane, endpoint::GetZipDane("full", "Fundusze")), "ok");
    const auto z = s.zapytania();
    ASSERT_EQ(z.size(), 1u);
    const std::string& r = z[0];
    const std::string url = "http://" + s.host() + "/Mody/PRO/get_zip_dane.php";
    EXPECT_EQ(r.rfind("POST /Mody/PRO/get_zip_dane.php HTTP/1.1\r\n", 0), 0u) << r;
    // Each header is searched anywhere in the request, so their order is not checked, and the
    // boundary value is left open.
    for (const std::string& h : std::vector<std::string>{"Proxy-Connection: Keep-Alive\r\n", "Cache-Control: no-cache\r\n",
                                "Pragma: no-cache\r\n", "Referer: " + url + "\r\n",
                                "Content-Type: multipart/form-data; boundary="})
        EXPECT_NE(r.find(h), std::string::npos) << h << "\n" << r;
    // The request must carry no Expect header.
    EXPECT_EQ(r.find("Expect:"), std::string::npos) << r;
    // Field order of the endpoint table, each part holding its value.
    std::size_t poz = 0;
    // Each search starts where the previous field was found, so the parts must appear in this
    // order, with "c" last.
    for (const auto& [nazwa, wartosc] : std::vector<std::pair<std::string, std::string>>{
             {"a", "1"}, {"FILE", "full"}, {"DIR", "Fundusze"}, {"c", "c"}}) {
        // The match covers the part's name, the blank line and the exact value ended by CRLF.
        const auto p = r.find("name=\"" + nazwa + "\"\r\n\r\n" + wartosc + "\r\n", poz);
        ASSERT_NE(p, std::string::npos) << nazwa << "\n" << r;
        poz = p;
    }
}

TEST(ZapytanieNaLinii, RedirectToAnotherSchemeFails) {
    // {port} becomes the responder's own port, so the redirect differs from the request only in
    // its scheme.
    SurowySerwer s({"HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:{port}/x\r\nContent-Length: 0\r\n"
                    "Connection: close\r\n\r\n"});
    auto klient = Klient(s.host());
    const std::string odp = klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw());
    EXPECT_EQ(odp.rfind("ERR : ", 0), 0u) << odp;
    // Only one request arrived, so the https redirect was not followed.
    EXPECT_EQ(s.zapytania().size(), 1u);
}

TEST(ZapytanieNaLinii, CookieStoreIsSharedBetweenClientsOfOneProgram) {
    // There are three replies for three clients, and only the first reply sets a cookie.
    SurowySerwer s({Odpowiedz("1", "Set-Cookie: sesja=abc; Path=/\r\n"), Odpowiedz("2"), Odpowiedz("3")});
    auto wspolny = std::make_shared<MagazynCiasteczek>();
    auto kreator = Klient(s.host(), wspolny);
    auto silnik = Klient(s.host(), wspolny);
    auto obcy = Klient(s.host(), std::make_shared<MagazynCiasteczek>());
    EXPECT_EQ(kreator.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()), "1");
    EXPECT_EQ(silnik.ZapytajSerwer(endpoint::kLstIdx, endpoint::LstIdx("G")), "2");
    EXPECT_EQ(obcy.ZapytajSerwer(endpoint::kLstIdx, endpoint::LstIdx("G")), "3");
    const auto z = s.zapytania();
    ASSERT_EQ(z.size(), 3u);
    // The second client shares the first client's store and sends its cookie. The third client has
    // its own store and sends none.
    EXPECT_NE(z[1].find("Cookie: sesja=abc"), std::string::npos) << z[1];
    EXPECT_EQ(z[2].find("Cookie:"), std::string::npos) << z[2];
}

TEST(ZapytanieNaLinii, ClientErrorStatusIsAFailureNotAReply) {
    // The 401 body is shaped like a normal reply ending in <END>, yet the status alone must make
    // it a failure.
    SurowySerwer s({"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 9\r\n"
                    "Connection: close\r\n\r\nx\n\r<END>ab"});
    auto klient = Klient(s.host());
    const std::string odp = klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw());
    EXPECT_EQ(odp.rfind("ERR : ", 0), 0u) << odp;
    EXPECT_NE(odp.find("401"), std::string::npos) << odp;
    // The challenge header must not lead to a second request.
    EXPECT_EQ(s.zapytania().size(), 1u) << "no retry without credentials";
}

}  // namespace
}  // namespace tamrisk
