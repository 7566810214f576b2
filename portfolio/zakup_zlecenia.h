#pragma once

// The purchase one line of a standing order makes on one day:
//   units  = R x amount / ((1 + commission / 100) x P)
//   Szt    = units / D
//   Kwota  = R x amount / D
// with R the order currency's rate, amount the line's share of the order, P the price
// and D the instrument currency's rate. Each result is rounded to 0.0001 (halves to
// even) from the exact value, so nothing is rounded in between.

#include <optional>

#include "common/kwota.h"

namespace tamrisk {

struct DaneZakupu {
    Kwota kurs;       // R
    Kwota kwota;      // the line's amount, in the order's currency
    Kwota prowizja;   // percent
    Kwota cena;       // P
    Kwota kursWalora; // D
};

struct WynikZakupu {
    Kwota jednostki;
    Kwota szt;
    Kwota kwota;
    friend bool operator==(const WynikZakupu&, const WynikZakupu&) = default;
};

// The computation on exact fractions. Throws BladObliczen on an invalid amount, a
// division by zero or a result outside the amount's range.
WynikZakupu ZakupDokladny(const DaneZakupu& d);

// The same in 128-bit integers, for amounts of at most 2^40 (raw) each: there no
// intermediate of either computation can overflow, and the rounding of the one exact
// quotient is the rounding of the exact fraction, so the results are identical. Nothing
// for larger or invalid amounts, a zero divisor or a result outside the range.
std::optional<WynikZakupu> ZakupCalkowity(const DaneZakupu& d);

// The integer path where it applies, the exact one otherwise.
WynikZakupu Zakup(const DaneZakupu& d);

}  // namespace tamrisk
