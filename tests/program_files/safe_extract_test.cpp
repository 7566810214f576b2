/*
 * Checks the safe zip extraction against real folders. Archives are built with the test zip
 * builder and unpacked into a target three levels under a temporary root. Good archives must
 * create folders, replace old files, and replace links in the target rather than write through
 * them, and must leave nothing beside the target. Each row of a table of hostile archives must be
 * refused with a given fragment of the error text, and every byte under the root must stay as it
 * was. Two smaller tests cover splitting entry names and reading the central directory.
 */
#include "engine/program_files/safe_extract.h"
#include "engine/program_files/safe_extract_names.h"

#include "tests/program_files/zip_builder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace tamrisk {
namespace {
namespace fs = std::filesystem;
using test::ObrazDrzewa;
using test::WpisDoZipu;

// Views the string's characters as read-only bytes without copying, so the string has to stay
// alive while the span is used; every caller here keeps it in a named local.
std::span<const std::byte> Bajty(const std::string& s) { return std::as_bytes(std::span<const char>(s)); }

// A target folder with an old file, a folder beside it standing for "outside", all under
// one temporary root whose whole tree is compared before and after.
class RozpakowanieTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old file shows whether an entry of the same name replaces it, and the outside file
        // must keep its content whatever the archive holds.
        test::writeFile(cel() / "stary.txt", "stara zawartość");
        test::writeFile(zewnatrz() / "tajne.txt", "tajne");
    }
    // Three levels below the root, so a relative link target "../../../zewnatrz" placed in the
    // target climbs out of cel, b and a and lands on the outside folder.
    fs::path cel() const { return tmp_ / "a" / "b" / "cel"; }
    fs::path zewnatrz() const { return tmp_ / "zewnatrz"; }
    const fs::path& korzen() const { return tmp_.path(); }

    test::TempDir tmp_;
};

const std::string kDobry = "dobre dane\n";

TEST_F(RozpakowanieTest, WritesFoldersAndFilesAndReplacesOldOnes) {
    const std::string zip = test::ZbudujZip({
        {"Licencja.txt", "licencja"},
        {"Help/", ""},
        {"Help/pomoc.chm", std::string(100000, 'x')},
        {"stary.txt", "nowa zawartość"},
        {"glebiej/jeszcze/plik.bin", std::string("\0\1\2", 3)},
    });
    ASSERT_TRUE(RozpakujBezpiecznie(Bajty(zip), cel()).ok());

    ObrazDrzewa oczekiwany{
        {"Help", "D"},
        {"Help/pomoc.chm", "F:" + std::string(100000, 'x')},
        {"Licencja.txt", "F:licencja"},
        {"glebiej", "D"},
        {"glebiej/jeszcze", "D"},
        {"glebiej/jeszcze/plik.bin", "F:" + std::string("\0\1\2", 3)},
        {"stary.txt", "F:nowa zawartość"},
    };
    EXPECT_EQ(test::Obraz(cel()), oczekiwany);
    // No staging folder is left beside the target.
    EXPECT_EQ(test::Obraz(cel().parent_path()).size(), oczekiwany.size() + 1);
}

TEST_F(RozpakowanieTest, TrailingSlashAndMissingTargetAreFine) {
    const std::string zip = test::ZbudujZip({{"x.txt", "x"}});
    const fs::path nowy = korzen() / "nowy" / "cel";
    // The path is passed as a string ending in a slash, and neither nowy nor cel exists yet, so
    // extraction has to create both levels.
    ASSERT_TRUE(RozpakujBezpiecznie(Bajty(zip), nowy.string() + "/").ok());
    EXPECT_EQ(test::Obraz(korzen() / "nowy"), (ObrazDrzewa{{"cel", "D"}, {"cel/x.txt", "F:x"}}));
}

TEST_F(RozpakowanieTest, ExistingLinkInTargetIsReplacedNotWrittenThrough) {
    // The target already holds a link to the outside file; the archive's file of that name must
    // replace the link rather than follow it.
    fs::create_symlink(zewnatrz() / "tajne.txt", cel() / "plik.txt");
    const std::string zip = test::ZbudujZip({{"plik.txt", "z archiwum"}});
    ASSERT_TRUE(RozpakujBezpiecznie(Bajty(zip), cel()).ok());
    EXPECT_EQ(test::readFile(zewnatrz() / "tajne.txt"), "tajne");
    EXPECT_FALSE(fs::is_symlink(cel() / "plik.txt"));
    EXPECT_EQ(test::readFile(cel() / "plik.txt"), "z archiwum");
}

