// DopiszDoPliku: days fetched one at a time written into an existing data.db.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/day.h"
#include "engine/quotes/incremental.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"
#include "tests/quotes/quotes_support.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::I64;
using test::Magazyn;
using test::TekstWpisu;
using test::U16;
using test::U32;
using test::ZbudujZip;

// Each test starts from a data.db named G built from a two-entry archive, calls the append and
// reads the file's raw bytes back; the header entries checked are 42 bytes apart, slot 0 at 0 and
// slot 1 at 42.
class Dopisywanie : public ::testing::Test {
protected:
    test::TempDir tmp;
    // Declared after tmp, so the folder exists before the store is built on it.
    Magazyn m{tmp.path()};
    std::unique_ptr<typDataDbHeader> naglowek = std::make_unique<typDataDbHeader>();
    // Counts the calls of the callback that the append hands the header to.
    int wywolaniaIndeksu = 0;

    void SetUp() override {
        // Slot 0: instrument 5 with 2013-01-02 and 2013-01-03; slot 1: instrument 6.
        ASSERT_TRUE(ZbudujDataDb(m.kontekst, "G",
                                 ZbudujZip({{"5.txt", TekstWpisu({{"20130102", "1"}, {"20130103", "2"}})},
                                            {"6.txt", TekstWpisu({{"20130102", "7"}, {"20130103", "8"}})}}),
                                 *naglowek));
        // Clearing the log leaves only the append's own lines for the tests to search.
        m.log.linie.clear();
    }

    void Dopisz(const typPobrane& p) {
        DopiszDoPlikuMagazynu(m.kontekst, p, "G", [&](const typDataDbHeader&) { ++wywolaniaIndeksu; });
    }
    std::string Plik() { return test::readFile(m.DataDb("G")); }
};

// The first row of Wartosci lists the instrument numbers, and each following row holds one day's
// values in that order. DoDnia is the last day, e.g. od 41279 with three rows gives 41281.
typPobrane Pobrane(int od, std::vector<std::uint32_t> numery, std::vector<std::vector<std::uint32_t>> dni) {
    typPobrane p;
    p.OdDnia = static_cast<std::uint16_t>(od);
    p.DoDnia = static_cast<std::uint16_t>(od + static_cast<int>(dni.size()) - 1);
    p.Wartosci.push_back(std::move(numery));
    for (auto& d : dni) p.Wartosci.push_back(std::move(d));
    return p;
}

// Within a header entry, the checks read the fetched day at 6, the new value at 16, the previous
// value at 24 with its day at 32, and the change at 34.
TEST_F(Dopisywanie, OneFetchedDayFindsThePreviousValueBackwards) {
    const int dzien = DzienZDaty(2013, 1, 7);
    Dopisz(Pobrane(dzien, {5}, {{30000}}));
    const std::string plik = Plik();
    EXPECT_EQ(U32(plik, *OffsetWartosci(0, dzien)), 30000u);
    EXPECT_EQ(U16(plik, 6), dzien);
    EXPECT_EQ(I64(plik, 16), 30000);
    EXPECT_EQ(I64(plik, 24), 20000);
    EXPECT_EQ(U16(plik, 32), 41277);
    // 30000 against the previous 20000 of 2013-01-03 (day 41277) is a 50% rise, stored as 500000.
    EXPECT_EQ(I64(plik, 34), 500000);
    EXPECT_TRUE(m.log.Zawiera("### - Pobralem jeden dzien 2013-01-07"));
    // With a single fetched day, the previous value is searched backwards one logged day at a
    // time.
    for (const char* d : {"2013-01-06", "2013-01-05", "2013-01-04", "2013-01-03"}) EXPECT_TRUE(m.log.Zawiera(d)) << d;
    EXPECT_FALSE(m.log.Zawiera("2013-01-02"));  // the search stops at the first value
    EXPECT_TRUE(m.log.Zawiera("2013-01-03 2 3"));
    EXPECT_TRUE(m.log.Zawiera("<P>DopiszDoPliku"));
    EXPECT_TRUE(m.log.Zawiera("</P>DopiszDoPliku "));
    EXPECT_EQ(wywolaniaIndeksu, 1);
    // Instrument 6 was not in the list: untouched.
    EXPECT_EQ(I64(plik, 42 + 16), 80000);
}

TEST_F(Dopisywanie, OneFetchedDayWithNoEarlierValueHasNoPreviousValue) {
    // Earlier days fetched as 0 overwrite the stored values but leave the header entry.
    Dopisz(Pobrane(DzienZDaty(2013, 1, 2), {5}, {{0}, {0}}));
    ASSERT_EQ(I64(Plik(), 24), 10000) << "the header still holds the old previous value";
    const int dzien = DzienZDaty(2013, 1, 7);
    Dopisz(Pobrane(dzien, {5}, {{30000}}));
    const std::string plik = Plik();
    EXPECT_EQ(U16(plik, 6), dzien);
    EXPECT_EQ(I64(plik, 16), 30000);
    // The backward search meets only the zeros written above, so the previous value and its day
    // are both 0.
    EXPECT_EQ(I64(plik, 24), 0);
    EXPECT_EQ(U16(plik, 32), 0);
    EXPECT_EQ(I64(plik, 34), -1000000);
}

