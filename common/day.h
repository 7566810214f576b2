#pragma once

#include "common/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tamrisk {

// Day number: whole days since 30 December 1899 (day 0), proleptic Gregorian calendar.
// Stored days (the quotation store, the engine's records) are unsigned 16-bit; every
// computation uses int, which also holds days before 1899 and after 2079.
using Dzien = std::uint16_t;

inline constexpr int kDzien1990_01_01 = 32874;  // first day of the quotation store
inline constexpr int kDzien2019_12_31 = 43830;  // last day of the quotation store
inline constexpr int kDzien1910_01_01 = 3654;   // TekstNaDzien's answer to a malformed date

struct DataKalendarzowa {
    int rok = 1899;
    int miesiac = 12;  // 1..12
    int dzien = 30;    // 1..31

    friend bool operator==(const DataKalendarzowa&, const DataKalendarzowa&) = default;
};

// True for a real calendar day (February 29 only in leap years), years 1..9999.
bool PoprawnaData(int rok, int miesiac, int dzien);
// Day number of a date; the date must be real (PoprawnaData).
int DzienZDaty(int rok, int miesiac, int dzien);
int DzienZDaty(const DataKalendarzowa& data);
DataKalendarzowa DataZDnia(int dzien);

// "YYYY-MM-DD", month and day with leading zeros. A year below 100 is read as a
// two-digit year: 30..99 -> 1930..1999, 0..29 -> 2000..2029.
std::string DzienNaTekst(int dzien);

// Reads the two day texts the data server and the files use: exactly 10 characters,
// either year-month-day (digits at 1-4, 6-7, 9-10) or day-month-year (digits at 1-2,
// 4-5, 7-10); a separator position holds a blank or one of - . / : ; \.
// Results: the day; kDzien1910_01_01 for a text that is not 10 characters long or a
// recognised text with month 0 or above 12, day 0 or above 31, year before 1910, or a
// day its month does not have (2013-02-30); 0 for 10 characters matching neither form.
int TekstNaDzien(std::string_view tekst);

// A decimal number as the server writes it: every "," is first turned into ".";
// surrounding blanks are ignored; an optional sign and exponent are accepted.
// An empty (or blank) text gives 0; anything else that is not a number is an error
// (the caller logs and skips the item, as it would for any failed conversion).
Wynik<double> TekstNaLiczbe(std::string_view tekst);

}  // namespace tamrisk
