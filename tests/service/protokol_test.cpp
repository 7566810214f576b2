// The line protocol without sockets: framing, HTTP detection, command splitting,
// the settings lines and the DNS packets, each fed hostile input as a table.

#include <gtest/gtest.h>

#include <map>

#include "service/dns.h"
#include "service/protokol.h"
#include "service/ustawienia.h"

namespace tamrisk {
namespace {

// Feeds each chunk into one BuforLinii. Dodaj is called before the && so later chunks are still
// fed after a failure. ok is true only if every call returned true.
std::vector<std::string> Linie(const std::vector<std::string>& kawalki, bool* ok = nullptr) {
    BuforLinii b;
    std::vector<std::string> linie;
    bool dobrze = true;
    for (const auto& k : kawalki) dobrze = b.Dodaj(k, linie) && dobrze;
    if (ok) *ok = dobrze;
    return linie;
}

TEST(UslugaBuforLinii, CutsLinesAsTheProtocolEndsThem) {
    struct Przypadek {
        const char* nazwa;
        std::vector<std::string> wejscie;
        std::vector<std::string> linie;
    };
    // Built with an explicit length of 10 so the NUL byte stays in the string.
    const std::string nul("POB\0IERZ\r\n", 10);
    // Only LF ends a line, and a CR directly before it is removed. A CR elsewhere stays in the
    // text, and an unfinished line yields nothing yet.
    const std::vector<Przypadek> tabela = {
        {"crlf", {"POBIERZ\r\nHelp\r\n"}, {"POBIERZ", "Help"}},
        {"lone lf", {"POBIERZ\nHelp\n"}, {"POBIERZ", "Help"}},
        {"lone cr is not an end", {"A\rB\r\n"}, {"A\rB"}},
        {"unfinished line waits", {"POBIERZ"}, {}},
        {"split cr and lf", {"Help\r", "\n"}, {"Help"}},
        {"empty lines", {"\r\n\n"}, {"", ""}},
        {"nul kept inside", {nul}, {std::string("POB\0IERZ", 8)}},
    };
    for (const auto& p : tabela) {
        bool ok = false;
        EXPECT_EQ(Linie(p.wejscie, &ok), p.linie) << p.nazwa;
        EXPECT_TRUE(ok) << p.nazwa;
    }
}

// Any cut of the same bytes must give the same lines. This shows that partial lines, and a CR
// split from its LF, are held between calls.
TEST(UslugaBuforLinii, SplitAtEveryByteGivesTheSameLines) {
    const std::string tekst = "REGW Auto 0\r\nAKT ON Fundusze\r\nLookup x\n";
    const auto calosc = Linie({tekst});
    std::vector<std::string> bajty;
    for (char c : tekst) bajty.emplace_back(1, c);
    EXPECT_EQ(Linie(bajty), calosc);
    // The cut runs from 0 to the full size, so an empty first chunk and an empty second chunk are
    // covered too.
    for (std::size_t podzial = 0; podzial <= tekst.size(); ++podzial) {
        EXPECT_EQ(Linie({tekst.substr(0, podzial), tekst.substr(podzial)}), calosc) << "split at " << podzial;
    }
}

// kMaksDlugoscLinii bytes of text pass with either ending, and one more byte fails. An unfinished
// line fails once the held text is too long. Twenty pieces of 1000 bytes without an end (20000
// bytes) are already over the limit.
TEST(UslugaBuforLinii, LineLengthLimit) {
    struct Przypadek {
        const char* nazwa;
        std::vector<std::string> wejscie;
        bool ok;
    };
    const std::string limit(kMaksDlugoscLinii, 'a');
    const std::vector<Przypadek> tabela = {
        {"exactly the limit with crlf", {limit + "\r\n"}, true},
        {"exactly the limit with lf", {limit + "\n"}, true},
        {"one over with lf", {limit + "a\n"}, false},
        {"one over with crlf", {limit + "a\r\n"}, false},
        {"unfinished, far over", {std::string(1 << 20, 'x')}, false},
        {"over in many pieces", std::vector<std::string>(20, std::string(1000, 'x')), false},
    };
    for (const auto& p : tabela) {
        bool ok = false;
        Linie(p.wejscie, &ok);
        EXPECT_EQ(ok, p.ok) << p.nazwa;
    }
    // Once over, it stays closed and holds nothing.
    BuforLinii b;
    std::vector<std::string> l;
    EXPECT_FALSE(b.Dodaj(std::string(kMaksDlugoscLinii + 2, 'x'), l));
    EXPECT_EQ(b.Oczekujace(), 0u);
    EXPECT_FALSE(b.Dodaj("Help\r\n", l));
    EXPECT_TRUE(l.empty());
}

// The table marks a request line ending in an HTTP version (any case) and a "Name: value" header
// line as HTTP. A bare "GET", a URL inside an argument, a colon inside a later word and a line
// starting with ':' are not.
TEST(UslugaProtokol, HttpIsToldFromCommands) {
    const std::map<std::string, bool> tabela = {
        {"POST / HTTP/1.1", true},
        {"GET /index.html HTTP/1.0", true},
        {"get / http/1.1", true},
        {"OPTIONS * HTTP/2", true},
        {"Host: 127.0.0.1:6414", true},
        {"Content-Type: text/plain", true},
        {"GET", false},
        {"POBIERZ", false},
        {"REGW PA http://proxy:8080", false},
        {"AKT ON Grupa:x", false},
        {"Lookup a:b", false},
        {"", false},
        {":x", false},
    };
    for (const auto& [linia, http] : tabela) EXPECT_EQ(WygladaNaHttp(linia), http) << linia;
}

// The command word is matched without regard to case and must match whole, so "POBIERZ2" is
// unknown. Words are split on single spaces: a double space leaves arg2 empty, words past the
// second argument are dropped, and a leading space makes the command word empty. Argument text,
// quotes included, is passed on unchanged.
TEST(UslugaProtokol, CommandWordsAndArguments) {
    struct Przypadek {
        std::string linia;
        RodzajPolecenia rodzaj;
        std::string a1, a2;
    };
    const std::vector<Przypadek> tabela = {
        {"POBIERZ", RodzajPolecenia::Pobierz, "", ""},
        {"pobierz", RodzajPolecenia::Pobierz, "", ""},
        {"PobierzMax", RodzajPolecenia::PobierzMax, "", ""},
        {"POBIERZ2", RodzajPolecenia::Nieznane, "", ""},
        {"REGW PA host.example extra words", RodzajPolecenia::Regw, "PA", "host.example"},
        {"REGW PA  host", RodzajPolecenia::Regw, "PA", ""},
        {"COFNIJ 5", RodzajPolecenia::Cofnij, "5", ""},
        {"kasuj", RodzajPolecenia::Kasuj, "", ""},
        {"AKT ON Fundusze", RodzajPolecenia::Akt, "ON", "Fundusze"},
        {"AKT on x\"OR\"1\"=\"1", RodzajPolecenia::Akt, "on", "x\"OR\"1\"=\"1"},
        {"LOOKUP word", RodzajPolecenia::Lookup, "word", ""},
        {"help", RodzajPolecenia::Help, "", ""},
        {"debug", RodzajPolecenia::Debug, "", ""},
        {"GET", RodzajPolecenia::Get, "", ""},
        {" POBIERZ", RodzajPolecenia::Nieznane, "POBIERZ", ""},
        {std::string("POBIERZ\0", 8), RodzajPolecenia::Nieznane, "", ""},
        {"", RodzajPolecenia::Nieznane, "", ""},
    };
    for (const auto& p : tabela) {
        const auto w = RozbierzPolecenie(p.linia);
        EXPECT_EQ(w.rodzaj, p.rodzaj) << p.linia;
        EXPECT_EQ(w.arg1, p.a1) << p.linia;
        EXPECT_EQ(w.arg2, p.a2) << p.linia;
    }
}

// The whole text must be a whole number with an optional sign. Empty text, trailing characters, a
// lone sign or an out-of-range value give the default. JednaLinia turns CR, LF and NUL into
// spaces, so "a\r\nb\0c" becomes "a  b c".
TEST(UslugaProtokol, NumbersWithTheirDefaults) {
    EXPECT_EQ(LiczbaLubDomyslna("5", 1), 5);
    EXPECT_EQ(LiczbaLubDomyslna("-3", 1), -3);
    EXPECT_EQ(LiczbaLubDomyslna("+7", 1), 7);
    EXPECT_EQ(LiczbaLubDomyslna("abc", 1), 1);
    EXPECT_EQ(LiczbaLubDomyslna("", 40000005), 40000005);
    EXPECT_EQ(LiczbaLubDomyslna("12x", 1), 1);
    EXPECT_EQ(LiczbaLubDomyslna("+", 1), 1);
    EXPECT_EQ(LiczbaLubDomyslna("99999999999999999999999", 1), 1);
    EXPECT_EQ(JednaLinia(std::string("a\r\nb\0c", 6)), "a  b c");
}

// The registry as a map, for the settings rules.
class RejestrWPamieci : public InterfejsRejestru {
public:
    // Values are keyed by name only; root and key are ignored, and a missing name reads as "".
    std::map<std::string, std::string> wartosci;
    std::string czytaj(Korzen, std::string_view, std::string_view n) const override {
        auto it = wartosci.find(std::string(n));
        return it == wartosci.end() ? "" : it->second;
    }
    bool pisz(Korzen, std::string_view, std::string_view n, std::string_view w) override {
        wartosci[std::string(n)] = w;
        return true;
    }
    bool usun(Korzen, std::string_view, std::string_view n) override {
        wartosci.erase(std::string(n));
        return true;
    }
};

TEST(UslugaUstawienia, EightSetValues) {
    struct Przypadek {
        const char* nazwa;
        std::map<std::string, std::string> rejestr;
        std::array<std::string, 8> set;
    };
    // The eight values are: last update date, time, Auto, proxy switch, proxy address, proxy port,
    // WER_TESTOWE and CONN_TEST. Auto and CONN_TEST default to 1, and only the exact texts "0" and
    // "1" change a switch. With the proxy off, address and port are sent as "0". A non-numeric
    // port gives 8080.
    const std::vector<Przypadek> tabela = {
        {"nothing stored", {}, {"", "", "1", "0", "0", "0", "0", "1"}},
        {"proxy off carries 0 in 4 and 5",
         {{"Proxy", "0"}, {"PA", "proxy.local"}, {"PP", "3128"}},
         {"", "", "1", "0", "0", "0", "0", "1"}},
        {"proxy on", {{"Proxy", "1"}, {"PA", "proxy.local"}, {"PP", "3128"}}, {"", "", "1", "1", "proxy.local", "3128", "0", "1"}},
        {"proxy port not a number", {{"Proxy", "1"}, {"PA", "p"}, {"PP", "x"}}, {"", "", "1", "1", "p", "8080", "0", "1"}},
        {"switches", {{"Auto", "0"}, {"CONN_TEST", "0"}, {"WER_TESTOWE", "1"}}, {"", "", "0", "0", "0", "0", "1", "0"}},
        {"only exact texts switch", {{"Auto", "no"}, {"CONN_TEST", "off"}, {"WER_TESTOWE", "yes"}, {"Proxy", "true"}},
         {"", "", "1", "0", "0", "0", "0", "1"}},
        {"last update", {{"LastUpdate_Data", "46005"}, {"LastUpdate_Time", "12:00:01"}}, {"46005", "12:00:01", "1", "0", "0", "0", "0", "1"}},
    };
    for (const auto& p : tabela) {
        RejestrWPamieci r;
        r.wartosci = p.rejestr;
        UstawieniaUslugi u;
        ZastosujUstawienia(r, u);
        EXPECT_EQ(WartosciUstawien(u), p.set) << p.nazwa;
    }
}

TEST(UslugaUstawienia, ProxySwitchedOffKeepsItsValuesInMemory) {
    RejestrWPamieci r;
    r.wartosci = {{"Proxy", "1"}, {"PA", "proxy.local"}, {"PP", "3128"}};
    UstawieniaUslugi u;
    ZastosujUstawienia(r, u);
    // The second read switches the proxy off but does not take the new PA and PP. The address and
    // port from the first read stay in UstawieniaUslugi.
    r.wartosci = {{"Proxy", "0"}, {"PA", "other"}, {"PP", "1"}};
    ZastosujUstawienia(r, u);
    EXPECT_FALSE(u.proxy);
    EXPECT_EQ(u.proxyAdres, "proxy.local");
    EXPECT_EQ(u.proxyPort, 3128);
}

TEST(UslugaUstawienia, RegwNamesAndInstallFolderAndPort) {
    // REGW accepts only these five names, and the check is case-sensitive, so "auto" is refused.
    for (const char* n : {"Auto", "CONN_TEST", "Proxy", "PA", "PP"}) EXPECT_TRUE(NazwaDozwolonaDlaREGW(n)) << n;
    for (const char* n : {"DataServer", "DbPassPhrase", "Katalog", "Encrypt", "auto", "DnsServer", "", "WER_TESTOWE"}) {
        EXPECT_FALSE(NazwaDozwolonaDlaREGW(n)) << n;
    }
    RejestrWPamieci r;
    const std::filesystem::path domyslny = "/root/opt/Harvenco/Tamrisk/";
    // With no stored folder, or one as short as "/opt/x/", the default is used. A longer folder is
    // accepted and gets a trailing slash added.
    EXPECT_EQ(KatalogInstalacji(r, domyslny), domyslny);
    r.wartosci["Katalog"] = "/opt/x/";  // 7 characters: too short
    EXPECT_EQ(KatalogInstalacji(r, domyslny), domyslny);
    r.wartosci["Katalog"] = "/opt/tamrisk";
    EXPECT_EQ(KatalogInstalacji(r, domyslny), std::filesystem::path("/opt/tamrisk/"));

    // No value gives 6414, and 0 is accepted. A value above 65535 or a non-number also falls back
    // to 6414.
    EXPECT_EQ(PortUslugi(std::nullopt), 6414);
    EXPECT_EQ(PortUslugi("7000"), 7000);
    EXPECT_EQ(PortUslugi("0"), 0);
    EXPECT_EQ(PortUslugi("70000"), 6414);
    EXPECT_EQ(PortUslugi("x"), 6414);
}

// A reply to `pytanie` with the given answer records appended (raw bytes).
std::string Odpowiedz(const std::string& pytanie, std::uint16_t flagi, std::uint16_t ile, const std::string& rekordy) {
    // Copies the query, header and question included. It then overwrites the flags (bytes 2–3) and
    // the answer count (bytes 6–7) in big-endian order and appends the records. For example, flagi
    // 0x8180 puts 0x81 and 0x80 into bytes 2 and 3.
    std::string p = pytanie;
    p[2] = static_cast<char>(flagi >> 8);
    p[3] = static_cast<char>(flagi & 0xff);
    p[6] = static_cast<char>(ile >> 8);
    p[7] = static_cast<char>(ile & 0xff);
    return p + rekordy;
}

TEST(UslugaDns, QueryAndHostileReplies) {
    const auto q = ZapytanieDnsA("dane.example.pl", 0x1234);
    ASSERT_TRUE(q);
    // The id comes first, big-endian. The name is stored as length-prefixed labels ending in a
    // zero byte: 4 dane, 7 example, 2 pl, 0, which is 17 bytes.
    EXPECT_EQ(q->substr(0, 2), std::string("\x12\x34", 2));
    EXPECT_NE(q->find(std::string("\x04" "dane\x07" "example\x02" "pl\x00", 17)), std::string::npos);
    // An empty name, an empty label or a 64-character label is refused, while a single trailing
    // dot is allowed.
    EXPECT_FALSE(ZapytanieDnsA("", 1));
    EXPECT_FALSE(ZapytanieDnsA("a..b", 1));
    EXPECT_FALSE(ZapytanieDnsA(std::string(64, 'a') + ".pl", 1));
    EXPECT_TRUE(ZapytanieDnsA("host.", 1));

    // a is an A record and cname is a CNAME record, and both name the question by pointing back
    // into the packet.
    const std::string a = std::string("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x7F\x00\x00\x01", 16);
    const std::string cname = std::string("\xC0\x0C\x00\x05\x00\x01\x00\x00\x00\x3C\x00\x02\xC0\x0C", 14);
    struct Przypadek {
        const char* nazwa;
        std::string pakiet;
        bool wynik;
    };
    // A reply counts only when the id matches, it is a reply, and an A record is found within the
    // counted answers. CNAMEs are skipped on the way. Any count, length or label that runs past
    // the end of the packet rejects the whole reply.
    const std::vector<Przypadek> tabela = {
        {"one A record", Odpowiedz(*q, 0x8180, 1, a), true},
        {"CNAME then A", Odpowiedz(*q, 0x8180, 2, cname + a), true},
        {"only CNAME", Odpowiedz(*q, 0x8180, 1, cname), false},
        {"NXDOMAIN", Odpowiedz(*q, 0x8183, 0, ""), false},
        {"not a reply", Odpowiedz(*q, 0x0100, 1, a), false},
        {"wrong id", [&] { auto p = Odpowiedz(*q, 0x8180, 1, a); p[1] = 0; return p; }(), false},
        {"answer count beyond data", Odpowiedz(*q, 0x8180, 9, cname), false},
        {"A after the records run out", Odpowiedz(*q, 0x8180, 3, cname + cname), false},
        {"truncated record", Odpowiedz(*q, 0x8180, 1, a.substr(0, 13)), false},
        {"rdlength beyond packet", Odpowiedz(*q, 0x8180, 1, std::string("\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\xFF\xFF", 12)), false},
        {"label beyond packet", Odpowiedz(*q, 0x8180, 1, std::string("\x3F" "abc", 4)), false},
        {"header only", q->substr(0, 12), false},
        {"short", std::string("\x12", 1), false},
        {"empty", "", false},
    };
    // The expected id is 0x1234, the same one the query was built with, so the "wrong id" row
    // differs only in that field.
    for (const auto& p : tabela) EXPECT_EQ(OdpowiedzMaRekordA(p.pakiet, 0x1234), p.wynik) << p.nazwa;
}

TEST(UslugaDns, ServerAddressesAndHostNames) {
    struct Przypadek {
        const char* tekst;
        bool ok;
        std::uint16_t port;
    };
    // Only numeric IPv4 and IPv6 addresses are accepted, with port 53 by default. A port is given
    // after a colon for IPv4, or after the brackets for IPv6. Host names, port 0 and non-numeric
    // ports are refused.
    for (const auto& p : std::vector<Przypadek>{{"8.8.8.8", true, 53}, {"127.0.0.1:5353", true, 5353},
                                                {"::1", true, 53}, {"[::1]:5353", true, 5353},
                                                {"dns.example", false, 0}, {"127.0.0.1:0", false, 0},
                                                {"127.0.0.1:x", false, 0}, {"", false, 0}}) {
        const auto a = CzytajAdresSerweraDns(p.tekst);
        EXPECT_EQ(a.has_value(), p.ok) << p.tekst;
        if (a) {
            EXPECT_EQ(a->port, p.port) << p.tekst;
        }
    }
    // NazwaHostaSerwera drops a trailing port and the IPv6 brackets, leaving just the host.
    EXPECT_EQ(NazwaHostaSerwera("dane.example.pl"), "dane.example.pl");
    EXPECT_EQ(NazwaHostaSerwera("dane.example.pl:8080"), "dane.example.pl");
    EXPECT_EQ(NazwaHostaSerwera("127.0.0.1:8080"), "127.0.0.1");
    EXPECT_EQ(NazwaHostaSerwera("[::1]:80"), "::1");
}

}  // namespace
}  // namespace tamrisk
