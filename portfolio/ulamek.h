#pragma once

// Exact intermediates for the valuation formulas. A formula such as
// price x units x rate or R x amount / ((1 + c / 100) x P) is evaluated without
// rounding in between and rounded to 0.0001 only when the result is stored. The
// fixed-point amount holds the stored values; this fraction holds what happens
// between two stores. Division by zero and overflow throw BladObliczen, which the
// computation catches where an error ends an operation, an execution or the whole
// computation.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/kwota.h"

namespace tamrisk {

class BladObliczen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

__extension__ typedef __int128 Int128;

class Ulamek {
public:
    constexpr Ulamek() = default;
    // A whole number.
    static Ulamek Calkowita(std::int64_t wartosc) { return Ulamek(wartosc, 1); }
    // A fixed-point amount; an invalid one throws BladObliczen.
    static Ulamek Z(Kwota kwota);

    friend Ulamek operator+(const Ulamek& a, const Ulamek& b);
    friend Ulamek operator-(const Ulamek& a, const Ulamek& b);
    friend Ulamek operator*(const Ulamek& a, const Ulamek& b);
    // Throws BladObliczen("Division by zero") when b is 0.
    friend Ulamek operator/(const Ulamek& a, const Ulamek& b);

    bool Zero() const { return licznik_ == 0; }
    int Znak() const { return licznik_ < 0 ? -1 : (licznik_ > 0 ? 1 : 0); }

    // Rounded to the nearest 0.0001, halves to the even neighbour (the amount's own rule).
    // Throws BladObliczen when the result does not fit the amount.
    Kwota NaKwote() const;

private:
    Ulamek(Int128 licznik, Int128 mianownik);  // mianownik != 0; normalised to > 0 and reduced
    Int128 licznik_ = 0;
    Int128 mianownik_ = 1;
};

}  // namespace tamrisk
