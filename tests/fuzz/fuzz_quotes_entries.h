#pragma once

// Fuzzed entry points of the quotation archives: the entry text reader and the
// entry-name rule. Each returns the first broken property, or an empty text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrisk::fuzz {

// The input is an archive entry's text: read in pieces of every size the first byte
// picks, it must give the same lines (and the same error) as a plain reference reading,
// and every line's day must be one the day reader can give.
std::string SprawdzLinieArchiwum(const std::uint8_t* dane, std::size_t rozmiar);

// The input is an entry name: the number must be the one a plain reference reading of
// the rule gives, and the parts must lie inside the name.
std::string SprawdzNazweWpisu(const std::uint8_t* dane, std::size_t rozmiar);

}  // namespace tamrisk::fuzz
