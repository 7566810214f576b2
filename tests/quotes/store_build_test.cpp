// Building, merging and reading data.db from quotation archives.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/day.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"
#include "tests/quotes/quotes_support.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::I32;
using test::I64;
using test::Magazyn;
using test::TekstWpisu;
using test::U16;
using test::U32;
using test::ZbudujZip;

// Offset of slot 0's day block. Blocks follow the header directly, so slot n's block starts at
// kRozmiarNaglowka + n × kRozmiarBloku.
constexpr std::size_t kSlot0 = kRozmiarNaglowka;

// make_unique value-initialises the header, so every slot starts with Nr 0 and zero fields;
// ZbudujDataDb and CzytajNaglowek then fill it in place.
std::unique_ptr<typDataDbHeader> NowyNaglowek() { return std::make_unique<typDataDbHeader>(); }

// The 42 bytes of a header entry as the format defines them, written out by hand.
std::string Wpis42(std::int32_t nr, std::uint16_t pierwszy, std::uint16_t ostatni, std::int64_t ostatnia,
                   std::int64_t poprzednia, std::uint16_t poprzedniDzien, std::int64_t zmiana) {
    std::string b;
    // Appends the low n bytes of v, least significant first, so every field is little-endian. For
    // example, 41276 (0xA13C) is written as 0x3C, 0xA1.
    auto dopisz = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Field order and widths: Nr 4, first day 2, last day 2, eight zero bytes, last value 8,
    // previous value 8, previous day 2, change 8. That gives 4+2+2+8+8+8+2+8 = 42.
    dopisz(static_cast<std::uint32_t>(nr), 4);
    dopisz(pierwszy, 2);
    dopisz(ostatni, 2);
    // This helper always writes zeros into the eight bytes at offset 8.
    dopisz(0, 8);
    dopisz(static_cast<std::uint64_t>(ostatnia), 8);
    dopisz(static_cast<std::uint64_t>(poprzednia), 8);
    dopisz(poprzedniDzien, 2);
    dopisz(static_cast<std::uint64_t>(zmiana), 8);
    return b;
}

// Instrument 123 with two days. Values are stored as whole numbers times 10000, with the comma as
// the decimal separator: "10,5" becomes 105000 and "10,25" becomes 102500.
TEST(StoreBuild, WorkedExampleByteForByte) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    const std::string zip = ZbudujZip({{"123.txt", TekstWpisu({{"20130102", "10,5"}, {"20130103", "10,25"}})}});
    auto naglowek = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "FIO", zip, *naglowek)) << m.log.Wszystko();

    const std::string plik = test::readFile(m.DataDb("FIO"));
    // One header of 4096 entries × 42 = 172032 bytes, plus one block of 43828 bytes. The block
    // holds 10957 four-byte day values, 1990-01-01 through 2019-12-31.
    ASSERT_EQ(plik.size(), 172032u + 43828u);
    // 2013-01-02 is day 41276. The first line supplies the previous day and value, the second the
    // last. Change = (102500 − 105000) / 105000 × 1000000 = −23809.5, stored as −23810.
    EXPECT_EQ(plik.substr(0, 42), Wpis42(123, 41276, 41277, 102500, 105000, 41276, -23810));
    // The block's first day is 43831 − 10957 = 32874. So 2013-01-02's value sits at 172032 +
    // (41276 − 32874) × 4 = 205640, and the next day's value sits 4 bytes on.
    EXPECT_EQ(U32(plik, 205640), 105000u);
    EXPECT_EQ(U32(plik, 205644), 102500u);
    // Everything else is zero: the other 4095 entries and the rest of the block.
    std::string reszta = plik.substr(42);
    // Blanks the two written values (8 bytes at 205640, shifted by the 42 bytes already cut off),
    // so any other nonzero byte fails the check below.
    reszta.replace(205640 - 42, 8, 8, '\0');
    EXPECT_EQ(reszta.find_first_not_of('\0'), std::string::npos);
    // After a successful build, no leftover work file may remain beside data.db.
    EXPECT_FALSE(test::JestPlikZastepczy(m.DataDb("FIO").parent_path()));
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "Temp"));

    // The header in memory is the one in the file.
    const auto& w = naglowek->wpisy[0];
    EXPECT_EQ(w.Nr, 123);
    EXPECT_EQ(w.Zmiana, -23810);
    // An unused slot keeps Nr 0.
    EXPECT_EQ(naglowek->wpisy[1].Nr, 0);

    // Each parsed line is logged after "#>>> ", with its date in ISO form and its value text as
    // written.
    EXPECT_TRUE(m.log.Zawiera("#>>> 2013-01-02 10,5"));
    EXPECT_TRUE(m.log.Zawiera("#>>> 2013-01-03 10,25"));
    EXPECT_TRUE(m.log.Zawiera("<P>------------------------- FILE MAPING ----------------------------"));
    // One "Zapis daty" line per entry gives its slot number and its first day.
    EXPECT_TRUE(m.log.Zawiera("Zapis daty 0 2013-01-02"));
    EXPECT_TRUE(m.log.Zawiera("Extract time "));

    // A fresh header read from disk must carry the same values the build left in memory.
    auto odczytany = NowyNaglowek();
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "FIO", *odczytany));
    EXPECT_EQ(odczytany->wpisy[0].OstatniaWartosc, 102500);
}

