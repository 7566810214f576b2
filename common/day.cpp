/*
 * Converts between day numbers (whole days since 1899-12-30) and calendar dates, and parses the
 * date and number texts the server sends. DniOd1970 counts days from 1970-01-01, and kPrzesuniecie
 * moves that count onto the 1899 origin; DataZDnia runs the same arithmetic backwards.
 * TekstNaDzien checks separators with Separator, digits with Cyfry and the calendar with
 * PoprawnaData before calling DzienZDaty. TekstNaLiczbe normalises the text and filters its
 * characters before std::from_chars, and every failure is reported through NieJestLiczba.
 */
#include "common/day.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string>

namespace tamrisk {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr int DniOd1970(int y, int m, int d) {
    // January and February count as the last two months of the previous year, so the leap day
    // falls at the end of the counted year (2020-02-10 is counted in 2019).
    y -= m <= 2;
    // Eras are 400-year cycles of 146097 days; subtracting 399 first makes the division round down
    // for negative years instead of toward zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of the year counted from 1 March: (153*mp+2)/5 gives the days before month mp, e.g.
    // April (mp 1) gives (153+2)/5 = 31.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// DniOd1970(1899, 12, 30) is negative, so negating it gives the days from 1899-12-30 to
// 1970-01-01. The asserts below tie the header's constants to this formula, so a wrong constant
// stops compilation.
constexpr int kPrzesuniecie = -DniOd1970(1899, 12, 30);  // 25569
static_assert(DniOd1970(1990, 1, 1) + kPrzesuniecie == kDzien1990_01_01);
static_assert(DniOd1970(2019, 12, 31) + kPrzesuniecie == kDzien2019_12_31);
static_assert(DniOd1970(1910, 1, 1) + kPrzesuniecie == kDzien1910_01_01);

bool Przestepny(int rok) { return (rok % 4 == 0 && rok % 100 != 0) || rok % 400 == 0; }

bool Separator(char c) {
    switch (c) {
        case ' ': case '-': case '.': case '/': case ':': case ';': case '\\':
            return true;
        default:
            return false;
    }
}

// Reads exactly `ile` characters starting at `od`, with no bounds check: callers only pass
// positions inside a 10-character text. On a non-digit it stops and `liczba` keeps a partial
// value.
bool Cyfry(std::string_view tekst, std::size_t od, std::size_t ile, int& liczba) {
    liczba = 0;
    for (std::size_t i = od; i < od + ile; ++i) {
        if (tekst[i] < '0' || tekst[i] > '9') return false;
        liczba = liczba * 10 + (tekst[i] - '0');
    }
    return true;
}

// The conversion failure's message, worded as the logs have always shown it.
Blad NieJestLiczba(std::string_view tekst) {
    return Blad{"'" + std::string(tekst) + "' is not a valid floating point value"};
}

}  // namespace

bool PoprawnaData(int rok, int miesiac, int dzien) {
    static constexpr std::array<int, 12> kDni = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes kDni, so that index stays within 0..11.
    if (rok < 1 || rok > 9999 || miesiac < 1 || miesiac > 12 || dzien < 1) return false;
    const int ile = kDni[static_cast<std::size_t>(miesiac - 1)] + (miesiac == 2 && Przestepny(rok) ? 1 : 0);
    return dzien <= ile;
}

int DzienZDaty(int rok, int miesiac, int dzien) { return DniOd1970(rok, miesiac, dzien) + kPrzesuniecie; }

int DzienZDaty(const DataKalendarzowa& data) { return DzienZDaty(data.rok, data.miesiac, data.dzien); }

// Done in long long so that shifting an int day near the end of the int range cannot overflow.
DataKalendarzowa DataZDnia(int dzien) {
    // H. Hinnant's civil_from_days.
    const long long z = static_cast<long long>(dzien) - kPrzesuniecie + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Year within the era, 0..399: the subtracted quotients remove the leap days so that each day
    // maps to the year it belongs to.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    // Back from March-based months to 1..12; January and February then belong to the following
    // civil year.
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return DataKalendarzowa{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::string DzienNaTekst(int dzien) {
    DataKalendarzowa data = DataZDnia(dzien);
    // Only day numbers far before 1899 reach years 0..99; e.g. year 45 is printed as 1945.
    if (data.rok >= 0 && data.rok < 100) data.rok += data.rok >= 30 ? 1900 : 2000;
    char bufor[32];
    std::snprintf(bufor, sizeof bufor, "%04d-%02d-%02d", data.rok, data.miesiac, data.dzien);
    return bufor;
}

int TekstNaDzien(std::string_view tekst) {
    // A wrong length gives the 1910 day, not 0, so the two failure answers differ.
    if (tekst.size() != 10) return kDzien1910_01_01;
    int rok = 0, miesiac = 0, dzien = 0;
    // Year-first is tried first. "2013-02-15" has separators at 4 and 7; "15.02.2013" has the
    // digit '2' at 4, so it falls through to the day-first form.
    const bool rokMiesiacDzien = Separator(tekst[4]) && Separator(tekst[7]) && Cyfry(tekst, 0, 4, rok) &&
                                 Cyfry(tekst, 5, 2, miesiac) && Cyfry(tekst, 8, 2, dzien);
    const bool dzienMiesiacRok = !rokMiesiacDzien && Separator(tekst[2]) && Separator(tekst[5]) &&
                                 Cyfry(tekst, 0, 2, dzien) && Cyfry(tekst, 3, 2, miesiac) &&
                                 Cyfry(tekst, 6, 4, rok);
    if (!rokMiesiacDzien && !dzienMiesiacRok) return 0;
    // Beyond the stated limits, a day its month does not have (2013-02-30) gets the same
    // answer as a month 13: there is no such day to store.
    if (rok < 1910 || !PoprawnaData(rok, miesiac, dzien)) return kDzien1910_01_01;
    return DzienZDaty(rok, miesiac, dzien);
}

Wynik<double> TekstNaLiczbe(std::string_view tekst) {
    while (!tekst.empty() && (tekst.front() == ' ' || tekst.front() == '\t')) tekst.remove_prefix(1);
    while (!tekst.empty() && (tekst.back() == ' ' || tekst.back() == '\t')) tekst.remove_suffix(1);
    // A blank field is the number 0, not an error.
    if (tekst.empty()) return 0.0;
    std::string liczba(tekst);
    // Every comma becomes a point, so "12,5" reads as 12.5 but "1,234,5" becomes "1.234.5", which
    // from_chars stops short of and is rejected.
    for (char& c : liczba) {
        if (c == ',') c = '.';
    }
    // from_chars takes no '+' but does take "inf" and "nan"; a server number is neither.
    std::string_view widok = liczba;
    // A '+' followed by '-' is kept, so "+-5" still fails in from_chars.
    if (widok.size() > 1 && widok[0] == '+' && widok[1] != '-') widok.remove_prefix(1);
    for (const char c : widok) {
        const bool dozwolony = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        // The error message quotes the trimmed text with its original commas, not the converted
        // copy.
        if (!dozwolony) return NieJestLiczba(tekst);
    }
    double wynik = 0.0;
    const auto [koniec, blad] = std::from_chars(widok.data(), widok.data() + widok.size(), wynik);
    // The whole text must be consumed: "1-2" passes the character filter, but from_chars stops at
    // '-'. An out-of-range value also ends here.
    if (blad != std::errc{} || koniec != widok.data() + widok.size()) {
        return NieJestLiczba(tekst);
    }
    return wynik;
}

}  // namespace tamrisk