TEST_F(Dopisywanie, SeveralDaysTakeTheLastTwoValues) {
    const int od = DzienZDaty(2013, 1, 4);
    // Instrument 6 first, an unknown one and a 0 in between; a day without a value is 0.
    Dopisz(Pobrane(od, {6, 99, 0, 5}, {{40000, 1, 1, 41000}, {0, 1, 1, 0}, {50000, 1, 1, 42000}}));
    const std::string plik = Plik();
    // Number 6 comes first in the list, so its values are the first of each day's row, and they
    // land in slot 1.
    EXPECT_EQ(U32(plik, *OffsetWartosci(1, od)), 40000u);
    EXPECT_EQ(U32(plik, *OffsetWartosci(1, od + 1)), 0u);
    EXPECT_EQ(U32(plik, *OffsetWartosci(1, od + 2)), 50000u);
    // For 6, the last two non-zero values are 50000 on od+2 and 40000 on od, skipping the zero
    // day; (50000-40000)/40000 = 25% gives 250000.
    EXPECT_EQ(I64(plik, 42 + 16), 50000);
    EXPECT_EQ(I64(plik, 42 + 24), 40000);
    EXPECT_EQ(U16(plik, 42 + 32), od);
    EXPECT_EQ(U16(plik, 42 + 6), od + 2);
    EXPECT_EQ(I64(plik, 42 + 34), 250000);
    // For 5, taken from the last column, the same rule gives 42000 and 41000.
    EXPECT_EQ(I64(plik, 16), 42000);
    EXPECT_EQ(I64(plik, 24), 41000);
    EXPECT_FALSE(m.log.Zawiera("Pobralem jeden dzien"));
    // The size is checked against a fixed value, so no slot was added for the unknown number 99.
    EXPECT_EQ(plik.size(), 172032u + 2 * 43828u);
}

TEST_F(Dopisywanie, NoValueKeepsTheHeaderEntryButWritesTheZeros) {
    const std::string przed = Plik();
    // 2013-01-03 of instrument 5 is overwritten with "no value".
    Dopisz(Pobrane(41277, {5}, {{0}}));
    const std::string po = Plik();
    // The first 42 bytes are slot 0's header entry, left as they were because the fetched value is
    // 0.
    EXPECT_EQ(po.substr(0, 42), przed.substr(0, 42));
    EXPECT_EQ(U32(po, *OffsetWartosci(0, 41277)), 0u);
}

TEST_F(Dopisywanie, DaysPastTheStoreAreNotWrittenAnywhere) {
    const std::string przed = Plik();
    const int dzien = DzienZDaty(2026, 12, 14);
    Dopisz(Pobrane(dzien, {5, 6}, {{11000, 12000}, {13000, 0}}));
    const std::string po = Plik();
    // Every block byte as before; only the header entries changed.
    EXPECT_EQ(po.substr(kRozmiarNaglowka), przed.substr(kRozmiarNaglowka));
    // A warning line made of '!' is logged for days past the store.
    EXPECT_TRUE(m.log.Zawiera(std::string(38, '!')));
    // For 5 the two fetched days give 13000 last and 11000 before it, and the entry's day becomes
    // the later one, dzien+1.
    EXPECT_EQ(I64(po, 16), 13000);
    EXPECT_EQ(I64(po, 24), 11000);
    EXPECT_EQ(U16(po, 6), dzien + 1);
    // One value for 6: the backward search starts at the store's last day and finds
    // 2013-01-03 without going past the block.
    EXPECT_EQ(I64(po, 42 + 16), 12000);
    EXPECT_EQ(I64(po, 42 + 24), 80000);
    EXPECT_EQ(U16(po, 42 + 32), 41277);
}

TEST_F(Dopisywanie, GarbageHeaderDaysAndDamagedFilesDoNotCrash) {
    std::string plik = Plik();
    for (int i = 4; i < 8; ++i) plik[i] = static_cast<char>(0xFF);  // first and last day 65535
    test::writeFile(m.DataDb("G"), plik);
    Dopisz(Pobrane(41280, {5}, {{1000}}));
    // Even with the header's days out of range, the previous value is still found: 20000 from
    // 2013-01-03.
    EXPECT_EQ(I64(Plik(), 24), 20000);

    // Truncated blocks: refused, logged, nothing written.
    const std::string krotki = Plik().substr(0, 172032 + 43828 + 10);
    test::writeFile(m.DataDb("G"), krotki);
    m.log.linie.clear();
    Dopisz(Pobrane(41281, {6}, {{1000}}));
    EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4495: ")) << m.log.Wszystko();
    EXPECT_EQ(Plik(), krotki);

    // A missing file is refused in the same way, and it is not created.
    std::filesystem::remove(m.DataDb("G"));
    m.log.linie.clear();
    Dopisz(Pobrane(41281, {6}, {{1000}}));
    EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4495: ")) << m.log.Wszystko();
    EXPECT_FALSE(std::filesystem::exists(m.DataDb("G")));
}

TEST(DzienPRF, ReadsTheServerLines) {
    // The text before each line's first ';' is a value times 10000, with ',' or '.' as the decimal
    // point. Lines map one to one onto the five positions: "E" and the empty line give 0, and the
    // missing fifth line gives 0 too.
    auto w = CzytajDzienPRF("10,5;20130102;\r\nE\r\n\r\n12.25;x\r\n", 5);
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ(*w, (std::vector<std::uint32_t>{105000, 0, 0, 122500, 0}));
    // A non-number is refused, and so is a value with two commas.
    EXPECT_FALSE(CzytajDzienPRF("abc;\r\n", 1).ok());
    EXPECT_FALSE(CzytajDzienPRF("1,2,3;\r\n", 1).ok());
}

}  // namespace
}  // namespace tamrisk