TEST(StoreBuild, DaysOutsideTheSpanAreNotWritten) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    // 1989-12-31 and 2020-01-01 (day 43831) have no place; 1990-01-01 opens the block,
    // 2019-12-31 closes it.
    const std::string zip = ZbudujZip({{"7.txt", TekstWpisu({{"19891231", "1"},
                                                            {"19900101", "2"},
                                                            {"20191231", "3"},
                                                            {"20200101", "4"},
                                                            {"20261215", "5"}})}});
    auto naglowek = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", zip, *naglowek)) << m.log.Wszystko();
    const std::string plik = test::readFile(m.DataDb("G"));
    ASSERT_EQ(plik.size(), 172032u + 43828u);
    // The block's first 4 bytes are 1990-01-01: "2" becomes 20000. The 1989-12-31 line wrote
    // nothing.
    EXPECT_EQ(U32(plik, kSlot0), 20000u);
    // The block's last 4 bytes are 2019-12-31: "3" becomes 30000.
    EXPECT_EQ(U32(plik, kSlot0 + kRozmiarBloku - 4), 30000u);
    // The first-day field at offset 4 is the block's first day, not the day of the earlier
    // 1989-12-31 line.
    EXPECT_EQ(U16(plik, 4), kPierwszyDzienMagazynu);
    // The running values still follow every line: the last is 2026-12-15.
    EXPECT_EQ(naglowek->wpisy[0].OstatniaWartosc, 50000);
    // The previous value and day come from 2020-01-01 ("4" becomes 40000, day 43831), even though
    // that day has no place in the block.
    EXPECT_EQ(naglowek->wpisy[0].PoprzedniaWartosc, 40000);
    EXPECT_EQ(naglowek->wpisy[0].PoprzedniDzien, 43831);
}

