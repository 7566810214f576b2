// Replays the kept fuzz corpus through the fuzz entry points in the normal build.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz_entries.h"
#include "tests/support/temp_dir.h"

namespace {

std::filesystem::path Korpus(const std::string& nazwa) {
    return std::filesystem::path(TAMRISK_FUZZ_CORPUS) / nazwa;
}

template <typename F>
void Odtworz(const std::string& nazwa, F sprawdz) {
    std::size_t ile = 0;
    for (const auto& wpis : std::filesystem::directory_iterator(Korpus(nazwa))) {
        if (!wpis.is_regular_file()) continue;
        const std::string dane = tamrisk::test::readFile(wpis.path());
        EXPECT_EQ(sprawdz(reinterpret_cast<const std::uint8_t*>(dane.data()), dane.size()), "")
            << wpis.path().filename();
        ++ile;
    }
    EXPECT_GT(ile, 0u) << "empty corpus " << nazwa;
}

TEST(FuzzCorpus, RozbijOdpowiedz) { Odtworz("rozbij", tamrisk::fuzz::SprawdzRozbijOdpowiedz); }
TEST(FuzzCorpus, SprawdzMD5) { Odtworz("md5", tamrisk::fuzz::SprawdzSprawdzMD5); }

}  // namespace
