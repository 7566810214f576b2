#pragma once

#include "common/clock.h"

#include <string>

namespace tamrisk {

// The user's formats: captured once (per thread that needs them) from the process
// locale and passed in by value, so nothing below reads the global locale and tests
// fix the formats they want.
//
// Both date/time patterns are strftime patterns, as the C library reports them:
// the Polish long time format is "%H:%M:%S" (13:45:07), the short date "%d.%m.%Y".
struct FormatyLokalne {
    std::string separatorDziesietny = ".";
    std::string dlugiFormatCzasu = "%H:%M:%S";
    std::string krotkiFormatDaty = "%m/%d/%y";

    // From the locale the environment selects (LC_ALL, LC_NUMERIC, LC_TIME, LANG),
    // read through newlocale/nl_langinfo_l: independent of whether the program
    // has called setlocale, and thread-safe. A locale that is not installed gives "C".
    static FormatyLokalne zProcesu();
    // Polish desktop formats: "," / "%H:%M:%S" / "%d.%m.%Y".
    static FormatyLokalne polskie();

    friend bool operator==(const FormatyLokalne&, const FormatyLokalne&) = default;
};

// A time in the long time format, e.g. 13:45:07.
std::string FormatujCzasDlugi(const CzasLokalny& czas, const FormatyLokalne& formaty);
// A date in the short date format, e.g. 05.11.2013.
std::string FormatujDateKrotka(const CzasLokalny& czas, const FormatyLokalne& formaty);

}  // namespace tamrisk
