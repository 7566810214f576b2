// The text inside quotation archives: lines, entry names, change values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/day.h"
#include "engine/quotes/archive_lines.h"
#include "store/data_db_format.h"

namespace tamrisk {
namespace {

// Feeds the text to one reader in pieces of kawalek bytes, the last piece possibly shorter. It
// collects every line the reader reports and stops at the first error, keeping its message when
// asked.
std::vector<LiniaArchiwum> CzytajWszystko(const std::string& tekst, std::size_t kawalek, std::string* blad = nullptr) {
    std::vector<LiniaArchiwum> linie;
    CzytnikLiniiArchiwum czytnik;
    for (std::size_t i = 0; i < tekst.size(); i += kawalek) {
        auto w = czytnik.Dodaj(std::string_view(tekst).substr(i, kawalek),
                               [&](const LiniaArchiwum& l) { linie.push_back(l); });
        if (!w.ok()) {
            if (blad) *blad = w.error();
            break;
        }
    }
    return linie;
}

TEST(ArchiveLines, SplitsLinesWhateverThePieces) {
    // Header skipped, LF ignored anywhere, empty lines skipped, a last line without its
    // CR is not a line, "," is the decimal point.
    const std::string tekst =
        "naglowek;x\r\n"
        "A;20130102;1;2;3;10,5;9\r\n"
        "\r\n"
        "A;2013\n0103;1;2;3;10.25;\r"
        "A;20130104;1;2;3;11;\r\n"
        "A;20130105;1;2;3;12;";
    // Every piece size from one byte to the whole text, so the split points fall inside fields,
    // between CR and LF, and inside the date broken by an LF.
    for (std::size_t kawalek = 1; kawalek <= tekst.size(); ++kawalek) {
        SCOPED_TRACE("piece size " + std::to_string(kawalek));
        const auto linie = CzytajWszystko(tekst, kawalek);
        // Three lines: the header and the empty line are skipped, and the last line has no CR.
        // Values are times 10000, e.g. 10,5 gives 105000 and 10.25 gives 102500.
        ASSERT_EQ(linie.size(), 3u);
        EXPECT_EQ(linie[0].dzien, 41276);
        EXPECT_EQ(linie[0].wartosc, 105000u);
        EXPECT_EQ(linie[1].dzien, 41277);
        EXPECT_EQ(linie[1].wartosc, 102500u);
        EXPECT_EQ(linie[2].dzien, 41278);
        EXPECT_EQ(linie[2].wartosc, 110000u);
    }
}

TEST(ArchiveLines, LineCases) {
    struct Przypadek {
        const char* linia;
        bool ok;
        int dzien;
        std::uint32_t wartosc;
    };
    // The value is the sixth field times 10000, rounded half to even past four decimals: 0,00005
    // is 0.5 and gives 0, 0,00015 is 1.5 and gives 2. A date that does not parse gives a fallback
    // day rather than an error. 999999999 times 10000 is over 4294967295.
    const Przypadek przypadki[] = {
        {"A;20130102;1;2;3;10,5;", true, 41276, 105000},
        {"A;19900101;;;;1;", true, kDzien1990_01_01, 10000},
        {"A;19891231;;;;1;", true, kDzien1990_01_01 - 1, 10000},
        {"A;20130102;1;2;3;0;x", true, 41276, 0},
        {"A;20130102;1;2;3;;x", true, 41276, 0},              // empty value counts as 0
        {"A;20130102;1;2;3;0,00005;", true, 41276, 0},        // half to even
        {"A;20130102;1;2;3;0,00015;", true, 41276, 2},
        {"A;2013010;1;2;3;1;", true, kDzien1910_01_01, 10000},  // short date
        {"A;20131302;1;2;3;1;", true, kDzien1910_01_01, 10000},  // month 13
        {"A;abcdefgh;1;2;3;1;", true, 0, 10000},              // matches neither form
        {"A;20130102;1;2;3;10,5", false, 0, 0},               // value not followed by ";"
        {"A;20130102", false, 0, 0},
        {"A;20130102;1;2;3;abc;", false, 0, 0},
        {"A;20130102;1;2;3;-1;", false, 0, 0},
        {"A;20130102;1;2;3;999999999;", false, 0, 0},  // does not fit 32 bits x 10000
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.linia);
        auto w = CzytajLinieArchiwum(p.linia);
        ASSERT_EQ(w.ok(), p.ok) << w.error();
        if (!p.ok) continue;
        ASSERT_TRUE(w->has_value());
        EXPECT_EQ((*w)->dzien, p.dzien);
        EXPECT_EQ((*w)->wartosc, p.wartosc);
    }
    // An empty line is accepted and yields no line.
    auto pusta = CzytajLinieArchiwum("");
    ASSERT_TRUE(pusta.ok());
    EXPECT_FALSE(pusta->has_value());
}

TEST(ArchiveLines, BrokenLineStopsTheEntry) {
    std::string blad;
    // Lines end at a bare CR. After the first data line, "zle" has no value field, so reading
    // stops there and the later line is never reported.
    const auto linie = CzytajWszystko("h\rA;20130102;1;2;3;1;\rzle\rA;20130103;1;2;3;1;\r", 4, &blad);
    EXPECT_EQ(linie.size(), 1u);
    EXPECT_NE(blad.find("Niepełna linia"), std::string::npos) << blad;
}

TEST(ArchiveLines, OverlongLineIsAnErrorNotUnboundedMemory) {
    // The data line is over the limit, so the reader fails before reporting any line.
    std::string tekst = "h\r" + std::string(kMaksDlugoscLiniiArchiwum + 10, 'x') + ";;;;;1;\r";
    std::string blad;
    EXPECT_TRUE(CzytajWszystko(tekst, 4096, &blad).empty());
    EXPECT_NE(blad.find("Za długa linia"), std::string::npos) << blad;
    // The header line may be as long as it likes.
    tekst = std::string(kMaksDlugoscLiniiArchiwum + 10, 'h') + "\rA;20130102;1;2;3;1;\r";
    blad.clear();
    EXPECT_EQ(CzytajWszystko(tekst, 4096, &blad).size(), 1u);
    EXPECT_TRUE(blad.empty()) << blad;
}

TEST(ArchiveEntryNames, NumberFromName) {
    struct Przypadek {
        const char* nazwa;
        std::int32_t numer;
    };
    // The number is the text after the first '/', or the whole name, up to the first '.', with an
    // optional sign; if it does not fit 32 bits the result is 0.
    const Przypadek przypadki[] = {
        {"123.txt", 123},
        {"dir/123.txt", 123},
        {"dir/sub/123.txt", 0},  // only the text after the first "/" counts: "sub/123"
        {"/456.csv", 456},
        {"abc.txt", 0},
        {"12a.txt", 0},
        {"123", 0},  // no "." at all
        {".txt", 0},
        {"", 0},
        {"-7.txt", -7},
        {"+8.txt", 8},
        {"2147483647.txt", 2147483647},
        {"2147483648.txt", 0},  // does not fit
        {"1.2.3", 1},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(NumerZNazwyWpisu(p.nazwa), p.numer) << p.nazwa;
    }
    // Only the first 30 characters after the "/" are looked at.
    EXPECT_EQ(NumerZNazwyWpisu("dir/" + std::string(28, '0') + "9.txt"), 9);   // "." is the 30th
    EXPECT_EQ(NumerZNazwyWpisu("dir/" + std::string(29, '0') + "9.txt"), 0);   // "." is the 31st
}

TEST(StoreFormat, ChangeValue) {
    struct Przypadek {
        std::int64_t ostatnia, poprzednia, zmiana;
    };
    // The change is (last - previous) / previous times 1,000,000, rounded half to even: 102500
    // against 105000 is -23809.52, giving -23810. The signed previous value is used, so -5 against
    // -10 gives -500000, and results past the int64 range stop at its limits.
    const Przypadek przypadki[] = {
        {102500, 105000, -23810},  // -2.38095..%
        {105000, 100000, 50000},
        {100000, 0, kZmianaBezPoprzedniej},
        {0, 100000, -1000000},
        {1, 3, -666667},
        {3, 2, 500000},
        {1, 8, -875000},
        {3, 16, -812500},        // exactly -812500
        {100001, 200000, -499995},
        {1, 2000000, -1000000},       // -999999.5: half, to the even neighbour
        {3, 2000000, -999998},        // -999998.5
        {2000001, 2000000, 0},        // 0.5
        {2000003, 2000000, 2},        // 1.5
        {-5, -10, -500000},           // negative previous (a damaged header)
        {INT64_MAX, 1, INT64_MAX},
        {INT64_MIN, 1, INT64_MIN},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(ObliczZmiane(p.ostatnia, p.poprzednia), p.zmiana) << p.ostatnia << " vs " << p.poprzednia;
    }
}

TEST(StoreFormat, OffsetsStayInsideTheBlock) {
    // Each day takes 4 bytes, so 2013-01-02 and 2013-01-03 are 4 apart in slot 0.
    EXPECT_EQ(OffsetWartosci(0, 41276), 205640u);
    EXPECT_EQ(OffsetWartosci(0, 41277), 205644u);
    EXPECT_EQ(OffsetWartosci(0, kPierwszyDzienMagazynu), kRozmiarNaglowka);
    EXPECT_EQ(OffsetWartosci(1, kOstatniDzienMagazynu), kRozmiarNaglowka + 2 * kRozmiarBloku - 4);
    // Days outside the store's range, or a slot past the last, give no offset; PrzytnijDzien
    // clamps such days into the range instead.
    EXPECT_FALSE(OffsetWartosci(0, kPierwszyDzienMagazynu - 1));
    EXPECT_FALSE(OffsetWartosci(0, kOstatniDzienMagazynu + 1));
    EXPECT_FALSE(OffsetWartosci(kLiczbaSlotow, 41276));
    EXPECT_EQ(PrzytnijDzien(0), kPierwszyDzienMagazynu);
    EXPECT_EQ(PrzytnijDzien(65535), kOstatniDzienMagazynu);
    EXPECT_EQ(PrzytnijDzien(41276), 41276);
}

}  // namespace
}  // namespace tamrisk