TEST(StoreBuild, RunningValuesCarryOverBetweenEntries) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    const std::string zip = ZbudujZip({
        {"1.txt", TekstWpisu({{"20130102", "10"}, {"20130103", "0"}})},  // a 0 is stored as 0
        {"2.txt", TekstWpisu({{"20130110", "20"}})},                      // one line
        {"3.txt", TekstWpisu({})},                                        // no line at all
        {"d/x.txt", TekstWpisu({{"20130111", "5"}})},                     // no number
    });
    auto n = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", zip, *n)) << m.log.Wszystko();
    const std::string plik = test::readFile(m.DataDb("G"));
    // Every archive entry gets a block, four here. This includes d/x.txt, whose name has no number
    // and whose slot keeps Nr 0.
    ASSERT_EQ(plik.size(), 172032u + 4 * 43828u);
    // OffsetWartosci gives an optional offset for a slot and day. It is dereferenced directly
    // since 41277 lies inside the span.
    EXPECT_EQ(U32(plik, *OffsetWartosci(0, 41277)), 0u);
    EXPECT_EQ(n->wpisy[0].OstatniaWartosc, 0);
    // (0 − 100000) / 100000 × 1000000 = −1000000, so a drop to zero is a full −100 % change.
    EXPECT_EQ(n->wpisy[0].Zmiana, -1000000);
    // A single line moves nothing into the previous values: they are still the running
    // ones the entry before left behind.
    EXPECT_EQ(n->wpisy[1].PoprzedniDzien, 41276);
    EXPECT_EQ(n->wpisy[1].PoprzedniaWartosc, 100000);
    EXPECT_EQ(n->wpisy[1].OstatniaWartosc, 200000);
    // No line: first day 0 and the running values of the entry before.
    EXPECT_EQ(n->wpisy[2].Nr, 3);
    EXPECT_EQ(n->wpisy[2].PierwszyDzien, 0);
    // The last day 41284 is carried over from entry 1.
    EXPECT_EQ(n->wpisy[2].OstatniDzien, 41284);
    EXPECT_EQ(n->wpisy[3].Nr, 0);
    auto odczytany = NowyNaglowek();
    // A header with a zero first day and a numberless slot still reads back.
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *odczytany));
}

TEST(StoreBuild, FailedBuildKeepsThePreviousStore) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    // A good one-instrument store, whose bytes every failing case below must leave as they are.
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}})}}), *n));
    const std::string przed = test::readFile(m.DataDb("G"));

    // Each case has a label, the archive bytes, and a text that must appear in the log.
    const struct {
        const char* nazwa;
        std::string archiwum;
        const char* komunikat;
    } przypadki[] = {
        {"not a zip", "to nie jest zip", "EXCEPT Line 3972: "},
        {"empty download", "", "EXCEPT Line 3972: Archiwum: puste"},
        {"broken line", ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}})}, {"6.txt", "h\r\nA;1;2\r\n"}}),
         "Niepełna linia"},
        {"bad value", ZbudujZip({{"5.txt", "h\rA;20130102;1;2;3;x;\r"}}), "Błędna wartość"},
        // A valid archive that names no instrument would leave an empty store.
        {"zip without entries", std::string("PK\x05\x06", 4) + std::string(18, '\0'),
         "EXCEPT Line 3972: Archiwum bez notowań"},
        {"no numbered entry",
         ZbudujZip({{"opis.txt", TekstWpisu({{"20130102", "1"}})}, {"0.txt", TekstWpisu({{"20130102", "1"}})}}),
         "EXCEPT Line 3972: Archiwum bez notowań"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        // Clears the log so Zawiera sees only this case's lines.
        m.log.linie.clear();
        EXPECT_FALSE(ZbudujDataDb(m.kontekst, "G", p.archiwum, *n));
        EXPECT_TRUE(m.log.Zawiera(p.komunikat)) << m.log.Wszystko();
        // The old data.db must survive each failure byte for byte.
        EXPECT_EQ(test::readFile(m.DataDb("G")), przed);
        // No work file may be left behind either.
        EXPECT_FALSE(test::JestPlikZastepczy(m.DataDb("G").parent_path()));
    }
}

TEST(StoreBuild, GroupNameMustStayInsideData) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    // ".." and "../x" climb out of Data, "a/b" goes a level below a group, and "" names Data
    // itself. Build and read must refuse each one.
    for (const char* grupa : {"..", "../x", "a/b", ""}) {
        EXPECT_FALSE(ZbudujDataDb(m.kontekst, grupa, ZbudujZip({{"5.txt", TekstWpisu({})}}), *n)) << grupa;
        EXPECT_FALSE(CzytajNaglowek(m.kontekst, grupa, *n)) << grupa;
    }
    // Data/../x resolves to tmp/x, so its absence shows "../x" created nothing.
    EXPECT_FALSE(std::filesystem::exists(tmp / "x"));
}

