/*
 * Reads and writes the service's settings as values of the product key in the machine root, and
 * turns them into the eight values sent to clients. It also decides which names REGW may change,
 * finds the install folder and picks the command port. Numbers read from the store go through
 * CalaLiczba, which accepts a text only when the whole of it is one whole number, with an optional
 * leading '+'.
 */
#include "service/ustawienia.h"

#include <charconv>

namespace tamrisk {

namespace {

// A whole number as the old code read it (the entire text must be one).
std::optional<long long> CalaLiczba(std::string_view t) {
    // Examples: "12" gives 12, "+7" gives 7, "12a", "" and " 5" give nothing, and a value beyond
    // long long fails in from_chars and gives nothing too.
    long long w = 0;
    if (t.empty()) return std::nullopt;
    const char* p = t.data();
    if (*p == '+') ++p;
    const auto [koniec, ec] = std::from_chars(p, t.data() + t.size(), w);
    if (ec != std::errc{} || koniec != t.data() + t.size()) return std::nullopt;
    return w;
}

}  // namespace

std::string CzytajRejestr(const InterfejsRejestru& rejestr, std::string_view nazwa) {
    return rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, nazwa);
}

bool PiszRejestr(InterfejsRejestru& rejestr, std::string_view nazwa, std::string_view wartosc) {
    return rejestr.pisz(Korzen::Maszyna, kKluczProduktu, nazwa, wartosc);
}

void ZastosujUstawienia(const InterfejsRejestru& rejestr, UstawieniaUslugi& u) {
    u.automatyczna = CzytajRejestr(rejestr, "Auto") != "0";
    u.proxy = CzytajRejestr(rejestr, "Proxy") == "1";
    if (u.proxy) {
        u.proxyAdres = CzytajRejestr(rejestr, "PA");
        // A port outside 16 bits is kept modulo 65536, as a 16-bit field takes it.
        const auto pp = CalaLiczba(CzytajRejestr(rejestr, "PP"));
        // Traced: PP "70000" becomes 70000 mod 65536 = 4464, "-1" becomes 65535, and "abc" or a
        // missing value gives 8080.
        u.proxyPort = static_cast<std::uint16_t>(pp ? static_cast<unsigned long long>(*pp) : 8080u);
    }
    u.wersjeTestowe = CzytajRejestr(rejestr, "WER_TESTOWE") == "1";
    u.testPolaczenia = CzytajRejestr(rejestr, "CONN_TEST") != "0";
    u.ostatniaData = CzytajRejestr(rejestr, "LastUpdate_Data");
    u.ostatniCzas = CzytajRejestr(rejestr, "LastUpdate_Time");
}

std::array<std::string, 8> WartosciUstawien(const UstawieniaUslugi& u) {
    auto przelacznik = [](bool b) { return std::string(b ? "1" : "0"); };
    // The array index is the SET line number: 0 date, 1 time, 2 Auto, 3 Proxy, 4 address, 5 port,
    // 6 test versions, 7 connection test. With the proxy off, the address and port go out as "0"
    // even though the record keeps them.
    return {
        u.ostatniaData,
        u.ostatniCzas,
        przelacznik(u.automatyczna),
        przelacznik(u.proxy),
        u.proxy ? u.proxyAdres : std::string("0"),
        u.proxy ? std::to_string(u.proxyPort) : std::string("0"),
        przelacznik(u.wersjeTestowe),
        przelacznik(u.testPolaczenia),
    };
}

bool NazwaDozwolonaDlaREGW(std::string_view nazwa) {
    return nazwa == "Auto" || nazwa == "CONN_TEST" || nazwa == "Proxy" || nazwa == "PA" || nazwa == "PP";
}

std::filesystem::path KatalogInstalacji(const InterfejsRejestru& rejestr, const std::filesystem::path& domyslny) {
    std::string k = CzytajRejestr(rejestr, "Katalog");
    // A missing value reads as empty and also takes the default. Example: "/opt/x" has 6
    // characters and gives `domyslny`, while "/opt/tamrisk" gives "/opt/tamrisk/".
    if (k.size() < 10) return domyslny;
    if (k.back() != '/') k += '/';
    return k;
}

std::uint16_t PortUslugi(const std::optional<std::string>& zmienna) {
    if (!zmienna) return kDomyslnyPortUslugi;
    const auto p = CalaLiczba(*zmienna);
    // Examples: "0" gives 0, "+80" gives 80, and "70000", "-1" or " 80" give 6414.
    if (!p || *p < 0 || *p > 65535) return kDomyslnyPortUslugi;
    return static_cast<std::uint16_t>(*p);
}

}  // namespace tamrisk
