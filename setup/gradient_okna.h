#pragma once

// The wizard window's background: 300 horizontal bands of equal height, band i (0 at
// the top) of red 0, green 0 and blue round(50 + 205 * i / 300), from 50 to 254.

#include <cstdint>

namespace tamrisk {

inline constexpr int kPasmaGradientu = 300;

// Blue of band i; halves round to even, as the original's rounding did (band 30: 70).
int NiebieskiPasma(int i);

// The rows [gora, dol) of band i in a client area `wysokosc` pixels high; together the
// bands cover every row once.
struct ZakresPasma {
    int gora = 0;
    int dol = 0;
};
ZakresPasma Pasmo(int i, int wysokosc);

}  // namespace tamrisk
