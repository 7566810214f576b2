#pragma once

#include <string_view>

namespace tamrisk {

// Shared by the stored value and the fixed-point amount: reading a decimal text exactly,
// without a detour through binary floating point (which would move a true half such as
// 1.00005 off its tie).

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

struct LiczbaSkalowana {
    enum class Stan { Ok, NieLiczba, PozaZakresem };
    Stan stan = Stan::NieLiczba;
    bool ujemna = false;
    // |value| x 10^skala, rounded to a whole number, halves to even. At most 10^30.
    UInt128 modul = 0;
};

// Text: surrounding blanks and tabs, optional sign, digits with an optional decimal point
// ("," counts as "."), optional exponent (e or E, optional sign, digits). An empty or
// blank text is 0. A value whose scaled magnitude would exceed 10^30 is PozaZakresem.
LiczbaSkalowana CzytajSkalowana(std::string_view tekst, int skala);

// n / d rounded to the nearest whole number, halves to even; d != 0, |n| < 2^126.
Int128 DzielPolowyDoParzystej(Int128 n, Int128 d);

}  // namespace tamrisk
