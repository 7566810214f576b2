// Replays the kept corpus of the quotation archive fuzz targets in the normal build.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz_quotes_entries.h"
#include "tests/support/temp_dir.h"

namespace {

template <typename F>
void Odtworz(const std::string& nazwa, F sprawdz) {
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

TEST(FuzzCorpusQuotes, ArchiveLines) { Odtworz("archive_lines", tamrisk::fuzz::SprawdzLinieArchiwum); }
TEST(FuzzCorpusQuotes, EntryNames) { Odtworz("entry_names", tamrisk::fuzz::SprawdzNazweWpisu); }

}  // namespace
