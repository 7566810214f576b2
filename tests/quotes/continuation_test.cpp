// The continuation data2020.db beside data.db: the days after 2019 in every writer,
// data.db as it always was, the pair replaced as one, damaged continuations refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/day.h"
#include "engine/quotes/incremental.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"
#include "store/data_db_pair.h"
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

// Day numbers for the archive's dates near the year boundary and at its far end; expectations use
// them directly or step one day with +1.
const int k2019_12_30 = DzienZDaty(2019, 12, 30);
const int k2019_12_31 = DzienZDaty(2019, 12, 31);
const int k2020_01_02 = DzienZDaty(2020, 1, 2);
const int k2021_03_01 = DzienZDaty(2021, 3, 1);
const int k2026_12_14 = DzienZDaty(2026, 12, 14);
const int k2026_12_15 = DzienZDaty(2026, 12, 15);

// Byte offset of a slot's value for a day inside the continuation's day range kZakresKontynuacja;
// the result is dereferenced directly, so callers pass only days that range covers.
std::size_t OffsetKont(std::size_t slot, int dzien) { return *OffsetWartosci(slot, dzien, kZakresKontynuacji); }

// Expected header entry: instrument number, first and last day, last value, the value before it
// and that earlier value's day.
struct Wpis {
    std::int32_t Nr;
    int pierwszy, ostatni;
    std::int64_t ostatnia, poprzednia;
    int poprzedniDzien;
};

// Checks a header entry in the file's bytes (slot s) field by field.
void SprawdzWpis(const std::string& plik, std::size_t s, const Wpis& w) {
    // Entry fields as read here: number at +0 (4 bytes), first day at +4 and last day at +6 (2
    // bytes each), last and previous value at +16 and +24 (8 bytes), previous day at +32 and
    // change at +34; bytes 8..15 are not checked.
    const std::size_t o = s * kRozmiarWpisu;
    EXPECT_EQ(I32(plik, o), w.Nr) << "slot " << s;
    EXPECT_EQ(U16(plik, o + 4), w.pierwszy) << "slot " << s;
    EXPECT_EQ(U16(plik, o + 6), w.ostatni) << "slot " << s;
    EXPECT_EQ(I64(plik, o + 16), w.ostatnia) << "slot " << s;
    EXPECT_EQ(I64(plik, o + 24), w.poprzednia) << "slot " << s;
    EXPECT_EQ(U16(plik, o + 32), w.poprzedniDzien) << "slot " << s;
    // An entry that never held a value has no change either.
    EXPECT_EQ(I64(plik, o + 34), w.pierwszy == 0 ? 0 : ObliczZmiane(w.ostatnia, w.poprzednia)) << "slot " << s;
}

// Each test gets a fresh temporary data root; tmp is declared before m, so its path exists when m
// is built over it, and n is the header the build and update calls fill in.
class Kontynuacja : public ::testing::Test {
protected:
    test::TempDir tmp;
    Magazyn m{tmp.path()};
    std::unique_ptr<typDataDbHeader> n = std::make_unique<typDataDbHeader>();

    // The continuation sits beside data.db in Data/<group>, under the same group folder.
    std::filesystem::path Kont(const std::string& g = "G") const { return m.katalog / "Data" / g / "data2020.db"; }
    std::string DataDb(const std::string& g = "G") const { return test::readFile(m.DataDb(g)); }
    std::string Plik2020(const std::string& g = "G") const { return test::readFile(Kont(g)); }
    // A full build of group g from zip bytes, which rewrites both files and leaves the pair's
    // combined header in n.
    bool Zbuduj(const std::string& zip, const std::string& g = "G") { return ZbudujDataDb(m.kontekst, g, zip, *n); }

    // Instrument 5 across the year boundary and on to 2026, 6 only in 2013, 7 only from 2021.
    std::string Archiwum() const {
        // Values 1..4 in the text come back as 10000..40000 in the files, as the expectations
        // below read them.
        return ZbudujZip({{"5.txt", TekstWpisu({{"20191230", "1"}, {"20191231", "2"}, {"20200102", "3"},
                                                {"20261215", "4"}})},
                          {"6.txt", TekstWpisu({{"20130102", "7"}})},
                          {"7.txt", TekstWpisu({{"20210301", "9"}, {"20210302", "10"}})}});
    }
};

