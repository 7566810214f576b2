/*
 * Reads decimal text exactly into a whole number scaled by a power of ten, and divides 128-bit
 * integers with halves rounded to even. CzytajSkalowana first collects up to 64 significant digits
 * plus a decimal exponent. It then shifts them by the requested scale and rounds the dropped
 * digits half to even. DzielPolowyDoParzystej rounds quotients for callers by the same rule, in 64
 * bits when the operands allow it.
 */
#include "common/decimal_text.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tamrisk {
namespace {

// 30 digits keep the magnitude below 10^30, well inside UInt128; rounding up can reach exactly
// 10^30.
constexpr int kMaksCyfr = 30;
// Exponent digits stop accumulating at this size, so a long exponent cannot overflow `long`; any
// exponent this large already leaves the range or rounds to zero.
constexpr long kMaksWykladnik = 100000;
constexpr std::size_t kMaksZapamietanych = 64;

bool Cyfra(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LiczbaSkalowana CzytajSkalowana(std::string_view tekst, int skala) {
    using Stan = LiczbaSkalowana::Stan;
    LiczbaSkalowana wynik;
    const auto bialy = [](char c) { return c == ' ' || c == '\t'; };
    while (!tekst.empty() && bialy(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && bialy(tekst.back())) tekst.remove_suffix(1);
    if (tekst.empty()) {
        wynik.stan = Stan::Ok;
        return wynik;
    }
    std::size_t i = 0;
    // A lone sign has no digit and ends as NieLiczba.
    if (tekst[i] == '+' || tekst[i] == '-') wynik.ujemna = tekst[i++] == '-';

    // Significant digits without leading zeros; value = cyfry x 10^wykladnik.
    std::string cyfry;
    long wykladnik = 0;
    bool jestCyfra = false;
    bool poKropce = false;
    bool ogon = false;
    for (; i < tekst.size(); ++i) {
        const char c = tekst[i];
        if (Cyfra(c)) {
            jestCyfra = true;
            if (cyfry.size() >= kMaksZapamietanych) {
                // Digits this far right only matter for rounding, and then only whether
                // any of them is not zero.
                if (c != '0') ogon = true;
                // Beyond the kept digits, a whole-number digit still multiplies the value by ten;
                // a fractional one only affects the tail.
                if (!poKropce) ++wykladnik;
                continue;
            }
            // Leading zeros are skipped, but after the point they still lower the exponent: "0.05"
            // gives cyfry "5" and wykladnik -2.
            if (!(cyfry.empty() && c == '0')) cyfry += c;
            if (poKropce) --wykladnik;
        } else if ((c == '.' || c == ',') && !poKropce) {
            poKropce = true;
        } else {
            break;
        }
    }
    if (!jestCyfra) return wynik;  // NieLiczba
    if (i < tekst.size()) {
        // Any other trailing character is NieLiczba; so is a second point, since the loop breaks
        // on it: "1.2.3".
        if (tekst[i] != 'e' && tekst[i] != 'E') return wynik;
        ++i;
        bool ujemny = false;
        if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) ujemny = tekst[i++] == '-';
        // "1e" and "1e+" have no exponent digits and are NieLiczba.
        if (i == tekst.size()) return wynik;
        long e = 0;
        for (; i < tekst.size(); ++i) {
            if (!Cyfra(tekst[i])) return wynik;
            if (e < kMaksWykladnik) e = e * 10 + (tekst[i] - '0');
        }
        wykladnik += ujemny ? -e : e;
    }
    wynik.stan = Stan::Ok;
    // Only zeros were read: the value is 0 and the sign is dropped, so "-0,00" is a plain zero.
    if (cyfry.empty()) {
        wynik.ujemna = false;
        return wynik;
    }

    // Example: "12,345" at scale 4 gives cyfry "12345", wykladnik -3, przesuniecie 1, and modul
    // 123450.
    const long przesuniecie = wykladnik + skala;  // scaled value = cyfry x 10^przesuniecie
    const long dlugosc = static_cast<long>(cyfry.size());
    if (przesuniecie >= 0) {
        if (dlugosc + przesuniecie > kMaksCyfr) return wynik.stan = Stan::PozaZakresem, wynik;
        for (const char c : cyfry) wynik.modul = wynik.modul * 10 + static_cast<unsigned>(c - '0');
        for (long k = 0; k < przesuniecie; ++k) wynik.modul *= 10;
        return wynik;
    }
    const long odciete = -przesuniecie;  // digits behind the kept whole number
    const long zostaje = dlugosc - odciete;
    // zostaje is negative when the number lies wholly below the scale unit: "0.000001" at scale 4
    // gives przesuniecie -2, zostaje -1, modul 0.
    if (zostaje > kMaksCyfr) return wynik.stan = Stan::PozaZakresem, wynik;
    for (long k = 0; k < zostaje; ++k) {
        wynik.modul = wynik.modul * 10 + static_cast<unsigned>(cyfry[static_cast<std::size_t>(k)] - '0');
    }
    // The first dropped digit is a leading zero when the number starts further right.
    const char pierwsza = zostaje >= 0 ? cyfry[static_cast<std::size_t>(zostaje)] : '0';
    bool resztaNiezerowa = ogon;
    for (long k = (zostaje >= 0 ? zostaje + 1 : 0); k < dlugosc; ++k) {
        if (cyfry[static_cast<std::size_t>(k)] != '0') resztaNiezerowa = true;
    }
    // Example: "1,00005" at scale 4 keeps 10000, the first dropped digit is '5' and nothing
    // follows it, 10000 is even, so it stays 10000; "1,00015" rounds 10001 up to 10002.
    const bool wGore = pierwsza > '5' || (pierwsza == '5' && (resztaNiezerowa || (wynik.modul & 1) != 0));
    if (wGore) ++wynik.modul;
    // A value rounded to zero is never negative.
    if (wynik.modul == 0) wynik.ujemna = false;
    return wynik;
}

Int128 DzielPolowyDoParzystej(Int128 n, Int128 d) {
    constexpr Int128 kMin64 = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 kMax64 = std::numeric_limits<std::int64_t>::max();
    if (n > kMin64 && n <= kMax64 && d > kMin64 && d <= kMax64) {
        // Most amounts' quotients: the same rule in 64 bits, without the slow 128-bit
        // division (the bounds exclude the one quotient 64 bits cannot hold).
        const auto n64 = static_cast<std::int64_t>(n);
        const auto d64 = static_cast<std::int64_t>(d);
        std::int64_t q = n64 / d64;
        const std::int64_t r = n64 % d64;
        if (r == 0) return q;
        // |r| < |d| <= 2^63-1, so doubling |r| fits in uint64. Comparing 2|r| with |d| tells
        // below, at or above half.
        const std::uint64_t podwojonaReszta = (r < 0 ? 0 - static_cast<std::uint64_t>(r) : static_cast<std::uint64_t>(r)) * 2;
        const std::uint64_t modulD = d64 < 0 ? 0 - static_cast<std::uint64_t>(d64) : static_cast<std::uint64_t>(d64);
        // Division truncates toward zero, so rounding away moves q toward the true quotient's
        // sign. 7/2: q 3, 2|r| equals |d| and 3 is odd, so 4. 5/2 stays 2. -7/2: q -3 is odd, so
        // -4.
        if (podwojonaReszta > modulD || (podwojonaReszta == modulD && (q & 1) != 0)) q += ((n64 < 0) != (d64 < 0)) ? -1 : 1;
        return q;
    }
    Int128 q = n / d;
    const Int128 r = n % d;
    if (r == 0) return q;
    const Int128 podwojonaReszta = (r < 0 ? -r : r) * 2;
    const Int128 modulD = d < 0 ? -d : d;
    const Int128 kierunek = ((n < 0) != (d < 0)) ? -1 : 1;
    if (podwojonaReszta > modulD || (podwojonaReszta == modulD && (q & 1) != 0)) q += kierunek;
    return q;
}

}  // namespace tamrisk
