#pragma once

// Statement helpers of the engine's synchronisation code.

#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "store/database.h"

namespace tamrisk {

// Runs `sql` once with every `?` bound, in order, to the texts (a server row of 15 or
// 30 fields, known only at run time).
WynikOperacji WykonajZTekstami(Baza& baza, std::string_view sql, std::span<const std::string> teksty);

// A LIKE pattern that matches `tekst` literally (letter case still ignored for
// ASCII): "%", "_" and "\" are escaped with "\"; use with ESCAPE '\'.
std::string WzorzecDoslowny(std::string_view tekst);

}  // namespace tamrisk
