/*
 * Checks FormatyLokalne, a decimal separator plus strftime-style long-time and short-date
 * patterns. The tests format one fixed moment with given patterns, read the patterns from the
 * process locale with LC_ALL forced, and split a clock time into local fields. ZmiennaTymczasowa
 * sets a variable for one test and restores the earlier value, or its absence, in its destructor,
 * so later tests see the environment unchanged.
 */
#include "common/locale_formats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tamrisk {
namespace {

// The moment is 13:45:07.250 on a Tuesday, the 309th day of its year, which fixes the expected
// output of %a and %j.
const CzasLokalny kChwila{2013, 11, 5, 13, 45, 7, 250};

TEST(FormatyLokalne, TimeAndDateInTheGivenFormats) {
    const FormatyLokalne pl = FormatyLokalne::polskie();
    EXPECT_EQ(FormatujCzasDlugi(kChwila, pl), "13:45:07");
    EXPECT_EQ(FormatujDateKrotka(kChwila, pl), "05.11.2013");
    FormatyLokalne us{".", "%I:%M:%S %p", "%m/%d/%Y"};
    EXPECT_EQ(FormatujCzasDlugi(kChwila, us), "01:45:07 PM");
    EXPECT_EQ(FormatujDateKrotka(kChwila, us), "11/05/2013");
    FormatyLokalne nazwy{",", "%T", "%a %j"};
    EXPECT_EQ(FormatujCzasDlugi(kChwila, nazwy), "13:45:07");
    EXPECT_EQ(FormatujDateKrotka(kChwila, nazwy), "Tue 309");
    // Empty patterns produce empty text, not a failure.
    FormatyLokalne puste{",", "", ""};
    EXPECT_EQ(FormatujCzasDlugi(kChwila, puste), "");
}

// Restores one environment variable when the test ends.
class ZmiennaTymczasowa {
public:
    ZmiennaTymczasowa(const char* nazwa, const char* wartosc) : nazwa_(nazwa) {
        // The old value is copied into stara_ before setenv, because setenv may invalidate the
        // pointer getenv returned.
        if (const char* stara = std::getenv(nazwa)) stara_ = stara;
        ::setenv(nazwa, wartosc, 1);
    }
    ~ZmiennaTymczasowa() {
        if (stara_) {
            ::setenv(nazwa_, stara_->c_str(), 1);
        } else {
            ::unsetenv(nazwa_);
        }
    }

private:
    const char* nazwa_;
    std::optional<std::string> stara_;
};

TEST(FormatyLokalne, FromTheEnvironmentLocale) {
    ZmiennaTymczasowa lcAll("LC_ALL", "C");
    const FormatyLokalne c = FormatyLokalne::zProcesu();
    EXPECT_EQ(c.separatorDziesietny, ".");
    EXPECT_EQ(c.dlugiFormatCzasu, "%H:%M:%S");
    // The C locale's short date uses a two-digit year (%y), unlike the four-digit year of the
    // Polish formats.
    EXPECT_EQ(c.krotkiFormatDaty, "%m/%d/%y");
}

TEST(FormatyLokalne, LocaleThatIsNotInstalledFallsBackToC) {
    // A locale name that cannot be loaded must leave the C formats instead of producing an error.
    ZmiennaTymczasowa lcAll("LC_ALL", "xx_NOWHERE.UTF-8");
    const FormatyLokalne f = FormatyLokalne::zProcesu();
    EXPECT_EQ(f.separatorDziesietny, ".");
    EXPECT_EQ(f.dlugiFormatCzasu, "%H:%M:%S");
}

TEST(CzasLokalny, MillisecondsOfAMoment) {
    // 1234567890123 ms after the epoch is 30.123 s into a UTC minute.
    const auto chwila = std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567890123));
    EXPECT_EQ(NaCzasLokalny(chwila).milisekunda, 123);
    EXPECT_EQ(NaCzasLokalny(chwila).sekunda, 30);  // whole minutes in every time zone offset
}

}  // namespace
}  // namespace tamrisk
