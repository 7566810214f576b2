#pragma once

// The fuzzed entry points. Each runs one input through the function under test and
// checks the properties every input must keep; it returns the first broken one, or
// an empty text. libFuzzer targets trap on a non-empty answer; the corpus runner in
// the normal build reports it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrisk::fuzz {

std::string SprawdzRozbijOdpowiedz(const std::uint8_t* dane, std::size_t rozmiar);
std::string SprawdzSprawdzMD5(const std::uint8_t* dane, std::size_t rozmiar);

}  // namespace tamrisk::fuzz