TEST(StoreBuild, CantCreateDirectoryGoesToTheUser) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    // A regular file named Data stands where the folder must be created.
    test::writeFile(tmp / "Data", "a file where the folder should be");
    auto n = NowyNaglowek();
    EXPECT_FALSE(ZbudujDataDb(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({})}}), *n));
    // Exactly one message reaches the user, alongside the false result.
    ASSERT_EQ(m.komunikaty.size(), 1u);
    EXPECT_EQ(m.komunikaty[0], "Cant create directory");
}

TEST(StoreBuild, KilledBuildLeavesThePreviousStoreReadable) {
    test::TempDir tmp;
    {
        Magazyn m(tmp.path());
        auto n = NowyNaglowek();
        // This Magazyn lives in an inner scope, so it is gone before the fork.
        ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}})}}), *n));
    }
    const std::string przed = test::readFile(tmp / "Data/G/data.db");
    // The build writes data2020.db as well as data.db, so both are snapshotted.
    const std::string przedKont = test::readFile(tmp / "Data/G/data2020.db");

    // Days on both sides of the year boundary: the pair is built together.
    std::vector<std::pair<std::string, std::string>> wpisy;
    for (int i = 1; i <= 50; ++i) {
        // Each of the 50 entries has a 2013 day inside data.db's span and a 2026 day beyond it.
        wpisy.push_back({std::to_string(i) + ".txt", TekstWpisu({{"20130102", "1"}, {"20261215", "2"}})});
    }
    const std::string zip = ZbudujZip(wpisy);

    // The build runs in a forked child so it can be killed without taking the test process with
    // it.
    const pid_t dziecko = ::fork();
    ASSERT_GE(dziecko, 0);
    if (dziecko == 0) {
        // The writer dies without any chance to clean up while its 20th entry is done.
        Magazyn m(tmp.path());
        int wpisow = 0;
        // The last constructor argument is called for every log line. The child counts "Zapis
        // daty" lines and SIGKILLs itself at the 20th, so no destructor or cleanup runs.
        m.log.log = std::make_unique<LogSilnika>(
            "/nonexistent", true, true, FormatyLokalne::polskie(), TerazLokalnie,
            [&](const std::filesystem::path&, const std::string& linia) {
                if (linia.find("Zapis daty") != std::string::npos && ++wpisow == 20) ::raise(SIGKILL);
            });
        // The context is given the replaced log, so the counting callback sees the build's lines.
        KontekstMagazynu k{*m.log.log, tmp.path(), FormatyLokalne::polskie(), {}};
        auto n = std::make_unique<typDataDbHeader>();
        ZbudujDataDb(k, "G", zip, *n);
        ::_exit(0);
    }
    int stan = 0;
    ASSERT_EQ(::waitpid(dziecko, &stan, 0), dziecko);
    // A normal exit would mean the build finished. Only a SIGKILL death shows it was stopped
    // mid-way.
    ASSERT_TRUE(WIFSIGNALED(stan) && WTERMSIG(stan) == SIGKILL);

    EXPECT_TRUE(test::JestPlikZastepczy(tmp / "Data/G"));  // the abandoned build
    EXPECT_TRUE(test::JestPlikZastepczy(tmp / "Data/G", "data2020.db.nowy"));
    // The work files hold the partial build, while both live files stay as they were.
    EXPECT_EQ(test::readFile(tmp / "Data/G/data.db"), przed);
    EXPECT_EQ(test::readFile(tmp / "Data/G/data2020.db"), przedKont);
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n)) << m.log.Wszystko();
    // The old store still reads, with instrument 5 in slot 0.
    EXPECT_EQ(n->wpisy[0].Nr, 5);

    // The next build starts over and replaces both.
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", zip, *n));
    // The leftover work files do not stop a new build: each file gets 50 blocks.
    EXPECT_EQ(std::filesystem::file_size(tmp / "Data/G/data.db"), 172032u + 50 * 43828u);
    EXPECT_EQ(std::filesystem::file_size(tmp / "Data/G/data2020.db"), 172032u + 50 * 43828u);
    // The 2026 day becomes the last day although it lies outside data.db's block.
    EXPECT_EQ(n->wpisy[49].OstatniDzien, DzienZDaty(2026, 12, 15));
    EXPECT_FALSE(test::JestPlikZastepczy(tmp / "Data/G"));
    EXPECT_FALSE(test::JestPlikZastepczy(tmp / "Data/G", "data2020.db.nowy"));
}