TEST_F(RozpakowanieTest, ArchiveFileIsReadFromDisk) {
    test::writeFile(korzen() / "arch.zip", test::ZbudujZip({{"z_pliku.txt", "ok"}}));
    ASSERT_TRUE(RozpakujPlikBezpiecznie(korzen() / "arch.zip", cel()).ok());
    EXPECT_EQ(test::readFile(cel() / "z_pliku.txt"), "ok");
    // A missing archive file is a failure, not an empty extraction.
    EXPECT_FALSE(RozpakujPlikBezpiecznie(korzen() / "brak.zip", cel()).ok());
}

// One row of the hostile-archive table; rows that need neither their own limits nor a preparation
// step leave the last two fields out.
struct WrogiePrzypadek {
    const char* nazwa;
    // A fragment of the refusal's text, so a row refused for another reason shows up.
    const char* powod;
    // Builds the archive; gets the temporary root (for absolute names).
    std::function<std::string(const fs::path&)> archiwum;
    // Default-constructed limits unless a row gives its own, as the bomb rows do with the tight
    // set.
    LimityRozpakowania limity{};
    // Prepares the target before the run.
    std::function<void(const fs::path& cel, const fs::path& zewnatrz)> przygotuj{};
};

// Puts a valid small file first, so an extractor that wrote earlier entries before refusing would
// show up as a changed tree; the vector is taken by value, so the caller's list is untouched.
std::string ZDobrym(std::vector<WpisDoZipu> wpisy) {
    wpisy.insert(wpisy.begin(), WpisDoZipu{"dobry.txt", kDobry});
    return test::ZbudujZip(wpisy);
}

// One hostile entry placed after the good one; its content defaults to a short text.
std::string Wpis(const std::string& nazwa, const std::string& dane = "zło") { return ZDobrym({{nazwa, dane}}); }

// 4 MiB of zeros, four times the tight per-entry and total limits, and very compressible, so the
// archive itself stays small.
const std::string kZera(4 << 20, '\0');

// A Unix mode that marks the entry as a symbolic link; the builder stores it in the external
// attributes, and the entry's data becomes the link target.
constexpr std::uint32_t kLink = S_IFLNK | 0777;

