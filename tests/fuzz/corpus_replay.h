// Replays one folder of a kept fuzz corpus through a fuzz entry point in the normal
// build, so CI runs every input the fuzzers kept without needing clang.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace tamrisk::fuzz {

// `sprawdz` returns the empty text when the input behaved, otherwise what went wrong.
template <typename F>
void OdtworzKorpus(const std::string& nazwa, F sprawdz) {
    std::size_t ile = 0;
    for (const auto& wpis : std::filesystem::directory_iterator(std::filesystem::path(TAMRISK_FUZZ_CORPUS) / nazwa)) {
        if (!wpis.is_regular_file()) continue;
        const std::string dane = tamrisk::test::readFile(wpis.path());
        EXPECT_EQ(sprawdz(reinterpret_cast<const std::uint8_t*>(dane.data()), dane.size()), "")
            << wpis.path().filename();
        ++ile;
    }
    EXPECT_GT(ile, 0u) << "empty corpus " << nazwa;
}

}  // namespace tamrisk::fuzz
