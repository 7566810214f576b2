/*
 * Tests the exact fraction type Ulamek. Sums, products and quotients keep full precision with no
 * rounding between steps, and only NaKwote turns the result into an amount with four decimals,
 * rounding halves to even. Division by zero, an invalid amount, or a final value outside the
 * amount's range throws BladObliczen instead of giving a wrong number.
 */
#include <gtest/gtest.h>

#include <limits>

#include "portfolio/ulamek.h"
#include "tests/portfolio/pomoc.h"

namespace tamrisk {
namespace {

using test::K;

// Ties go to the even last digit: 0.0003 / 2 = 0.00015 rounds up to 0.0002, and 0.0005 / 2 =
// 0.00025 rounds down to 0.0002; negative ties mirror this.
TEST(PortfelUlamek, ZaokraglenieNaKoncuPolowyDoParzystej) {
    const Ulamek jeden = Ulamek::Calkowita(1);
    const struct {
        const char* nazwa;
        Ulamek wartosc;
        Kwota oczekiwana;
    } przypadki[] = {
        {"1/3", jeden / Ulamek::Calkowita(3), K("0.3333")},
        {"2/3", Ulamek::Calkowita(2) / Ulamek::Calkowita(3), K("0.6667")},
        {"-2/3", Ulamek::Calkowita(-2) / Ulamek::Calkowita(3), K("-0.6667")},
        {"half up to even", Ulamek::Z(K("0.0003")) / Ulamek::Calkowita(2), K("0.0002")},
        {"half down to even", Ulamek::Z(K("0.0005")) / Ulamek::Calkowita(2), K("0.0002")},
        {"negative half to even", Ulamek::Z(K("-0.0003")) / Ulamek::Calkowita(2), K("-0.0002")},
        // 200 / (1.01 x 10) without rounding in between.
        {"commission formula", Ulamek::Z(K("200")) / ((jeden + Ulamek::Z(K("1")) / Ulamek::Calkowita(100)) * Ulamek::Z(K("10"))),
         K("19.802")},
        // Three factors whose pairwise product would round: 0.0001 x 0.5 x 3 = 0.00015 -> 0.0002.
        {"no rounding between factors", Ulamek::Z(K("0.0001")) * Ulamek::Z(K("0.5")) * Ulamek::Calkowita(3), K("0.0002")},
        {"large exact", Ulamek::Z(K("900000000000000")) * Ulamek::Z(K("10")) / Ulamek::Z(K("10")), K("900000000000000")},
    };
    for (const auto& p : przypadki) EXPECT_EQ(p.wartosc.NaKwote(), p.oczekiwana) << p.nazwa;
}

TEST(PortfelUlamek, BledyNieSaCiche) {
    EXPECT_THROW((Ulamek::Calkowita(1) / Ulamek::Calkowita(0)).NaKwote(), BladObliczen);
    // The product 9e15 is only rejected when NaKwote converts it, not when the multiplication
    // builds the fraction.
    EXPECT_THROW((Ulamek::Z(K("900000000000000")) * Ulamek::Calkowita(100)).NaKwote(), BladObliczen);
    EXPECT_THROW(Ulamek::Z(Kwota::bledna()), BladObliczen);
    const Ulamek duzy = Ulamek::Calkowita(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW((duzy * duzy * duzy).NaKwote(), BladObliczen);
    // Large intermediates that cancel out are still exact.
    EXPECT_EQ((duzy * duzy / duzy / duzy).NaKwote(), K("1"));
}

}  // namespace
}  // namespace tamrisk