std::vector<WrogiePrzypadek> WrogiePrzypadki() {
    // Tight limits: 1 MiB per entry, 1 MiB in all, at most 10 entries.
    LimityRozpakowania malo;
    malo.maksBajtowWpisu = 1 << 20;
    malo.maksBajtowRazem = 1 << 20;
    malo.maksWpisow = 10;
    // The NUL rows are built with a placeholder X that is then swapped for a NUL in every copy of
    // the name, at equal lengths of 11 and 14. The duplicate rows rename one entry to another's
    // name after building. Their empty reason fragment is matched by find at position 0, so any
    // refusal text passes. The forged-size row skips the good entry because the size patch only
    // reaches the first entry.
    return {
        {"parent", "element \"..\"", [](const fs::path&) { return Wpis("../zlo.txt"); }},
        {"parent twice", "element \"..\"", [](const fs::path&) { return Wpis("../../../zlo.txt"); }},
        {"parent inside", "element \"..\"", [](const fs::path&) { return Wpis("x/../../zlo.txt"); }},
        {"parent folder entry", "element \"..\"", [](const fs::path&) { return ZDobrym({{"../zly/", ""}}); }},
        {"absolute", "ścieżka bezwzględna", [](const fs::path& k) { return Wpis((k / "zewnatrz" / "zlo.txt").string()); }},
        {"backslash parent", "ukośnik wsteczny", [](const fs::path&) { return Wpis("..\\zlo.txt"); }},
        {"backslash plain", "ukośnik wsteczny", [](const fs::path&) { return Wpis("x\\zlo.txt"); }},
        {"drive letter slash", "litera dysku", [](const fs::path&) { return Wpis("C:/zlo.txt"); }},
        {"drive letter bare", "litera dysku", [](const fs::path&) { return Wpis("c:zlo.txt"); }},
        {"empty component", "pusty element", [](const fs::path&) { return Wpis("x//zlo.txt"); }},
        {"dot component", "element \".\"", [](const fs::path&) { return Wpis("./zlo.txt"); }},
        {"NUL byte", "bajt NUL", [](const fs::path&) { return test::Podmien(Wpis("zloXzlo.txt"), "zloXzlo.txt", std::string("zlo\0zlo.txt", 11)); }},
        {"NUL byte hiding parent", "bajt NUL",
         [](const fs::path&) { return test::Podmien(Wpis("ok.txtX/../zlo"), "ok.txtX/../zlo", std::string("ok.txt\0/../zlo", 14)); }},
        {"duplicate name", "", [](const fs::path&) { return test::Podmien(ZDobrym({{"dupA.txt", "1"}, {"dupB.txt", "2"}}), "dupB.txt", "dupA.txt"); }},
        {"duplicate of good file", "", [](const fs::path&) { return test::Podmien(ZDobrym({{"dobrY.txt", "2"}}), "dobrY.txt", "dobry.txt"); }},
        {"file used as folder", "użyty jako folder", [](const fs::path&) { return ZDobrym({{"x", "plik"}, {"x/y.txt", "2"}}); }},
        {"folder then file of same name", "jednocześnie plikiem i folderem", [](const fs::path&) { return ZDobrym({{"x/y.txt", "2"}, {"x", "plik"}}); }},
        {"symbolic link", "dowiązaniem symbolicznym", [](const fs::path&) { return ZDobrym({{"link", "../../../zewnatrz", kLink}}); }},
        {"write through symbolic link", "dowiązaniem symbolicznym",
         [](const fs::path&) { return ZDobrym({{"link", "../../../zewnatrz", kLink}, {"link/zlo.txt", "zło"}}); }},
        {"device entry", "nie jest zwykłym plikiem", [](const fs::path&) { return ZDobrym({{"urz", "", S_IFCHR | 0666}}); }},
        {"fifo entry", "nie jest zwykłym plikiem", [](const fs::path&) { return ZDobrym({{"fifo", "", S_IFIFO | 0666}}); }},
        {"bomb one entry", "dopuszczalny rozmiar", [](const fs::path&) { return Wpis("bomba.bin", kZera); }, malo},
        {"bomb with forged size", "więcej danych", [](const fs::path&) { return test::ZmienZapowiedzianyRozmiar(test::ZbudujZip({{"bomba.bin", kZera}}), 1000); }, malo},
        {"bomb many entries", "dopuszczalny rozmiar",
         [](const fs::path&) {
             // Each entry is 614400 bytes, under the 1048576-byte per-entry limit, but the two
             // together pass the 1 MiB total, so only the total check can refuse this.
             return ZDobrym({{"b1", std::string(600 << 10, 'a')}, {"b2", std::string(600 << 10, 'b')}});
         },
         malo},
        {"too many entries", "za dużo wpisów",
         [](const fs::path&) {
             std::vector<WpisDoZipu> w;
             // Eleven entries plus the good one make twelve, over the limit of ten.
             for (int i = 0; i < 11; ++i) w.push_back({"p" + std::to_string(i), "x"});
             return ZDobrym(w);
         },
         malo},
        {"bad CRC", "CRC",
         [](const fs::path&) {
             // Stored without compression so the text appears verbatim in the bytes; changing its
             // last character afterwards makes the data disagree with the recorded CRC.
             std::string zip = ZDobrym({{"dane.txt", "ZAWARTOSC-PLIKU", std::nullopt, true}});
             return test::Podmien(zip, "ZAWARTOSC-PLIKU", "ZAWARTOSC-PLIKX");
         }},
        {"bad CRC in compressed entry", "\"dane.txt\"",
         [](const fs::path&) {
             // Repetitive content is compressed, so the flipped bit lands inside the compressed
             // stream; decoding may fail outright or give wrong data, so the row only checks that
             // the refusal names the entry.
             std::string zip = ZDobrym({{"dane.txt", std::string(5000, 'q') + "koniec"}});
             const std::size_t dane = zip.find("dane.txt") + 8;  // first local header's data follows the name
             zip[dane + 3] = static_cast<char>(zip[dane + 3] ^ 0x01);
             return zip;
         }},
        {"truncated", "rekordu końca", [](const fs::path&) { std::string z = ZDobrym({{"a.txt", "aaaa"}}); return z.substr(0, z.size() / 2); }},
        {"truncated end record", "rekordu końca", [](const fs::path&) { std::string z = ZDobrym({{"a.txt", "aaaa"}}); return z.substr(0, z.size() - 5); }},
        {"not a zip", "rekordu końca", [](const fs::path&) { return std::string("to nie jest archiwum zip, tylko tekst"); }},
        {"empty", "za krótkie", [](const fs::path&) { return std::string(); }},
        {"link on the way in the target", "nie jest folderem", [](const fs::path&) { return ZDobrym({{"pod/zlo.txt", "zło"}}); }, {},
         [](const fs::path& cel, const fs::path& zew) { fs::create_symlink(zew, cel / "pod"); }},
        {"folder where a file goes", "jest folderem", [](const fs::path&) { return ZDobrym({{"kat", "plik"}}); }, {},
         [](const fs::path& cel, const fs::path&) { fs::create_directory(cel / "kat"); }},
        {"file where a folder goes", "nie jest folderem", [](const fs::path&) { return ZDobrym({{"kat/x.txt", "plik"}}); }, {},
         [](const fs::path& cel, const fs::path&) { test::writeFile(cel / "kat", "plik"); }},
    };
}

