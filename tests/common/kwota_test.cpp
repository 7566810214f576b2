/*
 * Tests Kwota, a fixed-point amount whose raw integer carries four decimal places (1 is raw
 * 10000). It covers parsing, conversion from long double, arithmetic, overflow and ordering.
 * Parsing and division are each checked twice: once on hand-picked edge cases, and once against
 * reference rules kept here (KwotaOgolnie over the general decimal reader, DzielOgolnie in 128-bit
 * arithmetic) on seeded random input, so any fast path in the real code must agree with the slow
 * rule. Invalid results must stay invalid through later operations and must sort below every valid
 * amount.
 */
#include "common/kwota.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "common/decimal_text.h"

namespace tamrisk {
namespace {

// These are the raw limits. With four decimals they are the amounts 922337203685477.5807 and
// -922337203685477.5808 used in the range cases.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A parse failure is recorded as a test failure and yields the invalid amount. The surrounding
// expression therefore still runs and fails visibly instead of dereferencing an error.
Kwota K(const char* tekst) {
    const auto wynik = Kwota::zTekstu(tekst);
    EXPECT_TRUE(wynik.ok()) << tekst << ": " << wynik.error();
    return wynik.ok() ? *wynik : Kwota::bledna();
}

TEST(Kwota, FromTextRoundsToFourDecimalsHalvesToEven) {
    const std::pair<const char*, std::int64_t> przypadki[] = {
        {"1,23456", 12346},    {"1.23455", 12346},  {"1.23445", 12344},   {"-1.23455", -12346},
        {"-1.23445", -12344},  {"0.00005", 0},      {"0.00015", 2},       {"-0.00005", 0},
        {"", 0},               {"100", 1000000},    {" -2,5 ", -25000},   {"1e2", 1000000},
        {"922337203685477.5807", kMax},             {"-922337203685477.5808", kMin},
        {"922337203685477.58074", kMax},
    };
    // The fifth decimal is rounded half to even. "1.23455" is raw 12345.5 and goes to the even
    // 12346, while "1.23445" is raw 12344.5 and stays at 12344. "0.00015" is raw 1.5 and goes to
    // 2. Comma and dot both act as the decimal point, surrounding blanks are dropped, empty text
    // is zero, and an exponent is accepted.
    for (const auto& [tekst, surowa] : przypadki) {
        const auto wynik = Kwota::zTekstu(tekst);
        ASSERT_TRUE(wynik.ok()) << '"' << tekst << "\": " << wynik.error();
        EXPECT_EQ(wynik->surowa(), surowa) << '"' << tekst << '"';
    }
}

TEST(Kwota, FromTextOutOfRangeOrGarbageIsAnError) {
    // "922337203685477.58075" is raw ...807.5, which rounds to the even ...808, one past kMax, so
    // it is rejected. "...58074" in the previous test rounds down to kMax. "1,2,3" fails because
    // it has two decimal points.
    for (const char* tekst : {"922337203685477.5808", "922337203685477.58075", "-922337203685477.5809",
                              "1e20", "x", "1,2,3"}) {
        EXPECT_FALSE(Kwota::zTekstu(tekst).ok()) << tekst;
    }
}

// The amount read through the general decimal reader alone: what zTekstu must give for
// every text, its shortcut for plain numbers included.
std::optional<Kwota> KwotaOgolnie(std::string_view tekst) {
    // The text is read at four decimals as a sign and a magnitude. The magnitude is widened before
    // the sign is applied, so values just past either int64 limit can be range-checked before
    // narrowing.
    const LiczbaSkalowana l = CzytajSkalowana(tekst, 4);
    if (l.stan != LiczbaSkalowana::Stan::Ok) return std::nullopt;
    const Int128 w = l.ujemna ? -static_cast<Int128>(l.modul) : static_cast<Int128>(l.modul);
    // kMin's magnitude is one larger than kMax, so the range test must use the signed wide value,
    // not the magnitude alone.
    if (w < kMin || w > kMax) return std::nullopt;
    return Kwota::zSurowej(static_cast<std::int64_t>(w));
}

// Random texts around the plain form the portfolios hold: signs, blanks, both decimal
// points, up to 20 digits on either side, the odd exponent or stray character. Seeded,
// so a failure repeats.
TEST(Kwota, FromTextSameAsGeneralReaderOnRandomTexts) {
    std::mt19937_64 los(18);
    const std::string znaki = "0123456789";
    const char* dziwne[] = {"e", "E5", "+", "-", ",", ".", "x", " ", "\t", "e-3"};
    int liczby = 0;
    for (int i = 0; i < 100000; ++i) {
        std::string tekst;
        if (los() % 8 == 0) tekst += ' ';
        if (los() % 3 == 0) tekst += (los() % 2 ? '-' : '+');
        // The integer part has 0 to 20 digits. Twenty digits exceeds the int64 range, so texts
        // that overflow are generated as well.
        const int calosc = static_cast<int>(los() % 21);
        for (int c = 0; c < calosc; ++c) tekst += znaki[los() % 10];
        if (los() % 2 == 0) {
            tekst += (los() % 2 ? ',' : '.');
            // The fraction usually has up to 5 digits, enough to reach the rounding digit, and one
            // time in four it has up to 20.
            const int ulamek = static_cast<int>(los() % (los() % 4 == 0 ? 21 : 6));
            for (int c = 0; c < ulamek; ++c) tekst += znaki[los() % 10];
        }
        // One text in twenty gets a stray piece inserted at a random position, either end
        // included, so both readers also meet their error paths.
        if (los() % 20 == 0) tekst.insert(los() % (tekst.size() + 1), dziwne[los() % std::size(dziwne)]);
        if (los() % 8 == 0) tekst += '\t';
        const auto ogolnie = KwotaOgolnie(tekst);
        const auto wynik = Kwota::zTekstu(tekst);
        // Acceptance must match before any value is compared, so a text that only one reader
        // accepts is reported by itself.
        ASSERT_EQ(wynik.ok(), ogolnie.has_value()) << '"' << tekst << '"';
        if (ogolnie) {
            ASSERT_EQ(*wynik, *ogolnie) << '"' << tekst << '"';
            ++liczby;
        }
    }
    // At least half the texts must parse, so the random mix never ends up testing only rejection.
    EXPECT_GT(liczby, 50000);
}

// The quotient rule in 128 bits alone, as the 64-bit shortcut must reproduce it.
Int128 DzielOgolnie(Int128 n, Int128 d) {
    // C++ division truncates toward zero, so r takes the sign of n. The quotient moves one step
    // away from zero when twice |r| exceeds |d|, or equals it and q is odd. Example: 7 / 2 gives q
    // 3 and r 1; twice r equals 2 and 3 is odd, so the result is 4. For 5 / 2, q is 2 and even, so
    // it stays 2.
    Int128 q = n / d;
    const Int128 r = n % d;
    if (r == 0) return q;
    const Int128 podwojona = (r < 0 ? -r : r) * 2;
    const Int128 modulD = d < 0 ? -d : d;
    if (podwojona > modulD || (podwojona == modulD && (q & 1) != 0)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

TEST(Kwota, QuotientShortcutSameAsWideRuleOnRandomOperands) {
    std::mt19937_64 los(1805);
    // The edge operands are both limits, their neighbours, their halves and small values, where a
    // 64-bit shortcut is most likely to overflow or round differently.
    const std::int64_t krance[] = {0, 1, -1, 2, -2, 3, 10000, -10000, kMax, kMin, kMax - 1, kMin + 1, kMax / 2, kMin / 2};
    auto liczba = [&]() -> Int128 {
        switch (los() % 5) {
            case 0: return krance[los() % std::size(krance)];
            case 1: return static_cast<std::int64_t>(los() % 200001) - 100000;
            case 2: return static_cast<std::int64_t>(los() >> (los() % 64)) * (los() % 2 ? 1 : -1);
            // Tripling a random int64 can exceed 64 bits, so operands outside any 64-bit shortcut
            // also reach DzielPolowyDoParzystej.
            case 3: return static_cast<Int128>(static_cast<std::int64_t>(los())) * 3;  // past 64 bits now and then
            default: return static_cast<std::int64_t>(los());
        }
    };
    for (int i = 0; i < 200000; ++i) {
        const Int128 n = liczba();
        Int128 d = liczba();
        // A zero divisor is replaced, so the two rules are only compared where division is
        // defined.
        if (d == 0) d = 7;
        // The operands are printed through long double, which may drop low digits of large values
        // but still shows roughly which pair failed.
        ASSERT_TRUE(DzielPolowyDoParzystej(n, d) == DzielOgolnie(n, d))
            << static_cast<long double>(n) << " / " << static_cast<long double>(d);
    }
}

TEST(Kwota, FromNumberRoundsHalvesToEven) {
    // 0.03125 is 1/32, exact in binary, so raw 312.5 is a true tie and goes to the even 312. Raw
    // 937.5 goes to the even 938.
    EXPECT_EQ(Kwota::zLiczby(0.03125L).surowa(), 312);   // 312.5
    EXPECT_EQ(Kwota::zLiczby(0.09375L).surowa(), 938);   // 937.5
    EXPECT_EQ(Kwota::zLiczby(-0.09375L).surowa(), -938);
    EXPECT_EQ(Kwota::zLiczby(12.3456L).surowa(), 123456);
    EXPECT_FALSE(Kwota::zLiczby(1e300L).poprawna());
    EXPECT_FALSE(Kwota::zLiczby(std::numeric_limits<long double>::quiet_NaN()).poprawna());
    EXPECT_FALSE(Kwota::zLiczby(std::numeric_limits<long double>::infinity()).poprawna());
    // This value is one raw step past kMax and must be rejected, while its negative is exactly
    // kMin.
    EXPECT_FALSE(Kwota::zLiczby(922337203685477.5808L).poprawna());
    EXPECT_EQ(Kwota::zLiczby(-922337203685477.5808L).surowa(), kMin);
}

TEST(Kwota, ArithmeticRoundsOnceHalvesToEven) {
    struct Przypadek {
        const char* nazwa;
        Kwota wynik;
        const char* oczekiwany;
    };
    // Each product or quotient rounds half to even at the fourth decimal. 0.0003 * 0.5 is raw 1.5,
    // which goes to 2, while 0.0001 * 0.5 is raw 0.5, which goes to 0. 2 / 3 is raw 6666.67 and
    // goes to 6667, with the sign following the operands.
    const Przypadek przypadki[] = {
        {"0.0001 * 0.5", K("0.0001") * K("0.5"), "0"},
        {"0.0003 * 0.5", K("0.0003") * K("0.5"), "0.0002"},
        {"-0.0003 * 0.5", K("-0.0003") * K("0.5"), "-0.0002"},
        {"1 / 3", K("1") / K("3"), "0.3333"},
        {"2 / 3", K("2") / K("3"), "0.6667"},
        {"-2 / 3", K("-2") / K("3"), "-0.6667"},
        {"2 / -3", K("2") / K("-3"), "-0.6667"},
        {"0.0001 / 2", K("0.0001") / K("2"), "0"},
        {"0.0003 / 2", K("0.0003") / K("2"), "0.0002"},
        {"0.0003 / int 2", K("0.0003") / 2, "0.0002"},
        {"12.5 * int 3", K("12.5") * 3, "37.5"},
        {"1.1 + 2.2", K("1.1") + K("2.2"), "3.3"},
        {"1.1 - 2.2", K("1.1") - K("2.2"), "-1.1"},
        // 128-bit intermediates: these products and dividends pass 2^63.
        {"900000000000000 * 0.5", K("900000000000000") * K("0.5"), "450000000000000"},
        {"900000000000000 / 2", K("900000000000000") / K("2"), "450000000000000"},
        {"max * 1", Kwota::zSurowej(kMax) * K("1"), "922337203685477.5807"},
        {"min / 1", Kwota::zSurowej(kMin) / K("1"), "-922337203685477.5808"},
        // One rounding for a*b/c: 0.0001 * 0.5 alone would already round to 0.
        {"MnozDziel(0.0001, 0.5, 0.5)", MnozDziel(K("0.0001"), K("0.5"), K("0.5")), "0.0001"},
        {"MnozDziel(100, 1, 3)", MnozDziel(K("100"), K("1"), K("3")), "33.3333"},
        {"MnozDziel(max, 2, 4)", MnozDziel(Kwota::zSurowej(kMax), K("2"), K("4")), "461168601842738.7904"},
    };
    for (const auto& p : przypadki) {
        // Validity is asserted first, so an invalid result is reported as such and not as a raw
        // mismatch.
        ASSERT_TRUE(p.wynik.poprawna()) << p.nazwa;
        EXPECT_EQ(p.wynik, K(p.oczekiwany)) << p.nazwa << " gave raw " << p.wynik.surowa();
    }
}

TEST(Kwota, OverflowAndDivisionByZeroGiveInvalidNeverWrap) {
    const Kwota max = Kwota::zSurowej(kMax);
    const Kwota min = Kwota::zSurowej(kMin);
    const Kwota grosz = K("0.0001");
    // Each case must give the invalid amount instead of wrapping. -min and min / -1 have no int64
    // result, and max / 0.5 doubles max. An invalid operand keeps the result invalid, even when
    // multiplied by zero.
    const std::pair<const char*, Kwota> przypadki[] = {
        {"max + 0.0001", max + grosz},
        {"min - 0.0001", min - grosz},
        {"-min", -min},
        {"max * 2", max * K("2")},
        {"max * int 2", max * 2},
        {"min * int -1", min * -1},
        {"1e14 * 1e14", K("100000000000000") * K("100000000000000")},
        {"max / 0.5", max / K("0.5")},
        {"min / -1", min / K("-1")},
        {"1 / 0", K("1") / K("0")},
        {"1 / int 0", K("1") / 0},
        {"MnozDziel(max, 2, 1)", MnozDziel(max, K("2"), K("1"))},
        {"MnozDziel(1, 1, 0)", MnozDziel(K("1"), K("1"), K("0"))},
        {"zCalkowitej(max)", Kwota::zCalkowitej(kMax)},
        {"(1 / 0) + 1", (K("1") / K("0")) + K("1")},
        {"(1 / 0) * 0", (K("1") / K("0")) * K("0")},
        {"0 - (1 / 0)", K("0") - (K("1") / K("0"))},
    };
    for (const auto& [nazwa, wynik] : przypadki) {
        EXPECT_FALSE(wynik.poprawna()) << nazwa << " gave raw " << wynik.surowa();
        EXPECT_FALSE(wynik.sprawdz().ok()) << nazwa;
    }
    // Compound assignment must not let a later subtraction bring an overflowed sum back into
    // range.
    Kwota suma = max;
    suma += grosz;
    suma -= grosz;
    EXPECT_FALSE(suma.poprawna()) << "invalid must stay invalid";
}

TEST(Kwota, ComparesByValueInvalidFirst) {
    EXPECT_LT(K("1"), K("1.0001"));
    EXPECT_EQ(K("2.50"), K("2.5"));
    // The invalid amount sorts below kMin and equals any other invalid result, so it acts as one
    // shared value in comparisons.
    EXPECT_LT(Kwota::bledna(), Kwota::zSurowej(kMin));
    EXPECT_EQ(Kwota::bledna(), K("1") / K("0"));
    EXPECT_EQ(Kwota::zCalkowitej(-3).surowa(), -30000);
    EXPECT_EQ(K("-12.3456").naLiczbe(), -12.3456L);
}

}  // namespace
}  // namespace tamrisk