TEST_F(Kontynuacja, BuildRoutesTheDaysAndLeavesDataDbAsItAlwaysWas) {
    ASSERT_TRUE(Zbuduj(Archiwum())) << m.log.Wszystko();
    const std::string dataDb = DataDb();
    const std::string kont = Plik2020();

    // data.db: the blocks of the archive cut at 2019-12-31, the header from every line
    // (the running values carry from one entry to the next).
    {
        // A reference store built from only the pre-2020 lines; 7 still gets an empty entry so it
        // keeps slot 2 and the slot layout matches.
        test::TempDir inny;
        Magazyn ref(inny.path());
        auto r = std::make_unique<typDataDbHeader>();
        ASSERT_TRUE(ZbudujDataDb(ref.kontekst, "G",
                                 ZbudujZip({{"5.txt", TekstWpisu({{"20191230", "1"}, {"20191231", "2"}})},
                                            {"6.txt", TekstWpisu({{"20130102", "7"}})},
                                            {"7.txt", TekstWpisu({})}}),
                                 *r));
        // Headers differ (the real one knows days after 2019), so only the bytes after the header
        // must be identical.
        EXPECT_EQ(dataDb.substr(kRozmiarNaglowka), test::readFile(ref.DataDb("G")).substr(kRozmiarNaglowka));
    }
    ASSERT_EQ(dataDb.size(), RozmiarPliku(3));
    // Slot 0 spans both files: first day from data.db, last day, last value and previous value
    // with its day from the continuation.
    SprawdzWpis(dataDb, 0, {5, k2019_12_30, k2026_12_15, 40000, 30000, k2020_01_02});
    // 6 has one line, yet its previous value and day are 5's, carried over from the entry before
    // it.
    SprawdzWpis(dataDb, 1, {6, 41276, 41276, 70000, 30000, k2020_01_02});
    SprawdzWpis(dataDb, 2, {7, k2021_03_01, k2021_03_01 + 1, 100000, 90000, k2021_03_01});
    // The entry after the three used slots stays empty.
    EXPECT_EQ(I32(dataDb, 3 * kRozmiarWpisu), 0);

    // The continuation: the same slots, exactly the days after 2019, entries of each
    // instrument's own lines.
    ASSERT_EQ(kont.size(), dataDb.size());
    // The continuation's entry for 5 starts at 2020-01-02, because 2019-12-30 and 2019-12-31 stay
    // in data.db.
    SprawdzWpis(kont, 0, {5, k2020_01_02, k2026_12_15, 40000, 30000, k2020_01_02});
    // 6 has nothing after 2019, so its continuation entry holds only its number, every day and
    // value zero.
    SprawdzWpis(kont, 1, {6, 0, 0, 0, 0, 0});
    SprawdzWpis(kont, 2, {7, k2021_03_01, k2021_03_01 + 1, 100000, 90000, k2021_03_01});
    // Each expected value is checked and then zeroed; with the three entries zeroed too, any
    // remaining non-zero byte was written where nothing should be.
    std::string reszta = kont;
    for (const auto& [slot, dzien, wartosc] : std::vector<std::tuple<std::size_t, int, std::uint32_t>>{
             {0, k2020_01_02, 30000}, {0, k2026_12_15, 40000}, {2, k2021_03_01, 90000}, {2, k2021_03_01 + 1, 100000}}) {
        EXPECT_EQ(U32(kont, OffsetKont(slot, dzien)), wartosc) << slot << " " << DzienNaTekst(dzien);
        reszta.replace(OffsetKont(slot, dzien), 4, 4, '\0');
    }
    reszta.replace(0, 3 * kRozmiarWpisu, 3 * kRozmiarWpisu, '\0');
    EXPECT_EQ(reszta.find_first_not_of('\0'), std::string::npos) << "nothing else in the continuation";

    // The header the pass and the index figures take: the newest day across both files,
    // data.db's first day.
    EXPECT_EQ(n->wpisy[0].PierwszyDzien, k2019_12_30);
    EXPECT_EQ(n->wpisy[0].OstatniDzien, k2026_12_15);
    EXPECT_EQ(n->wpisy[0].OstatniaWartosc, 40000);
    EXPECT_EQ(n->wpisy[1].OstatniDzien, 41276) << "an instrument without days after 2019 keeps data.db's entry";
    // Reading the header back from disk must give the same bytes the build produced in n.
    auto odczytany = std::make_unique<typDataDbHeader>();
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *odczytany)) << m.log.Wszystko();
    EXPECT_EQ(NaglowekNaBajty(*odczytany), NaglowekNaBajty(*n));
    // A finished build leaves no replacement file and no journal behind.
    EXPECT_FALSE(std::filesystem::exists(Kont().string() + ".nowy"));
    EXPECT_FALSE(std::filesystem::exists(m.katalog / "Data/G/data.db.zamiana"));
}

