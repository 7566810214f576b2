/*
 * Reads build settings from the machine root's product key and falls back to a compiled-in default
 * table when a value is empty. LimitOdpowiedziTekstowej also parses and range-checks its value
 * into bytes.
 */
#include "platform/build_settings.h"

#include <array>
#include <charconv>
#include <system_error>
#include <utility>

#include "store/opening.h"

namespace tamrisk {
namespace {

// Name-to-default pairs, searched linearly; a name absent here has no fallback.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kDomyslne{{
    {kUstawienieSerwerDanych, kDomyslnySerwerDanych},
    {kUstawienieSerwerDns, kDomyslnySerwerDns},
    {kUstawienieStronaWww, kDomyslnaStronaWww},
    {kUstawienieHasloBazy, kDomyslneHasloBazy},
    {kUstawienieLimitTekstu, kDomyslnyLimitTekstu},
    {kUstawienieNazwaStrony, kDomyslnaNazwaStrony},
    {kUstawienieInstrukcja, kDomyslnaInstrukcja},
    {kUstawienieAdresPomocy, kDomyslnyAdresPomocy},
    {kUstawienieKatalogWzorcow, kDomyslnyKatalogWzorcow},
}};

}  // namespace

std::string UstawienieKompilacji(const InterfejsRejestru& rejestr, std::string_view nazwa) {
    // The stored value wins whenever it is non-empty, even for a name that has a default.
    std::string wartosc = rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, nazwa);
    if (!wartosc.empty()) return wartosc;
    for (const auto& [n, domyslna] : kDomyslne) {
        if (n == nazwa) return std::string(domyslna);
    }
    // An empty registry value with no default gives the empty string.
    return wartosc;
}

// Each accessor passes a fixed name that the table covers, so each one has a default.
std::string SerwerDanych(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieSerwerDanych); }
std::string SerwerDns(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieSerwerDns); }
std::string StronaWww(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieStronaWww); }
std::string HasloBazy(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieHasloBazy); }
std::string NazwaStrony(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieNazwaStrony); }
std::string StronaInstrukcji(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieInstrukcja); }
std::string AdresPomocy(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieAdresPomocy); }
std::string KatalogWzorcow(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieKatalogWzorcow); }

std::uint64_t LimitOdpowiedziTekstowej(const InterfejsRejestru& r) {
    const std::string tekst = UstawienieKompilacji(r, kUstawienieLimitTekstu);
    std::uint64_t mb = 0;
    const auto [koniec, blad] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), mb);
    // Rejects parse errors, trailing characters such as "16MB", and values outside 1 to 1024; the
    // compiled default is parsed instead.
    if (blad != std::errc{} || koniec != tekst.data() + tekst.size() || mb < 1 || mb > 1024) {
        std::from_chars(kDomyslnyLimitTekstu.data(), kDomyslnyLimitTekstu.data() + kDomyslnyLimitTekstu.size(), mb);
    }
    // MiB to bytes: 16 << 20 = 16777216.
    return mb << 20;
}

}  // namespace tamrisk
