/*
 * Converts quotations between a double, the decimal text of a server line and the unsigned 32-bit
 * stored value (quotation x 10000), and back from the stored value to a double. The double path
 * scales and rounds in long double. The text path leaves the exact decimal scaling to
 * CzytajSkalowana with four places and only checks its sign and range.
 */
#include "common/stored_value.h"

#include "common/decimal_text.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

namespace tamrisk {
namespace {

// 4294967295, the largest stored value; divided by 10000 it is the 429496,7295 quoted in the range
// message.
constexpr std::uint32_t kMaks = std::numeric_limits<std::uint32_t>::max();

Blad PozaZakresem(const std::string& liczba) {
    return Blad{"Wartość " + liczba + " poza zakresem zapisu (0..429496,7295)"};
}

}  // namespace

// Trace: 1.23456 gives 12345.6, which rounds to 12346. A small negative such as -0.00004 gives
// -0.4, which rounds to -0.0; that passes the >= 0 test and is stored as 0.
Wynik<std::uint32_t> WartoscSkladowana(double liczba) {
    // NaN is caught first so that the message shows "NAN" rather than std::to_string's text for
    // it.
    if (std::isnan(liczba)) return PozaZakresem("NAN");
    // The product in extended precision, as the quotation files were always written;
    // nearbyint rounds halves to even in the default rounding mode.
    const long double iloczyn = static_cast<long double>(liczba) * 10000.0L;
    const long double zaokraglony = std::nearbyint(iloczyn);
    // Written as a negated conjunction so that any value failing either comparison is refused; an
    // infinite product fails the upper bound.
    if (!(zaokraglony >= 0.0L && zaokraglony <= static_cast<long double>(kMaks))) {
        return PozaZakresem(std::to_string(liczba));
    }
    return static_cast<std::uint32_t>(zaokraglony);
}

Wynik<std::uint32_t> WartoscSkladowanaZTekstu(std::string_view tekst) {
    const LiczbaSkalowana liczba = CzytajSkalowana(tekst, 4);
    switch (liczba.stan) {
        case LiczbaSkalowana::Stan::NieLiczba:
            return Blad{"'" + std::string(tekst) + "' is not a valid floating point value"};
        case LiczbaSkalowana::Stan::PozaZakresem:
            return PozaZakresem(std::string(tekst));
        case LiczbaSkalowana::Stan::Ok:
            break;
    }
    // A negative zero such as "-0" or "-0,0000" is accepted as 0; any nonzero negative modulus is
    // an error.
    if (liczba.modul != 0 && liczba.ujemna) return PozaZakresem(std::string(tekst));
    // The modulus is checked against kMaks before the narrowing cast, so an oversized value never
    // wraps.
    if (liczba.modul > kMaks) return PozaZakresem(std::string(tekst));
    return static_cast<std::uint32_t>(liczba.modul);
}

// Gives the double nearest the quotient; for example 12345 gives 1.2345.
double LiczbaZWartosci(std::uint32_t wartosc) { return static_cast<double>(wartosc) / 10000.0; }

}  // namespace tamrisk