// A download covering consecutive days from od: row 0 holds the instrument numbers, then one row
// per day, so od = 2019-12-31 with four rows gives DoDnia = 2020-01-03; a 0 marks a day without a
// value.
typPobrane Pobrane(int od, std::vector<std::uint32_t> numery, std::vector<std::vector<std::uint32_t>> dni) {
    typPobrane p;
    p.OdDnia = static_cast<std::uint16_t>(od);
    p.DoDnia = static_cast<std::uint16_t>(od + static_cast<int>(dni.size()) - 1);
    p.Wartosci.push_back(std::move(numery));
    for (auto& d : dni) p.Wartosci.push_back(std::move(d));
    return p;
}

TEST_F(Kontynuacja, DayByDayCatchUpAcrossTheYearBoundary) {
    // 5 has 2019-12-27 and 2019-12-30, 6 only 2019-12-30, so neither has a continuation day yet.
    ASSERT_TRUE(Zbuduj(ZbudujZip({{"5.txt", TekstWpisu({{"20191227", "1"}, {"20191230", "2"}})},
                                  {"6.txt", TekstWpisu({{"20191230", "6"}})}})));
    const int d1227 = DzienZDaty(2019, 12, 27);
    // Steps run in order on the same store and build on each other: step 2's previous value is
    // step 1's last day.
    struct Krok {
        const char* nazwa;
        typPobrane pobrane;
        Wpis dataDb0, kont0, kont1;
        std::vector<std::pair<int, std::uint32_t>> wartosciKont0;
    } kroki[] = {
        {"2019-12-31 .. 2020-01-03, New Year's Day without a value",
         Pobrane(k2019_12_31, {5}, {{30000}, {0}, {40000}, {50000}}),
         {5, d1227, k2020_01_02 + 1, 50000, 40000, k2020_01_02},
         {5, k2020_01_02, k2020_01_02 + 1, 50000, 40000, k2020_01_02},
         {6, 0, 0, 0, 0, 0},
         {{k2019_12_31 + 1, 0}, {k2020_01_02, 40000}, {k2020_01_02 + 1, 50000}}},
        // data.db's own search looks at its block only and finds 2019-12-31; that stays
        // as it always was, and the continuation has the right previous value.
        {"one day: the previous value is found backwards in the continuation",
         Pobrane(k2020_01_02 + 4, {5}, {{60000}}),
         {5, d1227, k2020_01_02 + 4, 60000, 30000, k2019_12_31},
         {5, k2020_01_02, k2020_01_02 + 4, 60000, 50000, k2020_01_02 + 1},
         {6, 0, 0, 0, 0, 0},
         {{k2020_01_02 + 4, 60000}}},
        {"one day of 6: the previous value is the last one of 2019, in data.db",
         Pobrane(k2020_01_02 + 5, {6}, {{70000}}),
         {5, d1227, k2020_01_02 + 4, 60000, 30000, k2019_12_31},
         {5, k2020_01_02, k2020_01_02 + 4, 60000, 50000, k2020_01_02 + 1},
         {6, k2020_01_02 + 5, k2020_01_02 + 5, 70000, 60000, k2019_12_30},
         {}},
    };
    for (const auto& k : kroki) {
        SCOPED_TRACE(k.nazwa);
        std::unique_ptr<typDataDbHeader> doIndeksu;
        // The callback receives the header meant for the index; it is copied so it can be checked
        // after the call returns.
        DopiszDoPlikuMagazynu(m.kontekst, k.pobrane, "G", [&](const typDataDbHeader& h) {
            doIndeksu = std::make_unique<typDataDbHeader>(h);
        });
        const std::string dataDb = DataDb();
        const std::string kont = Plik2020();
        SprawdzWpis(dataDb, 0, k.dataDb0);
        SprawdzWpis(kont, 0, k.kont0);
        SprawdzWpis(kont, 1, k.kont1);
        for (const auto& [dzien, wartosc] : k.wartosciKont0) EXPECT_EQ(U32(kont, OffsetKont(0, dzien)), wartosc);
        // The index gets the pair's view: the continuation's last day and values.
        ASSERT_TRUE(doIndeksu);
        // The index's entry takes the last day from the continuation but the first day,
        // 2019-12-27, from data.db.
        EXPECT_EQ(doIndeksu->wpisy[0].OstatniDzien, k.kont0.ostatni);
        EXPECT_EQ(doIndeksu->wpisy[0].PierwszyDzien, d1227);
        // While 6 has no continuation day, its value comes from data.db: 60000 from its 2019-12-30
        // line.
        EXPECT_EQ(doIndeksu->wpisy[1].OstatniaWartosc, k.kont1.pierwszy ? k.kont1.ostatnia : 60000);
    }
    // 2019-12-31 went into data.db, the last place of its block.
    EXPECT_EQ(U32(DataDb(), OffsetBloku(0) + kRozmiarBloku - 4), 30000u);
}

