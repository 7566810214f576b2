/*
 * Tests the quotation reader DostepNotowan against data.db files built in a temporary folder with
 * the helpers from pomoc.h, plus the currency-number table, the index's G7 linking and a valuation
 * dated past every file. The fixture loads an index that maps instrument numbers to groups and
 * sends the reader's log into a vector. Record numbers start at 1 and 0 means not found;
 * LiczbaRekordow counts one more than the records handed out. Records are cached per instrument,
 * so tests that rewrite a file call OproznijPamiec first. Raw prices are in ten-thousandths:
 * 105000 reads as 10.5.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/day.h"
#include "portfolio/indeks.h"
#include "portfolio/notowania.h"
#include "portfolio/stan_portfela.h"
#include "store/data_db_format.h"
#include "tests/portfolio/pomoc.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::Dni;
using test::K;
using test::Op;
using test::PlikDanych;
using test::Slot;
using test::SlotDanych;
using test::TempDir;
using test::Wiersz;
using test::writeFile;

constexpr int d0 = 41276;  // 2013-01-02

class PortfelPliki : public ::testing::Test {
protected:
    // notowania is declared last, so katalog, indeks and log exist before it is built; the lambda
    // appends each log line to log.
    PortfelPliki() : notowania(katalog.path() / "", indeks, LogWyceny{[this](std::string_view l, int) { log.emplace_back(l); }, true}) {
        // '../FIO' and the empty group point outside the Data folder and are used by
        // GrupaSpozaKataloguDanychNieJestCzytana.
        indeks.Wczytaj({Wiersz("123", "FIO"), Wiersz("124", "FIO"), Wiersz("999", "FIO"), Wiersz("5", "AKC"),
                        Wiersz("6", "../FIO"), Wiersz("7", "")});
    }

    // Writes the group's file as Data/<grupa>/data.db under the temporary root.
    void Plik(const std::string& grupa, const std::string& bajty) {
        writeFile(katalog.path() / "Data" / grupa / "data.db", bajty);
    }

    TempDir katalog;
    IndeksInstrumentow indeks;
    std::vector<std::string> log;
    DostepNotowan notowania;
};

TEST_F(PortfelPliki, ZeraMiedzyNotowaniamiPowtarzajaCeneBezNotowania) {
    // Record numbers follow lookup order: 123 is asked first and gets 1 though its slot is second,
    // and 124 later gets 2.
    Plik("FIO", PlikDanych({Slot(124, {{d0 - 3, 99000}}), Slot(123, {{d0, 105000}, {d0 + 1, 0}, {d0 + 2, 0}, {d0 + 3, 102500}})}));
    const int q = notowania.ZnajdzNotowania(123);
    ASSERT_EQ(q, 1);
    const struct {
        int dzien;
        Kwota cena;
        bool notowany;
    } dni[] = {{d0 - 1, Kwota(), false}, {d0, K("10.5"), true},     {d0 + 1, K("10.5"), false},
               {d0 + 2, K("10.5"), false}, {d0 + 3, K("10.25"), true}, {d0 + 4, Kwota(), false}};
    for (const auto& d : dni) {
        EXPECT_EQ(notowania.Cena(q, d.dzien), d.cena) << d.dzien;
        EXPECT_EQ(notowania.Notowany(q, d.dzien), d.notowany) << d.dzien;
    }
    EXPECT_EQ(notowania.Rekord(q).pierwszyDzien, d0);
    EXPECT_EQ(notowania.Rekord(q).ostatniDzien, d0 + 3);
    // Read once: the second request is answered from the cache.
    EXPECT_EQ(notowania.ZnajdzNotowania(123), q);
    EXPECT_EQ(notowania.LiczbaRekordow(), 2);
    EXPECT_EQ(notowania.ZnajdzNotowania(124), 2);
}

// The days after 2019 come from data2020.db and continue the series of data.db; a
// continuation that does not belong to its data.db is left out.
TEST_F(PortfelPliki, KontynuacjaCiagnieSerieZaRok2019) {
    // Days after kOstatniDzienMagazynu can come only from data2020.db; d1230 lies before it and
    // the other two after it.
    const int d1230 = DzienZDaty(2019, 12, 30);
    const int d0103 = DzienZDaty(2020, 1, 3);
    const int d1214 = DzienZDaty(2026, 12, 14);
    SlotDanych tylkoPo2019;  // 124 starts in 2021: data.db names the day, holds no value
    tylkoPo2019.nr = 124;
    tylkoPo2019.pierwszy = tylkoPo2019.ostatni = static_cast<std::uint16_t>(DzienZDaty(2021, 3, 1));
    const std::string dataDb = PlikDanych({Slot(123, {{d1230, 100000}}), tylkoPo2019});
    // The continuation uses kZakresKontynuacji for its span and holds 123's later days and 124's
    // only value.
    const std::string kont = PlikDanych(
        {Slot(123, {{d0103, 110000}, {d1214, 120000}}), Slot(124, {{DzienZDaty(2021, 3, 1), 50000}})},
        kZakresKontynuacji);
    std::string obca = kont;
    obca[0] = 7;  // slot 0 names another instrument

    const struct {
        const char* nazwa;
        std::string kontynuacja;
        bool czytana;
    } przypadki[] = {
        {"the pair", kont, true},
        {"another store's continuation", obca, false},
        {"a continuation cut inside its blocks", kont.substr(0, kont.size() - 8), false},
        {"a continuation shorter than its header", kont.substr(0, 1000), false},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        // Both files are rewritten and the cache emptied for each case, so no record carries over
        // from the previous case.
        Plik("FIO", dataDb);
        writeFile(katalog / "Data/FIO/data2020.db", p.kontynuacja);
        notowania.OproznijPamiec();
        log.clear();
        const int q = notowania.ZnajdzNotowania(123);
        ASSERT_GT(q, 0);
        const struct {
            int dzien;
            Kwota cena;
            bool notowany;
        } dni[] = {{d1230, K("10"), true},     {d1230 + 2, K("10"), false}, {d0103, K("11"), true},
                   {d1214 - 1, K("11"), false}, {d1214, K("12"), true},     {d1214 + 1, Kwota(), false}};
        for (const auto& d : dni) {
            // When the continuation is rejected, days up to the boundary still come from data.db
            // and later days have no price.
            const bool poRoku = d.dzien > kOstatniDzienMagazynu;
            EXPECT_EQ(notowania.Cena(q, d.dzien), p.czytana || !poRoku ? d.cena : Kwota()) << DzienNaTekst(d.dzien);
            EXPECT_EQ(notowania.Notowany(q, d.dzien), (p.czytana || !poRoku) && d.notowany) << DzienNaTekst(d.dzien);
        }
        // d1214 is the continuation's last day for 123; without the continuation the series ends
        // at d1230.
        EXPECT_EQ(notowania.Rekord(q).ostatniDzien, p.czytana ? d1214 : d1230);
        const int r = notowania.ZnajdzNotowania(124);
        // data.db names 124's day but holds no value for it, so its price exists only when the
        // continuation is read.
        EXPECT_EQ(notowania.Cena(r, DzienZDaty(2021, 3, 1)), p.czytana ? K("5") : Kwota());
        if (!p.czytana) {
            // A rejected continuation is logged with a line starting "EXCEPT: ".
            EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                                    [](const std::string& l) { return l.rfind("EXCEPT: ", 0) == 0; }));
        }
    }
}

TEST_F(PortfelPliki, BrakWNaglowkuNajpierwZeroPotemPustyRekord) {
    Plik("FIO", PlikDanych({Slot(123, {{d0, 105000}})}));
    // The file is read but lacks 999: the first call answers 0 yet still creates a record.
    EXPECT_EQ(notowania.ZnajdzNotowania(999), 0);
    ASSERT_EQ(notowania.LiczbaRekordow(), 2);  // the record stays, empty
    // The second call finds that empty record and returns its number, 1, without adding another.
    const int q = notowania.ZnajdzNotowania(999);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(notowania.Cena(q, d0), Kwota());
    EXPECT_FALSE(notowania.Notowany(q, d0));
    EXPECT_EQ(notowania.LiczbaRekordow(), 2);
}

TEST_F(PortfelPliki, BrakPlikuBezRekorduIKolejnaProba) {
    // Without the file each call answers 0, adds no record and logs the missing-files message
    // again, so a file written later is read on the next call.
    EXPECT_EQ(notowania.ZnajdzNotowania(123), 0);
    EXPECT_EQ(notowania.ZnajdzNotowania(123), 0);
    EXPECT_EQ(notowania.LiczbaRekordow(), 1);
    const auto brak = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.rfind("Brak plików niezbędnych do poprawnej pracy programu\rUruchom ponownie komputer", 0) == 0;
    });
    EXPECT_EQ(brak, 2);
    Plik("FIO", PlikDanych({Slot(123, {{d0, 105000}})}));
    EXPECT_EQ(notowania.ZnajdzNotowania(123), 1);
    EXPECT_EQ(notowania.Cena(1, d0), K("10.5"));
}

TEST_F(PortfelPliki, KoniecListySlotowNaNumerzeNiedodatnim) {
    // A slot numbered 0 ends the slot list, so 123 after it is never found while 124 before it is.
    Plik("FIO", PlikDanych({Slot(124, {{d0, 10000}}), Slot(0, {}), Slot(123, {{d0, 10000}})}));
    EXPECT_EQ(notowania.ZnajdzNotowania(123), 0);
    EXPECT_EQ(notowania.ZnajdzNotowania(124), 2);
}

TEST_F(PortfelPliki, UszkodzonePlikiDajaPustaSerie) {
    const std::string pelny = PlikDanych({Slot(124, {{d0, 10000}}), Slot(123, {{d0, 105000}, {d0 + 1, 106000}})});
    // Header days of 100 and 65000 lie outside the file's span; the values at the span's two ends
    // are 1 and 2.
    SlotDanych smieci = Slot(123, {{kPierwszyDzienMagazynu, 10000}, {kOstatniDzienMagazynu, 20000}});
    smieci.pierwszy = 100;
    smieci.ostatni = 65000;
    SlotDanych odwrocony = Slot(123, {{d0, 10000}});
    // A first day after the last day makes the slot read as an empty series.
    odwrocony.pierwszy = d0 + 5;
    odwrocony.ostatni = d0;
    const struct {
        const char* nazwa;
        std::string bajty;
        int rekord;          // what ZnajdzNotowania answers
        Kwota cenaD0;
    } przypadki[] = {
        {"empty file", "", 0, Kwota()},
        {"shorter than the header", pelny.substr(0, kRozmiarNaglowka - 1), 0, Kwota()},
        {"header only", pelny.substr(0, kRozmiarNaglowka), 1, Kwota()},
        {"block cut short", pelny.substr(0, OffsetBloku(1) + 100), 1, Kwota()},
        {"block cut short before the days read", pelny.substr(0, pelny.size() - 4), 1, Kwota()},
        {"whole", pelny, 1, K("10.5")},
        {"first day after last day", PlikDanych({odwrocony}), 1, Kwota()},
    };
    for (const auto& p : przypadki) {
        // Cleared for each case so the file is read again instead of being answered from the
        // previous case's record.
        notowania.OproznijPamiec();
        Plik("FIO", p.bajty);
        EXPECT_EQ(notowania.ZnajdzNotowania(123), p.rekord) << p.nazwa;
        // Record 1 is queried even in the cases that answered 0; Cena must then give no price.
        EXPECT_EQ(notowania.Cena(1, d0), p.cenaD0) << p.nazwa;
    }

    // Header days outside the file's span are clamped to it.
    notowania.OproznijPamiec();
    Plik("FIO", PlikDanych({smieci}));
    const int q = notowania.ZnajdzNotowania(123);
    ASSERT_EQ(q, 1);
    EXPECT_EQ(notowania.Rekord(q).pierwszyDzien, kPierwszyDzienMagazynu);
    EXPECT_EQ(notowania.Rekord(q).ostatniDzien, kOstatniDzienMagazynu);
    EXPECT_EQ(notowania.Cena(q, kPierwszyDzienMagazynu), K("1"));
    EXPECT_EQ(notowania.Cena(q, kOstatniDzienMagazynu - 1), K("1"));  // carried
    EXPECT_EQ(notowania.Cena(q, kOstatniDzienMagazynu), K("2"));
    EXPECT_EQ(notowania.Cena(q, kOstatniDzienMagazynu + 1), Kwota());
    // Days past the span and negative days give no price.
    EXPECT_EQ(notowania.Cena(q, 60000), Kwota());
    EXPECT_EQ(notowania.Cena(q, -5), Kwota());
}

TEST_F(PortfelPliki, GrupaSpozaKataloguDanychNieJestCzytana) {
    // Group 6 is '../FIO', pointing outside Data, and group 7 is empty, pointing at Data itself;
    // neither file is read and no record is added.
    writeFile(katalog.path() / "FIO" / "data.db", PlikDanych({Slot(6, {{d0, 10000}})}));
    writeFile(katalog.path() / "Data" / "data.db", PlikDanych({Slot(7, {{d0, 10000}})}));
    EXPECT_EQ(notowania.ZnajdzNotowania(6), 0);
    EXPECT_EQ(notowania.ZnajdzNotowania(7), 0);
    EXPECT_EQ(notowania.LiczbaRekordow(), 1);
}

TEST_F(PortfelPliki, LinieLoguCzytania) {
    Plik("FIO", PlikDanych({Slot(124, {{d0, 10000}}), Slot(123, {{d0, 10000}})}));
    notowania.ZnajdzNotowania(123);
    // A read logs a start line, a file-system line, a file line, a fixed marker line matched
    // exactly as written, one line per slot number in file order, and an end line ending in "ms".
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[0], "<P>CzytajPlik 123");
    EXPECT_EQ(log[1].rfind("FS: ", 0), 0u);
    EXPECT_EQ(log[2].rfind("Plik ", 0), 0u);
    EXPECT_EQ(log[3], "################172032");
    EXPECT_EQ(log[4], "124");
    EXPECT_EQ(log[5], "123");
    EXPECT_EQ(log[6].rfind("</P>CzytajPlik ", 0), 0u);
    EXPECT_EQ(log[6].substr(log[6].size() - 2), "ms");
}

TEST(PortfelNumerWaluty, Tabela) {
    const struct {
        const char* kod;
        std::int32_t numer;
    } przypadki[] = {{"AUD", 50000001}, {"CZK", 50000005}, {"EUR", 50000008}, {"LVL", 50000014},
                     {"NOK", 50000016}, {"UAH", 50000021}, {"USD", 50000022}, {"ZAR", 50000024},
                     {"PLN", 0},        {"pkt", 0},        {"zł", 0},          {"", 0},
                     {"eur", 0},        {"PLZ", 0}};
    // Each listed code maps to a fixed number; PLN, lowercase, unknown and empty codes give 0.
    for (const auto& p : przypadki) EXPECT_EQ(NumerWaluty(p.kod), p.numer) << p.kod;
}

TEST(PortfelIndeks, RegulaG7IDaneIndeksu) {
    IndeksInstrumentow indeks;
    // Row 2 links to row 1 and takes both of row 1's dates; a link to a row with an empty last
    // date, a G7 that is not a number, or a G7 naming no row leaves a row's own dates.
    indeks.Wczytaj({Wiersz("1", "G", "PLN", "2010-01-01", "", "2000-01-01"),
                    Wiersz("2", "G", "PLN", "2011-01-01", "1", "2001-01-01"),   // linked with both dates
                    Wiersz("3", "G", "PLN", "2012-01-01", "4", "2002-01-01"),   // linked with empty R10
                    Wiersz("4", "G", "PLN", "", "", "2003-01-01"),
                    Wiersz("5", "G", "PLN", "2013-01-01", "x", "2004-01-01"),   // G7 not a number
                    Wiersz("6", "G", "PLN", "2014-01-01", "77", "2005-01-01"),  // G7 of no row
                    Wiersz("abc", "G", "PLN", "2015-01-01")});
    const struct {
        std::int32_t numer;
        const char* pierwsza;
        const char* ostatnia;
    } przypadki[] = {{1, "2000-01-01", "2010-01-01"}, {2, "2000-01-01", "2010-01-01"},
                     {3, "2002-01-01", "2012-01-01"}, {5, "2004-01-01", "2013-01-01"},
                     {6, "2005-01-01", "2014-01-01"}, {0, "", ""},
                     {8, "", ""}};
    for (const auto& p : przypadki) {
        EXPECT_EQ(indeks.DaneIndeksu(p.numer).pierwsza, p.pierwsza) << p.numer;
        EXPECT_EQ(indeks.DaneIndeksu(p.numer).ostatnia, p.ostatnia) << p.numer;
    }
    ASSERT_EQ(indeks.AllFunds().size(), 7u);
    EXPECT_EQ(indeks.AllFunds()[1].numerG7, 1);
    // A G7 that is not a number reads as 0.
    EXPECT_EQ(indeks.AllFunds()[4].numerG7, 0);
    EXPECT_EQ(indeks.AllFunds()[6].numer, 0);  // Lp not a number
    EXPECT_EQ(indeks.WalutaWalora(1), "PLN");
    // An unknown number gives an empty group.
    EXPECT_EQ(indeks.GrupaWalora(8), "");
}

// A valuation today (2026, past every file) completes and values on the last quotation day.
TEST(PortfelWycenaDzis, ObnizaDoOstatniegoDniaNotowan) {
    TempDir katalog;
    const int ostatni = DzienZDaty(2019, 12, 30);
    // The EUR slot shares the FIO file with instrument 123.
    writeFile(katalog / "Data/FIO/data.db",
              PlikDanych({Slot(123, {{ostatni - 1, 100000}, {ostatni, 110000}}),
                          Slot(NumerWaluty("EUR"), {{DzienZDaty(2019, 1, 2), 42000}})}));
    IndeksInstrumentow indeks;
    indeks.Wczytaj({Wiersz("123", "FIO", "PLN", DzienNaTekst(ostatni))});
    DostepNotowan notowania(katalog.path() / "", indeks);
    ZrodloPortfelaPamiec zrodlo;
    typPortfelLst p;
    p.nrId = 1;
    p.nazwa = "Emerytura";
    p.user = "-1";
    zrodlo.portfele = {p};
    zrodlo.operacje = {Op(1, DzienZDaty(2015, 3, 2), "123", "0", "10", "900")};
    KontekstWyceny kontekst;
    // A today far past every file's days, so the valuation must lower it to the last quotation
    // day.
    kontekst.dzisiaj = DzienZDaty(2026, 12, 15);

    typWynikPortfela dzis;
    // Passing day 0 values as of kontekst.dzisiaj, lowered to ostatni; 110 is 10 units at the last
    // price of 11.
    ObliczStanPortfela(notowania, zrodlo, "PLN", 1, 0, dzis, kontekst);
    EXPECT_EQ(dzis.blad, "");
    ASSERT_EQ(dzis.statystyki.size(), 1u);
    EXPECT_EQ(dzis.wartosc, K("110"));
    EXPECT_EQ(dzis.najwczesniejszaOstatniaData, ostatni);

    // Asked for today itself: no quotation there, value 0, and no crash.
    typWynikPortfela wprost;
    ObliczStanPortfela(notowania, zrodlo, "PLN", 1, kontekst.dzisiaj, wprost, kontekst);
    EXPECT_EQ(wprost.blad, "");
    EXPECT_EQ(wprost.wartosc, Kwota());
    // With no quotation on the requested day, the previous day is simply the day before it.
    EXPECT_EQ(wprost.statystyki[0].poprzedniDzien, kontekst.dzisiaj - 1);

    // The summary's chain: on m, then on the previous quotation day.
    typWynikPortfela c, poprzedni;
    ObliczStanPortfela(notowania, zrodlo, "PLN", 1, dzis.najwczesniejszaOstatniaData, c, kontekst);
    ObliczStanPortfela(notowania, zrodlo, "PLN", 1, c.najwczesniejszyPoprzedniDzien, poprzedni, kontekst);
    EXPECT_EQ(c.wartosc, K("110"));
    EXPECT_EQ(c.najwczesniejszyPoprzedniDzien, ostatni - 1);
    // On the day before ostatni the price is 10, so the same 10 units are worth 100.
    EXPECT_EQ(poprzedni.wartosc, K("100"));
}

}  // namespace
}  // namespace tamrisk
