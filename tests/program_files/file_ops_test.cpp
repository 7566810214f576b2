/*
 * Exercises the low-level file helpers used when program files are installed. KopiujPlik must
 * replace its target with a complete copy and leave no temporary file behind. When the source is
 * missing it deletes the target and fails, and it replaces a symbolic link instead of writing
 * through it. UsunKatalog must remove trees even where the read-only permissions get in the way,
 * must not touch what a link inside the tree points to, and must treat an absent folder as already
 * deleted. WczytajPlik must return the raw bytes of a file.
 */
#include "engine/program_files/file_ops.h"

#include "tests/program_files/zip_builder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tamrisk {
namespace {
namespace fs = std::filesystem;

TEST(KopiujPlik, ReplacesTheTargetWithAWholeCopy) {
    test::TempDir tmp;
    // 3 × 4096 + 17 = 12305 bytes: three full 4096-byte blocks and a 17-byte tail. A copy that
    // drops or pads a partial last block fails the comparison.
    const std::string duzy(3 * 4096 + 17, 'z');  // several blocks and a short last one
    test::writeFile(tmp / "zrodlo", duzy);
    test::writeFile(tmp / "cel", "stary");
    ASSERT_TRUE(KopiujPlik(tmp / "zrodlo", tmp / "cel").ok());
    EXPECT_EQ(test::readFile(tmp / "cel"), duzy);
    // Only the two files: no temporary copy is left behind.
    EXPECT_EQ(test::Obraz(tmp.path()).size(), 2u);
}

TEST(KopiujPlik, MissingSourceDeletesTheTargetAndFails) {
    test::TempDir tmp;
    test::writeFile(tmp / "cel", "stary");
    EXPECT_FALSE(KopiujPlik(tmp / "brak", tmp / "cel").ok());
    EXPECT_FALSE(fs::exists(tmp / "cel"));
}

TEST(KopiujPlik, TargetLinkIsReplacedNotWrittenThrough) {
    test::TempDir tmp;
    test::writeFile(tmp / "zewnatrz.txt", "nietykalny");
    // cel starts as a link to a file outside the copy's reach, and that file's content must
    // survive the copy.
    fs::create_symlink(tmp / "zewnatrz.txt", tmp / "cel");
    test::writeFile(tmp / "zrodlo", "nowy");
    ASSERT_TRUE(KopiujPlik(tmp / "zrodlo", tmp / "cel").ok());
    EXPECT_EQ(test::readFile(tmp / "zewnatrz.txt"), "nietykalny");
    EXPECT_FALSE(fs::is_symlink(tmp / "cel"));
    EXPECT_EQ(test::readFile(tmp / "cel"), "nowy");
}

TEST(UsunKatalog, DeletesReadOnlyTreesButNotWhatLinksPointTo) {
    test::TempDir tmp;
    const fs::path k = tmp / "Data";
    test::writeFile(k / "a" / "b" / "plik.db", "x");
    test::writeFile(k / ".ukryty", "x");
    test::writeFile(tmp / "zewnatrz" / "tajne.txt", "tajne");
    // The link inside the tree points to a folder that must still exist, with its content, after
    // the delete.
    fs::create_directory_symlink(tmp / "zewnatrz", k / "link");
    // The file and both folders lose write permission, so their entries cannot be unlinked as the
    // tree stands.
    fs::permissions(k / "a" / "b" / "plik.db", fs::perms::owner_read);
    fs::permissions(k / "a" / "b", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(k / "a", fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_TRUE(UsunKatalog(k).ok());
    EXPECT_FALSE(fs::exists(k));
    EXPECT_EQ(test::readFile(tmp / "zewnatrz" / "tajne.txt"), "tajne");
    // A folder that is not there is already deleted.
    EXPECT_TRUE(UsunKatalog(tmp / "brak").ok());
}

TEST(WczytajPlik, ReadsWholeFilesAndFailsOnMissingOnes) {
    test::TempDir tmp;
    // Five bytes including a NUL and a CR LF pair, so any C-string handling or newline translation
    // would change the result.
    const std::string bajty("a\0b\r\n", 5);
    test::writeFile(tmp / "p", bajty);
    auto w = WczytajPlik(tmp / "p");
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(*w, bajty);
    EXPECT_FALSE(WczytajPlik(tmp / "brak").ok());
}

}  // namespace
}  // namespace tamrisk
