/*
 * Tests the text formats for amounts and doubles under the Polish formats, whose decimal separator
 * is a comma. FormatF2 uses two decimals, FormatG up to fifteen significant digits, FormatS1 one
 * decimal in a four-character field, and FormatYMD turns day numbers into dates. Each table pairs
 * an input with its exact text. This pins down tie rounding, the switch to exponent form, the sign
 * of values that round to zero, and the texts for invalid, NaN and infinite inputs.
 */
#include "common/number_format.h"

#include "common/day.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tamrisk {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The result is dereferenced without a check, so every literal in this file must parse.
Kwota K(const char* tekst) { return *Kwota::zTekstu(tekst); }

const FormatyLokalne kPolskie = FormatyLokalne::polskie();

TEST(FormatF2, AmountsAtRoundingAndRangeEdges) {
    // Amounts round half away from zero at the second decimal: 1.005 gives 1,01 and -0.005 gives
    // -0,01, while -0.0049 gives 0,00 with no sign. Large values switch to exponent form with at
    // most ten significant digits and trailing zeros dropped. For example, 12345678901 becomes
    // 1,23456789E10, but 9999999999.9999 still prints in full as 10000000000,00.
    const std::pair<Kwota, const char*> przypadki[] = {
        {K("0"), "0,00"},
        {K("1.005"), "1,01"},
        {K("1.0049"), "1,00"},
        {K("-1.005"), "-1,01"},
        {K("-0.0049"), "0,00"},
        {K("-0.005"), "-0,01"},
        {K("0.995"), "1,00"},
        {K("-99.995"), "-100,00"},
        {K("1234567890.125"), "1234567890,13"},
        {K("9999999999.9999"), "10000000000,00"},
        {K("12345678901"), "1,23456789E10"},
        {K("12345678906"), "1,234567891E10"},
        {K("-99999999999.9"), "-1E11"},
        {Kwota::zSurowej(kMax), "9,223372037E14"},
        {Kwota::zSurowej(kMin), "-9,223372037E14"},
        {Kwota::bledna(), "NAN"},
    };
    for (const auto& [kwota, tekst] : przypadki) {
        EXPECT_EQ(FormatF2(kwota, kPolskie), tekst) << "raw " << kwota.surowa();
    }
}

TEST(FormatF2, NumbersAndTheSeparatorOfTheFormats) {
    // The doubles 1.005 and 2.675 are stored just below those decimals, yet they give 1,01 and
    // 2,68, so the rounding does not follow their exact binary value. Tiny negatives print as 0,00
    // with no sign.
    const std::pair<double, const char*> przypadki[] = {
        {1.005, "1,01"}, {2.675, "2,68"}, {0.125, "0,13"}, {-0.125, "-0,13"}, {1e-20, "0,00"},
        {-1e-20, "0,00"}, {1e20, "1E20"}, {-1.5e11, "-1,5E11"}, {123.0, "123,00"},
        {kNan, "NAN"}, {kInf, "INF"}, {-kInf, "-INF"},
    };
    for (const auto& [liczba, tekst] : przypadki) EXPECT_EQ(FormatF2(liczba, kPolskie), tekst) << liczba;
    // The Polish formats are copied and only the separator is changed, so the same values print
    // with a dot.
    FormatyLokalne kropka = kPolskie;
    kropka.separatorDziesietny = ".";
    EXPECT_EQ(FormatF2(K("-3.14159"), kropka), "-3.14");
    EXPECT_EQ(FormatF2(1.5e11, kropka), "1.5E11");
}

TEST(FormatG, ShortestWithFifteenSignificantDigits) {
    // Fifteen significant digits apply: kMax as an amount, 922337203685477.5807, rounds to
    // 922337203685478, and 123456789012.3456 becomes 123456789012,346. An invalid amount prints as
    // NAN.
    const std::pair<Kwota, const char*> kwoty[] = {
        {K("1.5"), "1,5"}, {K("100"), "100"}, {K("0.0001"), "0,0001"}, {K("-2.25"), "-2,25"},
        {K("0"), "0"}, {Kwota::zSurowej(kMax), "922337203685478"}, {K("99999999999.99999"), "100000000000"},
        {K("12345678901.2345"), "12345678901,2345"}, {K("123456789012.3456"), "123456789012,346"},
        {Kwota::bledna(), "NAN"},
    };
    for (const auto& [kwota, tekst] : kwoty) EXPECT_EQ(FormatG(kwota, kPolskie), tekst) << "raw " << kwota.surowa();

    // The double 0.1 + 0.2 is not exactly 0.3, but it shows as 0,3 at fifteen digits. Exponent
    // form starts at 1e15 and below 1e-5, so 0.00001 stays fixed while 0.000001 gives 1E-6. -0.0
    // prints without its sign.
    const std::pair<double, const char*> liczby[] = {
        {0.1 + 0.2, "0,3"}, {1.0 / 3.0, "0,333333333333333"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E15"}, {1.5e20, "1,5E20"}, {0.00001, "0,00001"}, {0.000001, "1E-6"}, {-1.5e-7, "-1,5E-7"},
        {2.0 / 3.0 * 1e-10, "6,66666666666667E-11"}, {0.0, "0"}, {-0.0, "0"}, {kNan, "NAN"},
    };
    for (const auto& [liczba, tekst] : liczby) EXPECT_EQ(FormatG(liczba, kPolskie), tekst) << liczba;
}

TEST(FormatS1, OneDecimalPointRightAlignedInFour) {
    // The decimal point is always a dot, since no formats are passed. Results are right-aligned in
    // four characters and grow wider when needed, as with 1000.0. Ties go away from zero (-1.25
    // gives -1.3, 7.25 gives 7.3), and -0.04 gives 0.0 with no sign.
    const std::pair<double, const char*> liczby[] = {
        {2.5, " 2.5"}, {-12.34, "-12.3"}, {0.05, " 0.1"}, {-0.04, " 0.0"}, {123.45, "123.5"}, {0.0, " 0.0"},
        {1000.0, "1000.0"}, {-1.25, "-1.3"}, {9.96, "10.0"},
    };
    for (const auto& [liczba, tekst] : liczby) EXPECT_EQ(FormatS1(liczba), tekst) << liczba;
    EXPECT_EQ(FormatS1(K("-0.05")), "-0.1");
    EXPECT_EQ(FormatS1(K("7.25")), " 7.3");
    EXPECT_EQ(FormatS1(Kwota::bledna()), " NAN");
}

TEST(FormatYMD, DayNumberAsYearMonthDay) {
    // Day 0 is 1899-12-30, so 41583 is 2013-11-05. DzienZDaty must invert the same count.
    EXPECT_EQ(FormatYMD(41583), "2013-11-05");
    EXPECT_EQ(FormatYMD(0), "1899-12-30");
    EXPECT_EQ(FormatYMD(DzienZDaty(2026, 1, 9)), "2026-01-09");
}

}  // namespace
}  // namespace tamrisk
