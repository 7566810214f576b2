/*
 * Holds the out-of-line Kwota arithmetic and conversions. Each result is formed in Int128 and
 * passed through ZSzerokiej, which makes anything outside int64 the invalid amount. Products and
 * quotients round once, through DzielPolowyDoParzystej. Text is tried in the fast plain form
 * before the general CzytajSkalowana reader.
 */
#include "common/kwota.h"

#include "common/decimal_text.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace tamrisk {
namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

Kwota ZSzerokiej(Int128 surowa) {
    if (surowa < kMin || surowa > kMax) return Kwota::bledna();
    return Kwota::zSurowej(static_cast<std::int64_t>(surowa));
}

}  // namespace

// The scaled product can exceed int64 for an integer beyond about 922 trillion; that amount is
// invalid.
Kwota Kwota::zCalkowitej(std::int64_t liczba) { return ZSzerokiej(static_cast<Int128>(liczba) * kSkala); }

Kwota Kwota::zLiczby(long double liczba) {
    if (!std::isfinite(liczba)) return bledna();
    // nearbyint rounds in the current floating-point mode, which by default takes ties to even.
    const long double zaokraglony = std::nearbyint(liczba * static_cast<long double>(kSkala));
    // 2^63 is exact in long double; the range is [-2^63, 2^63).
    constexpr long double kGranica = 9223372036854775808.0L;
    // The negated comparison also rejects a product that overflowed to infinity.
    if (!(zaokraglony >= -kGranica && zaokraglony < kGranica)) return bledna();
    return zSurowej(static_cast<std::int64_t>(zaokraglony));
}

Wynik<Kwota> Kwota::zTekstu(std::string_view tekst) {
    if (const auto prosta = zProstegoTekstu(tekst)) return *prosta;
    const LiczbaSkalowana liczba = CzytajSkalowana(tekst, 4);
    if (liczba.stan == LiczbaSkalowana::Stan::NieLiczba) {
        return Blad{"'" + std::string(tekst) + "' is not a valid floating point value"};
    }
    // modul is at most 10^30, so it converts to Int128 and negates without overflow; ZSzerokiej
    // then rejects anything beyond int64.
    const Kwota kwota = liczba.stan == LiczbaSkalowana::Stan::Ok
                            ? ZSzerokiej(liczba.ujemna ? -static_cast<Int128>(liczba.modul)
                                                       : static_cast<Int128>(liczba.modul))
                            : bledna();
    if (!kwota.poprawna()) return Blad{"Kwota " + std::string(tekst) + " poza zakresem"};
    return kwota;
}

long double Kwota::naLiczbe() const { return static_cast<long double>(surowa()) / kSkala; }

Wynik<Kwota> Kwota::sprawdz() const {
    if (!poprawna_) return Blad{"Kwota poza zakresem lub dzielenie przez zero"};
    return *this;
}

Kwota operator*(Kwota a, Kwota b) {
    if (!a.poprawna_ || !b.poprawna_) return Kwota::bledna();
    // Example: 1.5 x 2.25 gives raw 15000 x 22500 = 337500000; divided by 10000 that is 33750,
    // i.e. 3.375.
    return ZSzerokiej(DzielPolowyDoParzystej(static_cast<Int128>(a.surowa_) * b.surowa_, Kwota::kSkala));
}

Kwota operator/(Kwota a, Kwota b) {
    if (!a.poprawna_ || !b.poprawna_ || b.surowa_ == 0) return Kwota::bledna();
    // The dividend is scaled first so the quotient keeps four decimals: 1 / 3 gives 100000000 /
    // 30000 = 3333.33, rounded to 3333, i.e. 0.3333.
    return ZSzerokiej(DzielPolowyDoParzystej(static_cast<Int128>(a.surowa_) * Kwota::kSkala, b.surowa_));
}

Kwota operator*(Kwota a, std::int64_t n) {
    if (!a.poprawna_) return Kwota::bledna();
    // Exact apart from the range check; no rounding is needed.
    return ZSzerokiej(static_cast<Int128>(a.surowa_) * n);
}

Kwota operator/(Kwota a, std::int64_t n) {
    if (!a.poprawna_ || n == 0) return Kwota::bledna();
    // Rounds half to even on the raw value: 0.0005 / 2 is raw 5 / 2, which gives 2, i.e. 0.0002.
    return ZSzerokiej(DzielPolowyDoParzystej(a.surowa_, n));
}

Kwota MnozDziel(Kwota a, Kwota b, Kwota c) {
    if (!a.poprawna() || !b.poprawna() || !c.poprawna() || c.surowa() == 0) return Kwota::bledna();
    // (a x 10^4)(b x 10^4) / (c x 10^4) = (a b / c) x 10^4: one rounding.
    return ZSzerokiej(DzielPolowyDoParzystej(static_cast<Int128>(a.surowa()) * b.surowa(), c.surowa()));
}

}  // namespace tamrisk
