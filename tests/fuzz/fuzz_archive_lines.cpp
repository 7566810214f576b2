// libFuzzer target: the quotation archive entry reader.
#include <cstdint>
#include <cstdlib>

#include "fuzz_quotes_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (!tamrisk::fuzz::SprawdzLinieArchiwum(dane, rozmiar).empty()) std::abort();
    return 0;
}
