// Index figures from a data.db header, the whole-index list, the get_dat.php reader
// and the header codec, on a real settings.db.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "common/day.h"
#include "engine/index_sync.h"
#include "engine/lista_dzienna.h"
#include "store/data_db_header.h"
#include "tests/support/srodowisko_silnika.h"

namespace tamrisk {
namespace {

using test::SrodowiskoSilnika;
using test::Wiersze;

// Values are bound as parameters. A fatal ASSERT in this void helper returns only from the helper,
// so the calling test goes on.
void WstawIndeks(Baza& b, const std::string& lp, const std::string& grp, const std::string& plk,
                 const std::string& g7, const std::string& r9 = "", const std::string& r10 = "") {
    auto w = b.Wykonaj("INSERT INTO Indeks (Lp, GRP, PLK, G7, R9, R10) VALUES (?, ?, ?, ?, ?, ?)",
                       {lp, grp, plk, g7, r9, r10});
    ASSERT_TRUE(w) << w.error();
}

// v holds four implied decimals (1234567 is 123.4567) and is printed to the given number of
// places. An exact half rounds away from zero: 1250 is 0.125, which gives 0,13, and -1250 gives
// -0,13. -49 rounds to zero and prints without a minus sign. INT64_MIN must not overflow:
// -922337203685477.5808 gives ...,58.
TEST(FormatujStala, RoundsExactlyHalfAwayFromZero) {
    struct P {
        std::int64_t v;
        int miejsca;
        const char* sep;
        const char* oczekiwane;
    };
    const P przypadki[] = {
        {1234567, 4, ",", "123,4567"},  {1234567, 2, ",", "123,46"},   {1234549, 2, ".", "123,45"},
        {-1000000, 2, ",", "-100,00"},  {1250, 2, ",", "0,13"},       {-1250, 2, ",", "-0,13"},
        {-49, 2, ",", "0,00"},          {0, 4, ".", "0.0000"},        {5, 4, ".", "0.0005"},
        {INT64_MIN, 2, ",", "-922337203685477,58"},
    };
    for (const auto& p : przypadki) {
        std::string ocz = p.oczekiwane;
        // Expected strings are written with commas, and the commas become dots for the "." cases.
        if (std::string(p.sep) == ".") std::replace(ocz.begin(), ocz.end(), ',', '.');
        EXPECT_EQ(FormatujStala(p.v, p.miejsca, p.sep), ocz) << p.v << " / " << p.miejsca;
    }
}

// Runs once per decimal separator. A group whose G7 is empty prints R7 with 2 decimals, and one
// whose G7 is 1 prints it with 4; the same raw 1234567 gives 123,46 and 123,4567.
TEST(ZapiszIndexNew, WritesFiguresForGroupAndChildrenInBothDecimalModes) {
    struct Przypadek {
        const char* separator;
        const char* r7Fundusze;  // G7 empty: 2 decimals
        const char* r7Waluty;    // G7 = 1: 4 decimals
        const char* r8;
    };
    const Przypadek przypadki[] = {{",", "123,46", "123,4567", "-100,00"}, {".", "123.46", "123.4567", "-100.00"}};
    for (const auto& p : przypadki) {
        FormatyLokalne f = FormatyLokalne::polskie();
        f.separatorDziesietny = p.separator;
        SrodowiskoSilnika s("127.0.0.1:1", f);
        Baza& b = *s.baza;
        // The '_' in Fund_usze must match only literally: the FundXusze row staying empty shows
        // that the group is not matched with '_' as a LIKE wildcard.
        ASSERT_TRUE(b.Wykonaj("INSERT INTO LstGrp (Name, G7) VALUES ('Fund_usze', ''), ('Waluty', '1')"));
        WstawIndeks(b, "1001", "Fund_usze", "1001", "");
        WstawIndeks(b, "1101", "Fund_usze", "1101", "1001");     // child of 1001
        WstawIndeks(b, "1001", "FundXusze", "1001", "");         // another group: untouched
        WstawIndeks(b, "7", "Fund_usze", "7", "");               // after the stop entry: untouched
        WstawIndeks(b, "50000001", "Waluty", "50000001", "");

        typDataDbHeader h;
        // In header order: Nr 1001, two days shown as 2013-01-02 and 2013-01-03 in R9 and R10, the
        // reserved bytes, OstatniaWartosc 1234567 giving R7, then PoprzedniDzien, and Zmiana
        // -1000000 giving R8 as -100,00.
        h.wpisy[0] = {1001, 41276, 41277, {}, 1234567, 1250000, 41276, -1000000};
        h.wpisy[1].Nr = 0;  // readers stop here
        h.wpisy[2] = {7, 41276, 41277, {}, 1, 1, 41276, 1};
        ZapiszIndexNew(*s.k, h, "Fund_usze");

        typDataDbHeader hw;
        hw.wpisy[0] = {50000001, 41276, 41277, {}, 1234567, 1250000, 41276, -1000000};
        ZapiszIndexNew(*s.k, hw, "Waluty");

        // NRId order is insertion order, which matches the expected rows one for one.
        const auto w = Wiersze(b, "SELECT GRP, PLK, R7, R8, R9, R10 FROM Indeks ORDER BY NRId");
        using R = std::vector<std::string>;
        const std::vector<R> ocz = {
            {"Fund_usze", "1001", p.r7Fundusze, p.r8, "2013-01-02", "2013-01-03"},
            {"Fund_usze", "1101", p.r7Fundusze, p.r8, "2013-01-02", "2013-01-03"},
            {"FundXusze", "1001", "", "", "", ""},
            {"Fund_usze", "7", "", "", "", ""},
            {"Waluty", "50000001", p.r7Waluty, p.r8, "2013-01-02", "2013-01-03"},
        };
        EXPECT_EQ(w, ocz) << "separator " << p.separator;
        EXPECT_TRUE(s.pamiec.Zawiera("<P>ZapiszIndexNew"));
        EXPECT_TRUE(s.pamiec.Zawiera("Zapisałem index dla " + (s.dane / "Data" / "Waluty" / "").string()));
        EXPECT_FALSE(s.pamiec.Zawiera("EXCEPT")) << s.pamiec.Wszystko();
    }
}

// Without an LstGrp row the group formats with two decimals: 99999 is 9.9999, which rounds to
// 10,00 with the default comma.
TEST(ZapiszIndexNew, NoLstGrpRowMeansTwoDecimals) {
    SrodowiskoSilnika s;
    WstawIndeks(*s.baza, "1", "Brak", "1", "");
    typDataDbHeader h;
    h.wpisy[0] = {1, 41276, 41276, {}, 99999, 0, 0, 0};
    ZapiszIndexNew(*s.k, h, "Brak");
    EXPECT_EQ(Wiersze(*s.baza, "SELECT R7, R8 FROM Indeks"), (std::vector<std::vector<std::string>>{{"10,00", "0,00"}}));
}

// A child takes its parent's R9 and R10 only when its G7 is a number naming an existing Lp whose
// row has both dates. A parent missing R10, a missing parent, or a G7 that is not a number (read
// as 0) leave the child's own dates.
TEST(ListaIndeksu, ChildTakesParentDatesOnlyWhenParentHasBoth) {
    SrodowiskoSilnika s;
    Baza& b = *s.baza;
    WstawIndeks(b, "10", "G", "10", "", "2010-01-01", "2013-01-01");   // full parent
    WstawIndeks(b, "11", "G", "11", "", "2011-01-01", "");             // parent without R10
    WstawIndeks(b, "20", "G", "20", "10", "c-r9", "c-r10");            // takes 10's
    WstawIndeks(b, "21", "G", "21", "11", "d-r9", "d-r10");            // keeps its own
    WstawIndeks(b, "22", "G", "22", "99", "e-r9", "e-r10");            // no such parent
    WstawIndeks(b, "23", "G", "23", "x", "f-r9", "f-r10");             // G7 not a number
    // Rebuilds listaIndeksu from the Indeks rows; the checks rely on it keeping the order of
    // insertion.
    PrzeladujListeIndeksu(*s.k);
    const auto& l = s.k->listaIndeksu;
    ASSERT_EQ(l.size(), 6u);
    struct O {
        std::int32_t lp, g7;
        const char *r9, *r10;
    };
    const O ocz[] = {{10, 0, "2010-01-01", "2013-01-01"}, {11, 0, "2011-01-01", ""}, {20, 10, "2010-01-01", "2013-01-01"},
                     {21, 11, "d-r9", "d-r10"},           {22, 99, "e-r9", "e-r10"}, {23, 0, "f-r9", "f-r10"}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(l[i].Lp, ocz[i].lp) << i;
        EXPECT_EQ(l[i].G7, ocz[i].g7) << i;
        EXPECT_EQ(l[i].R9, ocz[i].r9) << i;
        EXPECT_EQ(l[i].R10, ocz[i].r10) << i;
    }
}

// Only group A rows appear, each as "PLK;DO;ZIP;OD;G7;". PLK is sorted as text, so "100" comes
// before "20". The "stale" entry shows the list is replaced, not appended to.
TEST(WczytajIndexZBazy, GivesListLinesOfTheGroupInPlkTextOrder) {
    SrodowiskoSilnika s;
    ASSERT_TRUE(s.baza->Wykonaj(
        "INSERT INTO Indeks (GRP, PLK, DO, ZIP, OD, G7) VALUES ('A','20','2013-01-01','a.zip','2010-01-01',''),"
        "('A','100','2013-01-02','b.zip','2010-01-02','20'), ('B','5','x','y','z','')"));
    std::vector<std::string> lista = {"stale"};
    EXPECT_TRUE(WczytajIndexZBazy(*s.k, "A", lista));
    EXPECT_EQ(lista, (std::vector<std::string>{"100;2013-01-02;b.zip;2010-01-02;20;", "20;2013-01-01;a.zip;2010-01-01;;"}));
    EXPECT_TRUE(s.pamiec.Zawiera("W Bazie : A Jest Rekordów : 2"));
}

// The first two lines give the first and last daily days, and every later line takes one slot. A
// line that cannot be read, or whose name is not a number, keeps its slot with nr 0. The final
// line needs no CR LF. Empty text gives no instruments.
TEST(CzytajListeDzienna, ReadsDaysAndInstrumentLines) {
    const auto l = CzytajListeDzienna(
        "2013-01-02\r\n2013-06-28\r\n1001.txt;2013-06-27;x;\r\n1002;only-one-field\r\n1003.a;2013-06-20;\r\n"
        "abc.b;2013-06-21;\r\n1004.txt;2013-06-26;");
    EXPECT_EQ(l.pierwszyDzienDzienny, DzienZDaty(2013, 1, 2));
    EXPECT_EQ(l.ostatniDzienDzienny, DzienZDaty(2013, 6, 28));
    // Every line keeps its place: line n is column n of the get_prf.php days.
    ASSERT_EQ(l.instrumenty.size(), 4u);
    EXPECT_EQ(l.instrumenty[0].nr, 1001);
    EXPECT_EQ(l.instrumenty[0].dzien, DzienZDaty(2013, 6, 27));
    EXPECT_EQ(l.instrumenty[1].nr, 0);  // unreadable: no instrument
    EXPECT_EQ(l.instrumenty[1].dzien, 0);
    EXPECT_EQ(l.instrumenty[2].nr, 1003);
    EXPECT_EQ(l.instrumenty[3].nr, 0);  // not a number
    EXPECT_TRUE(CzytajListeDzienna("").instrumenty.empty());
}

// 4096 entries of 42 bytes give 172032 bytes. The last entry holds extreme values to show that
// full 64-bit values and 65535 survive the round trip. One byte short is refused.
// CzytajNaglowekPliku refuses a short or missing file and accepts one longer than the header.
TEST(NaglowekDataDb, RoundTripsAndRefusesShortInput) {
    typDataDbHeader h;
    h.wpisy[0] = {123, 41276, 41277, {1, 2, 3, 4, 5, 6, 7, 8}, 102500, 105000, 41276, -23810};
    h.wpisy[4095] = {-5, 1, 2, {}, INT64_MIN, INT64_MAX, 65535, -1};
    const std::string bajty = NaglowekNaBajty(h);
    ASSERT_EQ(bajty.size(), 172032u);
    // Little-endian Nr at 0 and Zmiana at 34 of the first entry.
    EXPECT_EQ(static_cast<unsigned char>(bajty[0]), 123);
    EXPECT_EQ(static_cast<unsigned char>(bajty[34]), static_cast<unsigned char>(-23810 & 0xFF));
    auto z = NaglowekZBajtow(bajty);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->wpisy[0].Zmiana, -23810);
    EXPECT_EQ(z->wpisy[0].zarezerwowane[7], 8);
    EXPECT_EQ(z->wpisy[4095].OstatniaWartosc, INT64_MIN);
    EXPECT_EQ(z->wpisy[4095].PoprzedniDzien, 65535);
    EXPECT_FALSE(NaglowekZBajtow(bajty.substr(0, 172031)));

    test::TempDir d;
    test::writeFile(d / "short.db", bajty.substr(0, 1000));
    EXPECT_FALSE(CzytajNaglowekPliku(d / "short.db"));
    EXPECT_FALSE(CzytajNaglowekPliku(d / "missing.db"));
    test::writeFile(d / "data.db", bajty + std::string(43828, '\0'));
    EXPECT_TRUE(CzytajNaglowekPliku(d / "data.db"));
}

}  // namespace
}  // namespace tamrisk
