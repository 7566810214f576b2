#pragma once

// The template portfolio database by the name of the fund company the user's advisor
// belongs to. Only "PRZY" and "PRZN" are carried; the others name templates that are
// not, so the template step writes nothing for them.

#include <string>
#include <string_view>

namespace tamrisk {

std::string SzablonPortfeli(std::string_view firma);
bool SzablonDostepny(std::string_view zasob);

}  // namespace tamrisk
