/*
 * Checks MD5Tekstu and MD5Pliku, which return a digest as 32 upper-case hex characters. Text
 * digests must match the standard test vectors and must cover every byte, NUL included. A file's
 * digest must equal the text digest of its content. Failures are reported in the returned text:
 * "1" for a missing file and an empty string for one that cannot be read.
 */
#include "common/md5.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tamrisk {
namespace {

// The test suite of RFC 1321, appendix A.5, in upper case.
TEST(MD5Tekstu, MatchesRfc1321Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(MD5Tekstu(text), digest) << "input: \"" << text << "\"";
    }
}

TEST(MD5Tekstu, HashesRawBytesIncludingNul) {
    // Building the string with an explicit length keeps the embedded NUL, which a C-string
    // constructor would stop at.
    const std::string bytes("a\0b", 3);
    EXPECT_NE(MD5Tekstu(bytes), MD5Tekstu("ab"));
    EXPECT_EQ(MD5Tekstu(bytes).size(), 32u);
}

TEST(MD5Pliku, FileDigestMatchesTextDigestAcrossChunkBoundary) {
    test::TempDir dir;
    // The extra 7 bytes leave a short final chunk after the full ones.
    std::string big(200 * 1024 + 7, 'x');  // more than one read buffer
    test::writeFile(dir / "big.bin", big);
    EXPECT_EQ(MD5Pliku(dir / "big.bin"), MD5Tekstu(big));
    test::writeFile(dir / "empty.bin", "");
    // An empty file must give the same digest as empty text in the vector table.
    EXPECT_EQ(MD5Pliku(dir / "empty.bin"), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST(MD5Pliku, MissingFileGivesOneAndUnreadableFileGivesEmpty) {
    test::TempDir dir;
    EXPECT_EQ(MD5Pliku(dir / "nope.bin"), "1");
    // A folder exists but cannot be read as a file.
    EXPECT_EQ(MD5Pliku(dir.path()), "");
    if (::geteuid() != 0) {  // root reads files whatever their mode
        test::writeFile(dir / "locked.bin", "secret");
        ::chmod((dir / "locked.bin").c_str(), 0);
        EXPECT_EQ(MD5Pliku(dir / "locked.bin"), "");
    }
}

}  // namespace
}  // namespace tamrisk
