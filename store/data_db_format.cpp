/*
 * Counts a header's used slots and computes the fixed-point change of the last value against the
 * previous one.
 */
#include "store/data_db_format.h"

#include <limits>

namespace tamrisk {

namespace {

__extension__ typedef __int128 Int128;

}  // namespace

std::size_t LiczbaUzytychSlotow(const typDataDbHeader& naglowek) {
    std::size_t n = 0;
    while (n < kLiczbaSlotow && naglowek.wpisy[n].Nr > 0) ++n;
    return n;
}

std::int64_t ObliczZmiane(std::int64_t ostatnia, std::int64_t poprzednia) {
    if (poprzednia == 0) return kZmianaBezPoprzedniej;
    // 128-bit so that header values read back from a damaged file cannot overflow.
    Int128 licznik = (static_cast<Int128>(ostatnia) - poprzednia) * 1000000;
    Int128 mianownik = poprzednia;
    // A negative divisor is moved over to the numerator, so the quotient's sign comes from the
    // numerator alone.
    if (mianownik < 0) {
        licznik = -licznik;
        mianownik = -mianownik;
    }
    Int128 iloraz = licznik / mianownik;
    Int128 reszta = licznik % mianownik;
    Int128 podwojona = (reszta < 0 ? -reszta : reszta) * 2;
    // For example, last 1 and previous 3 give -2000000 / 3 = -666666 with remainder -2. Doubled,
    // that is 4 > 3, so the result rounds to -666667.
    if (podwojona > mianownik || (podwojona == mianownik && (iloraz % 2) != 0)) {
        iloraz += (licznik < 0) ? -1 : 1;
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    if (iloraz > kMax) return kMax;
    if (iloraz < kMin) return kMin;
    return static_cast<std::int64_t>(iloraz);
}

}  // namespace tamrisk