// Each row is prepared, snapshotted, extracted and compared with a snapshot of the whole root, so
// writes into the outside folder or beside the target count as changes too.
TEST_F(RozpakowanieTest, HostileArchivesAreRefusedAndChangeNothing) {
    for (const auto& p : WrogiePrzypadki()) {
        SCOPED_TRACE(p.nazwa);
        // Preparation runs before the snapshot, so the prepared link, folder or file is part of
        // the expected state.
        if (p.przygotuj) p.przygotuj(cel(), zewnatrz());
        const ObrazDrzewa przed = test::Obraz(korzen());
        const std::string zip = p.archiwum(korzen());
        const WynikOperacji wynik = RozpakujBezpiecznie(Bajty(zip), cel(), p.limity);
        EXPECT_FALSE(wynik.ok());
        // The error text is printed on mismatch, so a row refused for a different reason shows its
        // message.
        EXPECT_NE(wynik.error().find(p.powod), std::string::npos) << wynik.error();
        EXPECT_EQ(test::Obraz(korzen()), przed);
        // Reset the target for the next row.
        fs::remove_all(cel());
        test::writeFile(cel() / "stary.txt", "stara zawartość");
    }
}

TEST(NazwaWpisu, AcceptsPlainNamesAndSplitsThem) {
    // A file name comes back split on '/' with the folder flag off.
    auto w = SprawdzNazweWpisu("Help/pl/pomoc.chm");
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w->skladniki, (std::vector<std::string>{"Help", "pl", "pomoc.chm"}));
    EXPECT_FALSE(w->folder);
    // A trailing slash sets the folder flag and leaves no empty last component.
    auto f = SprawdzNazweWpisu("Help/");
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f->folder);
    EXPECT_EQ(f->skladniki, (std::vector<std::string>{"Help"}));
    // Dots inside names are fine.
    EXPECT_TRUE(SprawdzNazweWpisu("..a/b..c/...").ok());
    // A lone slash and an empty name have no components and are refused.
    EXPECT_FALSE(SprawdzNazweWpisu("/").ok());
    EXPECT_FALSE(SprawdzNazweWpisu("").ok());
}

TEST(KatalogCentralny, ReadsRawNamesAndRefusesCutRecords) {
    // Built with a placeholder X that then becomes a NUL in both the local and the central copy of
    // the name, so the reader must keep all three raw bytes rather than stop at the NUL.
    const std::string zip = test::Podmien(test::ZbudujZip({{"aXb", "1"}, {"c/", ""}}), "aXb", std::string("a\0b", 3));
    auto k = CzytajKatalogCentralny(Bajty(zip), 100);
    ASSERT_TRUE(k.ok()) << k.error();
    ASSERT_EQ(k->size(), 2u);
    EXPECT_EQ((*k)[0].nazwa, std::string("a\0b", 3));
    EXPECT_EQ((*k)[1].nazwa, "c/");
    // The same archive with 1 as the second argument is refused, while 100 reads both entries.
    EXPECT_FALSE(CzytajKatalogCentralny(Bajty(zip), 1).ok());
    // Cutting 1 byte, 30 bytes or half the archive off the end must each be refused.
    for (std::size_t ciecie : {std::size_t{1}, std::size_t{30}, zip.size() / 2}) {
        SCOPED_TRACE(ciecie);
        EXPECT_FALSE(CzytajKatalogCentralny(Bajty(zip.substr(0, zip.size() - ciecie)), 100).ok());
    }
}

}  // namespace
}  // namespace tamrisk
