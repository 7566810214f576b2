#include "portfolio/ulamek.h"

#include <cstdint>
#include <limits>
#include <numeric>

namespace tamrisk {

namespace {

[[noreturn]] void Przepelnienie() { throw BladObliczen("Arithmetic overflow"); }

Int128 Abs(Int128 x) { return x < 0 ? -x : x; }

Int128 Nwd(Int128 a, Int128 b) {
    a = Abs(a);
    b = Abs(b);
    // Almost every value of a valuation fits 64 bits, where the gcd needs no 128-bit
    // division; a wider one usually fits after the first step.
    constexpr Int128 kMax64 = static_cast<Int128>(std::numeric_limits<std::uint64_t>::max());
    while (b != 0) {
        if (a <= kMax64 && b <= kMax64) {
            return static_cast<Int128>(std::gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b)));
        }
        const Int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

Int128 Mnoz(Int128 a, Int128 b) {
    Int128 wynik;
    if (__builtin_mul_overflow(a, b, &wynik)) Przepelnienie();
    return wynik;
}

Int128 Dodaj(Int128 a, Int128 b) {
    Int128 wynik;
    if (__builtin_add_overflow(a, b, &wynik)) Przepelnienie();
    return wynik;
}

}  // namespace

Ulamek::Ulamek(Int128 licznik, Int128 mianownik) {
    if (mianownik < 0) {
        licznik = -licznik;
        mianownik = -mianownik;
    }
    // Reducing costs a gcd; it is only needed to keep later products inside 128 bits,
    // so small fractions stay as they are (the rounding at the end is exact either way).
    constexpr Int128 kProg = static_cast<Int128>(1) << 62;
    if (Abs(licznik) > kProg || mianownik > kProg) {
        const Int128 d = Nwd(licznik, mianownik);
        if (d > 1) {
            licznik /= d;
            mianownik /= d;
        }
    }
    licznik_ = licznik;
    mianownik_ = mianownik;
}

Ulamek operator+(const Ulamek& a, const Ulamek& b) {
    if (a.mianownik_ == b.mianownik_) return Ulamek(Dodaj(a.licznik_, b.licznik_), a.mianownik_);
    return Ulamek(Dodaj(Mnoz(a.licznik_, b.mianownik_), Mnoz(b.licznik_, a.mianownik_)),
                  Mnoz(a.mianownik_, b.mianownik_));
}

Ulamek operator-(const Ulamek& a, const Ulamek& b) { return a + Ulamek(-b.licznik_, b.mianownik_); }

Ulamek operator*(const Ulamek& a, const Ulamek& b) {
    Int128 licznik, mianownik;
    if (!__builtin_mul_overflow(a.licznik_, b.licznik_, &licznik) &&
        !__builtin_mul_overflow(a.mianownik_, b.mianownik_, &mianownik)) {
        return Ulamek(licznik, mianownik);
    }
    // Too large unreduced: cancel common factors across the operands first.
    const Int128 g1 = Nwd(a.licznik_, b.mianownik_);
    const Int128 g2 = Nwd(b.licznik_, a.mianownik_);
    const Int128 la = g1 > 1 ? a.licznik_ / g1 : a.licznik_;
    const Int128 mb = g1 > 1 ? b.mianownik_ / g1 : b.mianownik_;
    const Int128 lb = g2 > 1 ? b.licznik_ / g2 : b.licznik_;
    const Int128 ma = g2 > 1 ? a.mianownik_ / g2 : a.mianownik_;
    return Ulamek(Mnoz(la, lb), Mnoz(ma, mb));
}

Ulamek operator/(const Ulamek& a, const Ulamek& b) {
    if (b.licznik_ == 0) throw BladObliczen("Division by zero");
    return a * Ulamek(b.mianownik_, b.licznik_);
}

Ulamek Ulamek::Z(Kwota kwota) {
    if (!kwota.poprawna()) throw BladObliczen("Invalid amount");
    return Ulamek(kwota.surowa(), Kwota::kSkala);
}

Kwota Ulamek::NaKwote() const {
    const Int128 skalowany = Mnoz(licznik_, Kwota::kSkala);
    constexpr Int128 kMin64 = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 kMax64 = std::numeric_limits<std::int64_t>::max();
    Int128 iloraz;
    Int128 podwojonaReszta;
    if (skalowany > kMin64 && skalowany <= kMax64 && mianownik_ <= kMax64) {
        // The usual case, without a 128-bit division.
        const auto l = static_cast<std::int64_t>(skalowany);
        const auto m = static_cast<std::int64_t>(mianownik_);
        iloraz = l / m;
        const std::int64_t r = l % m;
        podwojonaReszta = static_cast<Int128>(r < 0 ? -r : r) * 2;
    } else {
        iloraz = skalowany / mianownik_;
        podwojonaReszta = Mnoz(Abs(skalowany % mianownik_), 2);
    }
    // Halves to the even neighbour, like the fixed-point amount itself.
    if (podwojonaReszta > mianownik_ || (podwojonaReszta == mianownik_ && iloraz % 2 != 0)) {
        iloraz += skalowany < 0 ? -1 : 1;
    }
    if (iloraz > kMax64 || iloraz < kMin64) Przepelnienie();
    return Kwota::zSurowej(static_cast<std::int64_t>(iloraz));
}

}  // namespace tamrisk
