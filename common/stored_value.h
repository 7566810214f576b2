#pragma once

#include "common/result.h"

#include <cstdint>
#include <string_view>

namespace tamrisk {

// Stored value of the quotation store: the quotation x 10000 rounded to the nearest
// whole number, halves to the even neighbour, as an unsigned 32-bit integer; 0 means
// "no value on that day". A number whose stored value does not fit 0..4294967295
// (negative, too large, NaN, infinite) is an error, never a wrapped value.
Wynik<std::uint32_t> WartoscSkladowana(double liczba);

// The same from the decimal text of a server line, rounded exactly on the decimal
// digits (so "1,00005" is a true half and goes to 10000): "," counts as ".", an
// empty text gives 0, a text that is not a number is an error.
Wynik<std::uint32_t> WartoscSkladowanaZTekstu(std::string_view tekst);

// The quotation a stored value stands for.
double LiczbaZWartosci(std::uint32_t wartosc);

}  // namespace tamrisk
