/*
 * Tests that WartoscSkladowanaZTekstu and WartoscSkladowana turn decimal text or a double into an
 * unsigned 32-bit count of ten-thousandths, and that LiczbaZWartosci scales back. An exact half
 * rounds to even. Negatives, overflow and malformed text are errors rather than wrapped values.
 * Fixed tables cover the edge cases, and a seeded generator checks the text parser against plain
 * integer arithmetic.
 */
#include "common/stored_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace tamrisk {
namespace {

TEST(WartoscSkladowanaZTekstu, RoundsTrueHalvesToEven) {
    // Comma and dot both act as the decimal point. A lone fifth digit 5 rounds to even: 1,00005 is
    // 10000.5 and gives 10000, while 1.00015 is 10001.5 and gives 10002. Any nonzero digit after
    // the half tips it up (1.000051 gives 10001), and the long tails must be decided exactly.
    // Empty text, "-0" and a negative that rounds to zero give 0. Exponents and surrounding spaces
    // are accepted, and 429496.7295 is the largest value, 4294967295.
    const std::pair<const char*, std::uint32_t> przypadki[] = {
        {"1,00005", 10000},       {"1.00015", 10002},     {"1.00025", 10002},  {"0.00005", 0},
        {"0,00015", 2},           {"12.34565", 123456},   {"12.34575", 123458}, {"1.000051", 10001},
        {"1.000049999", 10000},   {"0.00004999999999999999999999999999999999999999999999999999999999999999999999991", 0},
        {"0.00005000000000000000000000000000000000000000000000000000000000000000000000001", 1},
        {"123,4567", 1234567},    {"", 0},                {"0", 0},            {"-0", 0},
        {"-0.00004", 0},          {"429496.7295", 4294967295u}, {"429496.72954", 4294967295u},
        {"4.294967295e5", 4294967295u}, {"1E-4", 1},      {" 7 ", 70000},
    };
    for (const auto& [tekst, wartosc] : przypadki) {
        const auto wynik = WartoscSkladowanaZTekstu(tekst);
        // ASSERT ends the case before *wynik is read from a failed result.
        ASSERT_TRUE(wynik.ok()) << '"' << tekst << "\": " << wynik.error();
        EXPECT_EQ(*wynik, wartosc) << '"' << tekst << '"';
    }
}

// 429496.72955 is 4294967295.5; because 4294967295 is odd the tie rounds up to 4294967296, one
// past the range, so it must fail. "-0.0001" is a true negative, unlike "-0.00004" above, which
// rounds to zero.
TEST(WartoscSkladowanaZTekstu, OutOfRangeAndGarbageAreErrorsNotWraps) {
    for (const char* tekst : {"429496.72955", "429496.7296", "4294967296", "1e30", "1e100000", "-0.0001",
                              "-1", "abc", "1.2.3", "1e", "--1"}) {
        const auto wynik = WartoscSkladowanaZTekstu(tekst);
        EXPECT_FALSE(wynik.ok()) << '"' << tekst << "\" gave " << (wynik.ok() ? *wynik : 0);
    }
}

// Every four-decimal text reads back exactly; a fifth digit rounds it by the rule.
TEST(WartoscSkladowanaZTekstu, AgreesWithIntegerArithmeticOnGeneratedTexts) {
    // The fixed seed gives the same 20000 texts on every run, so a failure can be reproduced.
    std::uint64_t stan = 12345;
    const auto losowa = [&] {
        // A 64-bit linear congruential step; the upper 32 bits are returned because the low bits
        // of such a generator repeat with short periods.
        stan = stan * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(stan >> 32);
    };
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t n = losowa();
        const int piata = static_cast<int>(losowa() % 10);
        char tekst[40];
        // For example n = 123456 and piata = 5 give "12,34565".
        std::snprintf(tekst, sizeof tekst, "%u,%04u%d", n / 10000, n % 10000, piata);
        std::uint64_t oczekiwana = n;
        // Half to even by hand: "12,34565" has even n, so it stays 123456; "12,34575" has odd n
        // 123457, so it becomes 123458. The 64-bit type lets 4294967295 + 1 be held without
        // wrapping.
        if (piata > 5 || (piata == 5 && n % 2 == 1)) ++oczekiwana;
        const auto wynik = WartoscSkladowanaZTekstu(tekst);
        // Only n = 4294967295 with a fifth digit above 5, or exactly 5, can exceed the range, and
        // the parser must then report an error.
        if (oczekiwana > 4294967295u) {
            EXPECT_FALSE(wynik.ok()) << tekst;
        } else {
            ASSERT_TRUE(wynik.ok()) << tekst << ": " << wynik.error();
            ASSERT_EQ(*wynik, oczekiwana) << tekst;
        }
    }
}

// 0.03125 * 10000 is exactly 312.5, which gives the even 312. 1.23456789 gives 12345.6789, which
// is above a half, so it becomes 12346.
TEST(WartoscSkladowana, RoundsHalvesToEven) {
    // Binary fractions whose product with 10000 is an exact half.
    const std::pair<double, std::uint32_t> przypadki[] = {
        {0.03125, 312},      // 312.5
        {0.09375, 938},      // 937.5
        {0.15625, 1562},     // 1562.5
        {0.21875, 2188},     // 2187.5
        {12.5, 125000},      {0.0, 0},           {1.23456789, 12346},
        {429496.7295, 4294967295u},
    };
    for (const auto& [liczba, wartosc] : przypadki) {
        const auto wynik = WartoscSkladowana(liczba);
        ASSERT_TRUE(wynik.ok()) << liczba << ": " << wynik.error();
        EXPECT_EQ(*wynik, wartosc) << liczba;
    }
}

TEST(WartoscSkladowana, OutOfRangeIsAnError) {
    // Just above the top, negatives, NaN and both infinities must all fail rather than convert.
    for (double liczba : {-0.0001, -1.0, 429496.7296, 1e10, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(WartoscSkladowana(liczba).ok()) << liczba;
    }
}

TEST(LiczbaZWartosci, InverseOfTheScale) {
    // DOUBLE_EQ allows a few ulps because 12.3456 has no exact binary form.
    EXPECT_DOUBLE_EQ(LiczbaZWartosci(123456), 12.3456);
    EXPECT_DOUBLE_EQ(LiczbaZWartosci(4294967295u), 429496.7295);
}

}  // namespace
}  // namespace tamrisk