TEST_F(Kontynuacja, MergeRewritesTheContinuationWithDataDb) {
    ASSERT_TRUE(Zbuduj(ZbudujZip({{"5.txt", TekstWpisu({{"20191230", "1"}, {"20200102", "2"}})},
                                  {"6.txt", TekstWpisu({{"20191230", "3"}, {"20200103", "4"}})}})));
    // Snapshot to prove that instrument 5, absent from the update, is left byte for byte.
    const std::string kontPrzed = Plik2020();
    ASSERT_TRUE(AktualizujOLD(m.kontekst, "G",
                              ZbudujZip({{"6.txt", TekstWpisu({{"20191231", "5"}, {"20261214", "6"}, {"20261215", "7"}})},
                                         {"8.txt", TekstWpisu({{"20261215", "8"}})}}),
                              *n))
        << m.log.Wszystko();
    const std::string dataDb = DataDb();
    const std::string kont = Plik2020();
    ASSERT_EQ(dataDb.size(), RozmiarPliku(3));
    ASSERT_EQ(kont.size(), RozmiarPliku(3));
    // 5 untouched in both files.
    EXPECT_EQ(kont.substr(0, kRozmiarWpisu), kontPrzed.substr(0, kRozmiarWpisu));
    EXPECT_EQ(kont.substr(OffsetBloku(0), kRozmiarBloku), kontPrzed.substr(OffsetBloku(0), kRozmiarBloku));
    // 6: 2019-12-31 in data.db, its 2020 day gone, the 2026 days in the continuation.
    EXPECT_EQ(U32(dataDb, *OffsetWartosci(1, k2019_12_31)), 50000u);
    EXPECT_EQ(U32(dataDb, *OffsetWartosci(1, k2019_12_30)), 0u);
    EXPECT_EQ(U32(kont, OffsetKont(1, k2020_01_02 + 1)), 0u);
    EXPECT_EQ(U32(kont, OffsetKont(1, k2026_12_14)), 60000u);
    EXPECT_EQ(U32(kont, OffsetKont(1, k2026_12_15)), 70000u);
    SprawdzWpis(dataDb, 1, {6, k2019_12_31, k2026_12_15, 70000, 60000, k2026_12_14});
    SprawdzWpis(kont, 1, {6, k2026_12_14, k2026_12_15, 70000, 60000, k2026_12_14});
    // 8 is new: slot 2 of both files, only a 2026 day.
    // data.db's running values carry from 6 into 8, as they always did.
    SprawdzWpis(dataDb, 2, {8, k2026_12_15, k2026_12_15, 80000, 60000, k2026_12_14});
    SprawdzWpis(kont, 2, {8, k2026_12_15, k2026_12_15, 80000, 0, 0});
    EXPECT_EQ(U32(kont, OffsetKont(2, k2026_12_15)), 80000u);
    EXPECT_EQ(n->wpisy[2].OstatniDzien, k2026_12_15);
    EXPECT_EQ(n->wpisy[2].PoprzedniaWartosc, 0) << "the pair's view: 8 has no earlier value";
    EXPECT_FALSE(std::filesystem::exists(Kont().string() + ".nowy"));
}

