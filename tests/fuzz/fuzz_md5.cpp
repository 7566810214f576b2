// libFuzzer target: the digest check.
#include <cstdint>
#include <cstdlib>

#include "fuzz_entries.h"

// Any non-empty answer is a broken property; aborting makes libFuzzer keep the input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dane, std::size_t rozmiar) {
    if (!tamrisk::fuzz::SprawdzSprawdzMD5(dane, rozmiar).empty()) std::abort();
    return 0;
}