TEST(StoreRead, DamagedStoresAreRefusedWithoutReadingPastTheEnd) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G",
                             ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}})},
                                        {"6.txt", TekstWpisu({{"20130102", "2"}})}}),
                             *n));
    // Two blocks: 172032 + 2 × 43828 = 259688 bytes.
    const std::string dobry = test::readFile(m.DataDb("G"));

    const struct {
        const char* nazwa;
        std::size_t dlugosc;
    } przypadki[] = {
        {"empty file", 0},
        {"truncated header", 100000},
        {"header only", 172032},
        {"second block cut", 172032 + 43828 + 100},
        {"one byte short", dobry.size() - 1},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        // Writes only the first dlugosc bytes of the good store. Every length in the cases is
        // below 259688.
        test::writeFile(m.DataDb("G"), dobry.substr(0, p.dlugosc));
        m.log.linie.clear();
        EXPECT_FALSE(CzytajNaglowek(m.kontekst, "G", *n));
        // The read error names the group, followed by a space.
        EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 3692: G ")) << m.log.Wszystko();
        // A merge refuses it too, and changes nothing.
        EXPECT_FALSE(AktualizujOLD(m.kontekst, "G", ZbudujZip({{"7.txt", TekstWpisu({{"20130102", "3"}})}}), *n));
        EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4304: ")) << m.log.Wszystko();
        EXPECT_EQ(test::readFile(m.DataDb("G")), dobry.substr(0, p.dlugosc));
    }

    // Every slot claiming an instrument: the file would have to be 4096 blocks long.
    std::string pelny = dobry;
    // Sets the low byte of every slot's Nr to 1, so all kLiczbaSlotow slots claim an instrument.
    // The file holds only two blocks, so it is refused.
    for (std::size_t s = 0; s < kLiczbaSlotow; ++s) pelny[s * 42] = 1;
    test::writeFile(m.DataDb("G"), pelny);
    EXPECT_FALSE(CzytajNaglowek(m.kontekst, "G", *n));

    // Missing file.
    std::filesystem::remove(m.DataDb("G"));
    m.log.linie.clear();
    // With no file at all, the read logs the same error.
    EXPECT_FALSE(CzytajNaglowek(m.kontekst, "G", *n));
    EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 3692: G ")) << m.log.Wszystko();
}

TEST(StoreRead, GarbageDaysInTheHeaderAreReadAsTheyAre) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}})}}), *n));
    std::string plik = test::readFile(m.DataDb("G"));
    // Bytes 4–7 are entry 0's first and last day. 0xFF in each makes both 0xFFFF.
    plik[4] = plik[5] = plik[6] = plik[7] = static_cast<char>(0xFF);
    test::writeFile(m.DataDb("G"), plik);
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n));
    // The read applies no range check, so 65535 comes back unchanged.
    EXPECT_EQ(n->wpisy[0].PierwszyDzien, 0xFFFF);
    // A merge of the same instrument clamps nothing it should not and stays in the block.
    ASSERT_TRUE(AktualizujOLD(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({{"20130103", "2"}})}}), *n));
    // Instrument 5 is found in its slot despite the garbage days, so the merge adds no block.
    EXPECT_EQ(std::filesystem::file_size(m.DataDb("G")), 172032u + 43828u);
}