TEST_F(Kontynuacja, DamagedContinuationIsRefusedByEveryWriterAndRebuilt) {
    ASSERT_TRUE(Zbuduj(Archiwum()));
    const std::string dataDb = DataDb();
    const std::string dobra = Plik2020();
    std::string obca = dobra;
    // The first byte of slot 1's entry is the low byte of its little-endian number, so slot 1 no
    // longer names data.db's instrument.
    obca[kRozmiarWpisu] = 9;  // slot 1 names another instrument than data.db's slot 1

    // Each damage case: the bytes written as the continuation and a fragment of the expected log
    // message; 100000 bytes ends inside the header, as its message shows.
    const struct {
        const char* nazwa;
        std::string bajty;
        const char* komunikat;
    } przypadki[] = {
        {"empty", "", "krótszy niż nagłówek"},
        {"truncated header", dobra.substr(0, 100000), "krótszy niż nagłówek"},
        {"header only", dobra.substr(0, kRozmiarNaglowka), "slotów wymaga"},
        {"one byte short", dobra.substr(0, dobra.size() - 1), "slotów wymaga"},
        {"another store's", obca, "nie pasuje do data.db"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        test::writeFile(Kont(), p.bajty);
        // The log is cleared so the checks see only this case's lines.
        m.log.linie.clear();
        EXPECT_FALSE(CzytajNaglowek(m.kontekst, "G", *n));
        EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 3692: G ")) << m.log.Wszystko();
        EXPECT_TRUE(m.log.Zawiera(p.komunikat)) << m.log.Wszystko();

        // Both writers refuse the damaged pair; DopiszDoPlikuMagazynu returns nothing, so its
        // refusal shows only in the log and in the unchanged files.
        EXPECT_FALSE(AktualizujOLD(m.kontekst, "G", ZbudujZip({{"7.txt", TekstWpisu({{"20261215", "3"}})}}), *n));
        EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4304: ")) << m.log.Wszystko();
        DopiszDoPlikuMagazynu(m.kontekst, Pobrane(k2026_12_15, {5}, {{1}}), "G", {});
        EXPECT_TRUE(m.log.Zawiera("EXCEPT Line 4495: ")) << m.log.Wszystko();
        EXPECT_EQ(DataDb(), dataDb) << "nothing written";
        EXPECT_EQ(Plik2020(), p.bajty);

        // A full build makes the pair whole again.
        ASSERT_TRUE(Zbuduj(Archiwum()));
        EXPECT_EQ(Plik2020(), dobra);
        EXPECT_EQ(DataDb(), dataDb);
    }
}

TEST_F(Kontynuacja, StoreFromBeforeTheContinuationReadsAndUpdatesAsBefore) {
    ASSERT_TRUE(Zbuduj(Archiwum()));
    // Without data2020.db the store looks as it did before continuations existed.
    std::filesystem::remove(Kont());
    const std::string dataDb = DataDb();
    ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n));
    // The header read is then data.db's own, byte for byte.
    EXPECT_EQ(NaglowekNaBajty(*n), dataDb.substr(0, kRozmiarNaglowka)) << "data.db's own header";
    ASSERT_TRUE(AktualizujOLD(m.kontekst, "G", ZbudujZip({{"6.txt", TekstWpisu({{"20261215", "3"}})}}), *n));
    DopiszDoPlikuMagazynu(m.kontekst, Pobrane(k2026_12_15, {5}, {{1}}), "G", {});
    EXPECT_FALSE(m.log.Zawiera("EXCEPT")) << m.log.Wszystko();
    // Updates do not create the continuation; only a full build does.
    EXPECT_FALSE(std::filesystem::exists(Kont())) << "it comes with the next full build";
    ASSERT_TRUE(Zbuduj(Archiwum()));
    EXPECT_TRUE(std::filesystem::exists(Kont()));
}

