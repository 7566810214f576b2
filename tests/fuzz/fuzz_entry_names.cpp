// libFuzzer target: the archive entry-name rule.
#include <cstdint>
#include <cstdlib>

#include "fuzz_quotes_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (!tamrisk::fuzz::SprawdzNazweWpisu(dane, rozmiar).empty()) std::abort();
    return 0;
}