TEST(StoreMerge, AddsANewInstrumentAndReplacesAnExistingOne) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G",
                             ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}, {"20130103", "2"}})},
                                        {"6.txt", TekstWpisu({{"20130102", "3"}})}}),
                             *n));
    const std::string przed = test::readFile(m.DataDb("G"));
    m.log.linie.clear();

    // 6 is replaced (its 2013-01-02 value disappears), 9 is new and takes slot 2.
    ASSERT_TRUE(AktualizujOLD(m.kontekst, "G",
                              ZbudujZip({{"dir/9.txt", TekstWpisu({{"20130104", "7"}, {"20130105", "8"}})},
                                         {"6.txt", TekstWpisu({{"20130110", "4"}, {"20130111", "5"}})}}),
                              *n))
        << m.log.Wszystko();
    const std::string po = test::readFile(m.DataDb("G"));
    // Only instrument 9 adds a block.
    ASSERT_EQ(po.size(), przed.size() + 43828u);
    // Slot 0 untouched, header and block.
    EXPECT_EQ(po.substr(0, 42), przed.substr(0, 42));
    // OffsetBloku(n) is the start of slot n's block.
    EXPECT_EQ(po.substr(OffsetBloku(0), kRozmiarBloku), przed.substr(OffsetBloku(0), kRozmiarBloku));
    // Slot 1: instrument 6, block zeroed first.
    EXPECT_EQ(I32(po, 42), 6);
    // 6's old 2013-01-02 value is gone because the block is zeroed before the new days are
    // written.
    EXPECT_EQ(U32(po, *OffsetWartosci(1, 41276)), 0u);
    // 2013-01-10 is day 41284 and 2013-01-11 is day 41285.
    EXPECT_EQ(U32(po, *OffsetWartosci(1, 41284)), 40000u);
    EXPECT_EQ(U32(po, *OffsetWartosci(1, 41285)), 50000u);
    EXPECT_EQ(U16(po, 42 + 4), 41284);
    EXPECT_EQ(U16(po, 42 + 6), 41285);
    EXPECT_EQ(I64(po, 42 + 16), 50000);
    EXPECT_EQ(I64(po, 42 + 24), 40000);
    // Change = (50000 − 40000) / 40000 × 1000000 = 250000.
    EXPECT_EQ(I64(po, 42 + 34), 250000);
    // Slot 2: instrument 9.
    EXPECT_EQ(I32(po, 84), 9);
    EXPECT_EQ(U32(po, *OffsetWartosci(2, 41278)), 70000u);
    EXPECT_EQ(U32(po, *OffsetWartosci(2, 41279)), 80000u);
    // Slot 3's Nr at 126 stays 0, so the slot stays free.
    EXPECT_EQ(I32(po, 126), 0);

    EXPECT_TRUE(m.log.Zawiera("dir/9.txt 9.txt 9 9"));
    EXPECT_TRUE(m.log.Zawiera("ArchiveIndex.Count: 2"));
    EXPECT_TRUE(m.log.Zawiera("ArchiveIndex.NewCount: 1"));
    // 259688 is the size of the existing two-block file.
    EXPECT_TRUE(m.log.Zawiera("ArchiveIndex.ExistCount: 2 259688"));
    // One line per archive entry: its index, its number, and whether it is new.
    EXPECT_TRUE(m.log.Zawiera("0 9 True"));
    EXPECT_TRUE(m.log.Zawiera("1 6 False"));
    EXPECT_TRUE(m.log.Zawiera("#### New num: 2"));
    EXPECT_TRUE(m.log.Zawiera("<P>AktualizujOLD"));
    EXPECT_TRUE(m.log.Zawiera("</P>AktualizujOLD "));
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n));
    EXPECT_EQ(n->wpisy[2].Nr, 9);
}

TEST(StoreMerge, MissingStoreFails) {
    test::TempDir tmp;
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    EXPECT_FALSE(AktualizujOLD(m.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({})}}), *n));
    // A missing data.db makes the merge fail and log its error.
    EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4304: ")) << m.log.Wszystko();
}