TEST_F(Kontynuacja, ReplacementCutShortIsCompletedFromItsJournal) {
    // Store A in place; the files of a finished build of B beside it.
    ASSERT_TRUE(Zbuduj(Archiwum()));
    const std::string staryDataDb = DataDb();
    const std::string staraKont = Plik2020();
    test::TempDir inny;
    Magazyn b(inny.path());
    auto nb = std::make_unique<typDataDbHeader>();
    ASSERT_TRUE(ZbudujDataDb(b.kontekst, "G", ZbudujZip({{"5.txt", TekstWpisu({{"20261214", "8"}})}}), *nb));
    const std::string nowyDataDb = test::readFile(b.DataDb("G"));
    const std::string nowaKont = test::readFile(inny / "Data/G/data2020.db");
    const auto katalog = m.katalog / "Data/G";
    // The journal: one line per rename, source and target separated by a tab, data.db first.
    const std::string dziennik = "data.db.nowy\tdata.db\ndata2020.db.nowy\tdata2020.db\n";

    const struct {
        const char* nazwa;
        bool zDziennikiem;
        bool dataDbJuzZamieniony;
        bool nowa;  // the pair afterwards is B
    } przypadki[] = {
        {"killed before the journal: the leftovers are ignored", false, false, false},
        {"killed after the journal, before the first rename", true, false, true},
        {"killed between the two renames", true, true, true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        test::writeFile(katalog / "data.db", staryDataDb);
        test::writeFile(katalog / "data2020.db", staraKont);
        // In the third case data.db already holds B and data.db.nowy is absent, as after the first
        // rename.
        test::writeFile(katalog / (p.dataDbJuzZamieniony ? "data.db" : "data.db.nowy"), nowyDataDb);
        test::writeFile(katalog / "data2020.db.nowy", nowaKont);
        if (p.zDziennikiem) test::writeFile(katalog / "data.db.zamiana", dziennik);

        // Reading the header finishes a journaled replacement before it reads, and removes the
        // journal.
        ASSERT_TRUE(CzytajNaglowek(m.kontekst, "G", *n)) << m.log.Wszystko();
        EXPECT_EQ(DataDb(), p.nowa ? nowyDataDb : staryDataDb);
        EXPECT_EQ(Plik2020(), p.nowa ? nowaKont : staraKont);
        // B's only day for 5 is 2026-12-14, A's last is 2026-12-15.
        EXPECT_EQ(n->wpisy[0].OstatniDzien, p.nowa ? k2026_12_14 : k2026_12_15);
        EXPECT_FALSE(std::filesystem::exists(katalog / "data.db.zamiana"));
        // Leftovers are removed so the next case starts clean; a missing file is no error for
        // remove.
        std::filesystem::remove(katalog / "data.db.nowy");
        std::filesystem::remove(katalog / "data2020.db.nowy");
    }

    // A journal that names anything but the pair's own files is not followed.
    test::writeFile(katalog / "data.db.zamiana", "data.db.nowy\t../../x\n");
    test::writeFile(katalog / "data.db.nowy", nowyDataDb);
    m.log.linie.clear();
    EXPECT_FALSE(CzytajNaglowek(m.kontekst, "G", *n));
    EXPECT_TRUE(m.log.Zawiera("niedokończona wymiana")) << m.log.Wszystko();
    EXPECT_FALSE(std::filesystem::exists(m.katalog / "x"));
    // The next full build drops it and replaces the pair.
    ASSERT_TRUE(Zbuduj(Archiwum()));
    EXPECT_TRUE(CzytajNaglowek(m.kontekst, "G", *n)) << m.log.Wszystko();
}

}  // namespace
}  // namespace tamrisk
