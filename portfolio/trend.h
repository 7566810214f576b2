#pragma once

// The trend pictures of the quote preview menu and the alerts: the image index the
// menu's image list uses (0 falling, 1 unchanged, 2 rising).

#include <string_view>

#include "common/kwota.h"

namespace tamrisk {

enum class Trend { Spadek = 0, BezZmian = 1, Wzrost = 2 };

// By the sign of an amount.
Trend TrendZnaku(Kwota wartosc);

// The menu's rule for an Indeks change R8: ',' read as '.', the percentage taken to
// four decimals and multiplied by 100, truncated towards zero; so a change below
// 0.01 % either way is unchanged. A text that is not a number is unchanged.
Trend TrendZR8(std::string_view r8);

}  // namespace tamrisk