TEST(StoreMerge, KilledMergeLeavesThePreviousStoreByteIdentical) {
    test::TempDir tmp;
    // Builds entries od..do_, each named after its number and holding one 2013-01-02 value.
    auto wpisyOd = [](int od, int do_, const char* wartosc) {
        std::vector<std::pair<std::string, std::string>> w;
        for (int i = od; i <= do_; ++i) w.push_back({std::to_string(i) + ".txt", TekstWpisu({{"20130102", wartosc}})});
        return w;
    };
    {
        Magazyn m(tmp.path());
        auto n = NowyNaglowek();
        ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G", ZbudujZip(wpisyOd(1, 30, "1")), *n));
    }
    const std::string przed = test::readFile(tmp / "Data/G/data.db");
    const std::string przedKont = test::readFile(tmp / "Data/G/data2020.db");

    // Every stored instrument replaced (each block zeroed first) and ten new ones.
    const std::string zip = ZbudujZip(wpisyOd(1, 40, "2"));

    const pid_t dziecko = ::fork();
    ASSERT_GE(dziecko, 0);
    if (dziecko == 0) {
        // The merge dies without any chance to clean up once its 20th entry is written
        // (each entry ends with two "#>>> " lines).
        Magazyn m(tmp.path());
        int linii = 0;
        m.log.log = std::make_unique<LogSilnika>(
            "/nonexistent", true, true, FormatyLokalne::polskie(), TerazLokalnie,
            [&](const std::filesystem::path&, const std::string& linia) {
                // Kills the merge at the 40th "#>>> " line, without any cleanup.
                if (linia.find("#>>> ") != std::string::npos && ++linii == 40) ::raise(SIGKILL);
            });
        KontekstMagazynu k{*m.log.log, tmp.path(), FormatyLokalne::polskie(), {}};
        auto n = std::make_unique<typDataDbHeader>();
        AktualizujOLD(k, "G", zip, *n);
        ::_exit(0);
    }
    int stan = 0;
    ASSERT_EQ(::waitpid(dziecko, &stan, 0), dziecko);
    ASSERT_TRUE(WIFSIGNALED(stan) && WTERMSIG(stan) == SIGKILL);

    EXPECT_TRUE(test::JestPlikZastepczy(tmp / "Data/G"));  // the abandoned merge
    // Both live files must be byte-identical to the snapshot taken before the merge.
    ASSERT_EQ(test::readFile(tmp / "Data/G/data.db"), przed);
    ASSERT_EQ(test::readFile(tmp / "Data/G/data2020.db"), przedKont);
    Magazyn m(tmp.path());
    auto n = NowyNaglowek();
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n)) << m.log.Wszystko();
    EXPECT_EQ(n->wpisy[0].Nr, 1);
    EXPECT_EQ(n->wpisy[29].Nr, 30);
    // The header still lists exactly the 30 built instruments.
    EXPECT_EQ(n->wpisy[30].Nr, 0);

    // The next merge starts from the old store again and completes.
    ASSERT_TRUE(AktualizujOLD(m.kontekst, "G", zip, *n)) << m.log.Wszystko();
    const std::string po = test::readFile(tmp / "Data/G/data.db");
    // Ten new blocks for instruments 31 to 40.
    EXPECT_EQ(po.size(), przed.size() + 10 * 43828u);
    // "2" becomes 20000 in the first and last slot alike.
    EXPECT_EQ(U32(po, *OffsetWartosci(0, 41276)), 20000u);
    EXPECT_EQ(U32(po, *OffsetWartosci(39, 41276)), 20000u);
    // data2020.db grows with data.db to the same size.
    EXPECT_EQ(std::filesystem::file_size(tmp / "Data/G/data2020.db"), po.size());
    EXPECT_FALSE(test::JestPlikZastepczy(tmp / "Data/G"));
    EXPECT_FALSE(test::JestPlikZastepczy(tmp / "Data/G", "data2020.db.nowy"));
}

}  // namespace
}  // namespace tamrisk
