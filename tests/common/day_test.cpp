/*
 * Tests the day numbering, in which day 0 is 1899-12-30, and its text conversions. The tests cover
 * round trips between calendar dates and day numbers, leap years, formatting of two-digit years,
 * the date forms TekstNaDzien accepts with its two fallback values, and how TekstNaLiczbe reads
 * numbers.
 */
#include "common/day.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrisk {
namespace {

TEST(Dzien, FixedPoints) {
    EXPECT_EQ(DzienZDaty(1899, 12, 30), 0);
    EXPECT_EQ(DzienZDaty(1990, 1, 1), kDzien1990_01_01);
    EXPECT_EQ(DzienZDaty(2019, 12, 31), kDzien2019_12_31);
    EXPECT_EQ(DzienZDaty(1910, 1, 1), kDzien1910_01_01);
    EXPECT_EQ(DzienZDaty(2013, 11, 5), 41583);
    EXPECT_EQ(DzienZDaty(2079, 6, 4), 65535);  // last day a stored Dzien holds
    EXPECT_EQ(DataZDnia(41583), (DataKalendarzowa{2013, 11, 5}));
    // Negative day numbers count back from day 0.
    EXPECT_EQ(DataZDnia(-1), (DataKalendarzowa{1899, 12, 29}));
}

TEST(Dzien, DateAndDayNumberAgreeOverCenturies) {
    // Stepping by 37 days from year 1 to year 9999 checks about 98,700 of the roughly 3.65 million
    // days; ASSERT stops the loop at the first mismatch.
    for (int dzien = DzienZDaty(1, 1, 1); dzien <= DzienZDaty(9999, 12, 31); dzien += 37) {
        const DataKalendarzowa data = DataZDnia(dzien);
        ASSERT_TRUE(PoprawnaData(data.rok, data.miesiac, data.dzien)) << dzien;
        ASSERT_EQ(DzienZDaty(data), dzien) << data.rok << "-" << data.miesiac << "-" << data.dzien;
    }
}

TEST(Dzien, LeapYears) {
    EXPECT_TRUE(PoprawnaData(2012, 2, 29));
    EXPECT_TRUE(PoprawnaData(2000, 2, 29));
    EXPECT_FALSE(PoprawnaData(1900, 2, 29));
    EXPECT_FALSE(PoprawnaData(2013, 2, 29));
    // 2012 is a leap year, so 28 February to 1 March is two days.
    EXPECT_EQ(DzienZDaty(2012, 3, 1) - DzienZDaty(2012, 2, 28), 2);
}

TEST(DzienNaTekst, YearMonthDayWithLeadingZeros) {
    const std::pair<int, const char*> przypadki[] = {
        {41583, "2013-11-05"}, {0, "1899-12-30"}, {kDzien1990_01_01, "1990-01-01"},
        {kDzien2019_12_31, "2019-12-31"}, {DzienZDaty(2012, 2, 29), "2012-02-29"},
        {DzienZDaty(2026, 12, 15), "2026-12-15"},
    };
    for (const auto& [dzien, tekst] : przypadki) EXPECT_EQ(DzienNaTekst(dzien), tekst) << dzien;
}

TEST(DzienNaTekst, TwoDigitYears) {
    // The expected texts put years 1 and 29 in the 2000s and years 30 to 99 in the 1900s. Year 100
    // is printed as written, padded to four digits as 0100.
    const std::pair<int, const char*> przypadki[] = {
        {DzienZDaty(45, 3, 1), "1945-03-01"}, {DzienZDaty(30, 1, 2), "1930-01-02"},
        {DzienZDaty(29, 12, 31), "2029-12-31"}, {DzienZDaty(1, 7, 9), "2001-07-09"},
        {DzienZDaty(99, 5, 5), "1999-05-05"}, {DzienZDaty(100, 5, 5), "0100-05-05"},
    };
    for (const auto& [dzien, tekst] : przypadki) EXPECT_EQ(DzienNaTekst(dzien), tekst) << tekst;
}

TEST(TekstNaDzien, RecognisedForms) {
    // Both year-month-day and day-month-year order are read, with '-', '.', space, '/', ':', ';'
    // or backslash between the parts, and the two separators need not match.
    const std::pair<const char*, int> przypadki[] = {
        {"2013-11-05", 41583}, {"05.11.2013", 41583}, {"2013 11 05", 41583}, {"2013.11.05", 41583},
        {"2013/11/05", 41583}, {"2013:11:05", 41583}, {"2013;11;05", 41583}, {"2013\\11\\05", 41583},
        {"2013-11/05", 41583}, {"05-11-2013", 41583}, {"05 11 2013", 41583}, {"05\\11;2013", 41583},
        {"1990-01-01", kDzien1990_01_01}, {"31.12.2019", kDzien2019_12_31}, {"1910-01-02", kDzien1910_01_01 + 1},
        {"2012-02-29", DzienZDaty(2012, 2, 29)}, {"9999-12-31", DzienZDaty(9999, 12, 31)},
    };
    for (const auto& [tekst, dzien] : przypadki) EXPECT_EQ(TekstNaDzien(tekst), dzien) << tekst;
}

TEST(TekstNaDzien, MalformedDatesGive1910) {
    // Texts of the wrong length, impossible dates and years before 1910 all fall back to
    // kDzien1910_01_01 rather than to an error.
    const char* przypadki[] = {
        "2013-11-5",  "",           "2013-11-055", "13-11-05", // not 10 characters
        "2013-13-05", "2013-00-05", "2013-11-00", "2013-11-32", "00.11.2013", "05.13.2013",
        "1909-12-31", "0000-01-01", "31.12.1909",               // year before 1910
        "2013-02-30", "2013-02-29", "2013-04-31",               // a day its month lacks
    };
    for (const char* tekst : przypadki) EXPECT_EQ(TekstNaDzien(tekst), kDzien1910_01_01) << '"' << tekst << '"';
}

TEST(TekstNaDzien, TenCharactersMatchingNeitherFormGiveZero) {
    // Ten characters that fit neither form, through a wrong separator or a non-digit, give 0
    // instead. A short date with a leading or trailing blank lands here because the blank brings
    // its length to ten.
    const char* przypadki[] = {
        "2013_11_05", "abcdefghij", "2013-1105x", "+013-11-05", "2013-11-0a", "05,11,2013",
        "0511201300", "2013--1105", " 2013-11-5", "2013-11-5 ",
    };
    for (const char* tekst : przypadki) EXPECT_EQ(TekstNaDzien(tekst), 0) << '"' << tekst << '"';
}

TEST(TekstNaLiczbe, CommaIsThePointEmptyIsZero) {
    // Comma and point both work as the decimal separator, blanks around the number are dropped,
    // and an empty or all-blank text reads as 0.
    const std::pair<const char*, double> przypadki[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {"", 0.0}, {"  ", 0.0}, {" 3.25 ", 3.25}, {"-0,5", -0.5},
        {"+2", 2.0}, {"1e3", 1000.0}, {"7", 7.0}, {",5", 0.5}, {"0,00001", 0.00001},
    };
    for (const auto& [tekst, liczba] : przypadki) {
        const auto wynik = TekstNaLiczbe(tekst);
        ASSERT_TRUE(wynik.ok()) << '"' << tekst << "\": " << wynik.error();
        EXPECT_DOUBLE_EQ(*wynik, liczba) << tekst;
    }
}

TEST(TekstNaLiczbe, NotANumberIsAnError) {
    for (const char* tekst : {"abc", "1,2,3", "inf", "nan", "12x", "1 2", "-", "e5", "0x10", "++1"}) {
        const auto wynik = TekstNaLiczbe(tekst);
        EXPECT_FALSE(wynik.ok()) << '"' << tekst << '"';
        if (!wynik.ok()) {
            // The error message must quote the rejected text.
            EXPECT_NE(wynik.error().find(tekst), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace tamrisk
