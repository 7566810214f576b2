#pragma once

#include "common/result.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tamrisk {

// Fixed-point amount with four decimals: a signed 64-bit integer equal to value x 10000
// (amounts, prices, rates, numbers of units, percentages of the portfolio computation).
//
// Rounding: every result is rounded to 0.0001 when it is produced, halves to the even
// neighbour. Products and quotients use 128-bit intermediates, so only the final
// rounding is lost; a formula a*b/c that must not be rounded in between uses MnozDziel.
//
// Overflow: a result outside the 64-bit range, a division by zero, or a conversion from
// NaN/infinity gives an INVALID amount (poprawna() == false). Invalid is sticky: every
// operation with an invalid operand is invalid, so a whole formula can be checked once at
// its end. Nothing ever wraps. The formats show an invalid amount as "NAN".
class Kwota {
public:
    static constexpr std::int64_t kSkala = 10000;

    constexpr Kwota() = default;
    // From the raw value x 10000.
    static constexpr Kwota zSurowej(std::int64_t surowa) { return Kwota(surowa, true); }
    static Kwota zCalkowitej(std::int64_t liczba);
    // Rounded to 0.0001, halves to even; invalid for NaN, infinities and out of range.
    static Kwota zLiczby(long double liczba);
    // Exact decimal text ("," or "." as the point, optional sign, surrounding blanks);
    // more than four decimals are rounded half to even; an error when not a number.
    static Wynik<Kwota> zTekstu(std::string_view tekst);
    // The plain texts portfolios hold ("12,5", "-1234.5678", " 7 "): a sign, at most 14
    // whole digits and at most four decimals, blanks and tabs around. Nothing for any
    // other text; zTekstu reads those and gives the same amount for the texts taken here.
    static std::optional<Kwota> zProstegoTekstu(std::string_view tekst);
    // The same into the raw value `surowa`; false (and `surowa` untouched) for any other
    // text. Hot readers use this form: an optional built up piecewise in memory and read
    // back whole stalls the processor.
    static bool zProstegoTekstu(std::string_view tekst, std::int64_t& surowa);
    static constexpr Kwota bledna() { return Kwota(0, false); }

    constexpr bool poprawna() const { return poprawna_; }
    // The raw value; 0 for an invalid amount.
    constexpr std::int64_t surowa() const { return poprawna_ ? surowa_ : 0; }
    long double naLiczbe() const;
    // The amount, or an error text for an invalid one.
    Wynik<Kwota> sprawdz() const;

    // Sums and differences are inline: the replay of a portfolio adds several amounts for
    // every operation.
    friend Kwota operator+(Kwota a, Kwota b) {
        std::int64_t wynik = 0;
        if (!a.poprawna_ || !b.poprawna_ || __builtin_add_overflow(a.surowa_, b.surowa_, &wynik)) return bledna();
        return zSurowej(wynik);
    }
    friend Kwota operator-(Kwota a, Kwota b) {
        std::int64_t wynik = 0;
        if (!a.poprawna_ || !b.poprawna_ || __builtin_sub_overflow(a.surowa_, b.surowa_, &wynik)) return bledna();
        return zSurowej(wynik);
    }
    friend Kwota operator-(Kwota a) { return zSurowej(0) - a; }
    friend Kwota operator*(Kwota a, Kwota b);
    friend Kwota operator/(Kwota a, Kwota b);
    friend Kwota operator*(Kwota a, std::int64_t n);
    friend Kwota operator/(Kwota a, std::int64_t n);
    Kwota& operator+=(Kwota b) { return *this = *this + b; }
    Kwota& operator-=(Kwota b) { return *this = *this - b; }
    Kwota& operator*=(Kwota b) { return *this = *this * b; }
    Kwota& operator/=(Kwota b) { return *this = *this / b; }

    // Invalid amounts are equal to each other and order before every valid one.
    friend constexpr bool operator==(Kwota a, Kwota b) {
        return a.poprawna_ == b.poprawna_ && a.surowa() == b.surowa();
    }
    friend constexpr std::strong_ordering operator<=>(Kwota a, Kwota b) {
        if (a.poprawna_ != b.poprawna_) return a.poprawna_ ? std::strong_ordering::greater
                                                          : std::strong_ordering::less;
        return a.surowa() <=> b.surowa();
    }

private:
    constexpr Kwota(std::int64_t surowa, bool poprawna) : surowa_(surowa), poprawna_(poprawna) {}

    std::int64_t surowa_ = 0;
    bool poprawna_ = true;
};

// A sign, 14 whole digits and four decimals are exact in 64 bits without rounding.
// Anything else (more decimals, exponents, longer numbers, no digit at all) is left to
// the general reader. Inline: a portfolio's replay reads thousands of these.
inline bool Kwota::zProstegoTekstu(std::string_view tekst, std::int64_t& surowa) {
    const auto bialy = [](char c) { return c == ' ' || c == '\t'; };
    while (!tekst.empty() && bialy(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && bialy(tekst.back())) tekst.remove_suffix(1);
    std::size_t i = 0;
    const bool ujemna = i < tekst.size() && tekst[i] == '-';
    if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) ++i;
    std::int64_t wartosc = 0;
    int cyfr = 0;
    // At most 14 whole digits and 4 decimals are taken, so the value stays below
    // 10^18 < 2^63 at every step; a longer text leaves before it could overflow.
    for (; i < tekst.size() && tekst[i] >= '0' && tekst[i] <= '9'; ++i, ++cyfr) {
        if (cyfr == 14) return false;
        wartosc = wartosc * 10 + (tekst[i] - '0');
    }
    int miejsc = 0;
    if (i < tekst.size() && (tekst[i] == '.' || tekst[i] == ',')) {
        for (++i; i < tekst.size() && tekst[i] >= '0' && tekst[i] <= '9'; ++i, ++miejsc) {
            if (miejsc == 4) return false;
            wartosc = wartosc * 10 + (tekst[i] - '0');
        }
    }
    if (i != tekst.size() || cyfr + miejsc == 0) return false;
    static constexpr std::int64_t kDoSkali[] = {10000, 1000, 100, 10, 1};
    wartosc *= kDoSkali[miejsc];
    surowa = ujemna ? -wartosc : wartosc;
    return true;
}

inline std::optional<Kwota> Kwota::zProstegoTekstu(std::string_view tekst) {
    std::int64_t surowa = 0;
    if (!zProstegoTekstu(tekst, surowa)) return std::nullopt;
    return zSurowej(surowa);
}

// a * b / c with one rounding at the end (128-bit intermediate).
Kwota MnozDziel(Kwota a, Kwota b, Kwota c);

}  // namespace tamrisk
