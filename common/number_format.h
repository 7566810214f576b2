#pragma once

#include "common/kwota.h"
#include "common/locale_formats.h"

#include <string>

namespace tamrisk {

// The number formats of the tray program's windows. None of them reads the global
// locale; F2 and G take the decimal separator from the formats object.
//
// Decimal rounding for display is half away from zero on the exact value (1.005 ->
// "1,01"); a value that rounds to zero is shown without a minus sign. NaN, infinities
// and invalid amounts are shown as "NAN", "INF", "-INF".

// F2: fixed notation, exactly two decimals, no thousands separator. A value with more
// than 10 digits before the decimal point is shown in exponent notation instead:
// up to 10 significant digits, trailing zeros dropped, "E" and the exponent with a minus
// sign only when negative ("1,234567891E10").
std::string FormatF2(Kwota kwota, const FormatyLokalne& formaty);
std::string FormatF2(double liczba, const FormatyLokalne& formaty);

// G: the shortest general notation with up to 15 significant digits; trailing zeros and
// a bare decimal point dropped. Exponent notation ("1,5E20", "1E-7") when there would be
// more than 15 digits before the point or the value is below 0.00001 in magnitude.
std::string FormatG(Kwota kwota, const FormatyLokalne& formaty);
std::string FormatG(double liczba, const FormatyLokalne& formaty);

// S1: one decimal with '.', right-aligned in at least 4 characters (" 2.5", "-12.3").
std::string FormatS1(Kwota kwota);
std::string FormatS1(double liczba);

// YMD: a day number as year-month-day joined by hyphens, month and day with two digits.
std::string FormatYMD(int dzien);

}  // namespace tamrisk
