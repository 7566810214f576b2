// The generator and the data folder, in-process.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "tests/support/temp_dir.h"
#include "tools/dataserver/folder_danych.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/kalendarz.h"
#include "tools/dataserver/odpowiedzi.h"

namespace ds = tamrisk::dataserver;
namespace fs = std::filesystem;
using tamrisk::test::readFile;
using tamrisk::test::TempDir;
using tamrisk::test::writeFile;

namespace {

// Generates data for one seed with every other option left at its default. Any generator error
// text is reported as a test failure.
ds::DanePrzykladowe Dane(std::uint64_t ziarno) {
    ds::OpcjeGeneratora o;
    o.ziarno = ziarno;
    auto d = ds::Generuj(o);
    EXPECT_TRUE(d.ok()) << d.error();
    return std::move(*d);
}

// Every file under the folder, by relative path.
std::map<std::string, std::string> Pliki(const fs::path& folder) {
    // Keys are paths relative to the folder and only regular files are taken, so two folders
    // written to different places compare equal when their contents match.
    std::map<std::string, std::string> wynik;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) wynik[fs::relative(e.path(), folder).string()] = readFile(e.path());
    }
    return wynik;
}

}  // namespace

// Each date becomes a day number, is checked against the pinned value and the session flag, and
// then goes through both text forms, TekstDnia and OsiemCyfr, back to the same number.
TEST(DataServerCalendar, DayNumbersAndSessionDays) {
    struct Przypadek {
        int rok, miesiac, dzien, numer;
        bool sesja;
        const char* opis;
    };
    // Holidays must not be session days even midweek. For example, 6 January 2016 is a Wednesday
    // and 20 June 2019 a Thursday.
    const Przypadek przypadki[] = {
        {1990, 1, 1, 32874, false, "first day of the store, New Year"},
        {2019, 12, 31, 43830, false, "last day of the store, New Year's Eve"},
        {2013, 11, 5, 41583, true, "a Tuesday"},
        {2019, 4, 22, 43577, false, "Easter Monday 2019"},
        {2019, 6, 20, 43636, false, "Corpus Christi 2019"},
        {2019, 12, 7, 43806, false, "a Saturday"},
        {2026, 12, 10, 46366, true, "default today of the sample data"},
        {2019, 1, 6, 43471, false, "Epiphany (a Sunday anyway)"},
        {2016, 1, 6, 42375, false, "Epiphany on a Wednesday"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const int d = ds::DzienZDaty(p.rok, p.miesiac, p.dzien);
        EXPECT_EQ(d, p.numer);
        EXPECT_EQ(ds::DzienSesyjny(d), p.sesja);
        EXPECT_EQ(ds::CzytajDzien(ds::TekstDnia(d)), d);
        EXPECT_EQ(ds::CzytajDzien(ds::OsiemCyfr(d)), d);
    }
    // These three reject an impossible date, unpadded month and day, and a seven-digit string, so
    // both the calendar and the fixed width are checked.
    EXPECT_FALSE(ds::CzytajDzien("2019-02-30"));
    EXPECT_FALSE(ds::CzytajDzien("2019-2-3"));
    EXPECT_FALSE(ds::CzytajDzien("2019120"));
}

// The same seed must give byte-identical folders file by file. A different seed must change the
// quote text of 1001, which is compared against in-memory data rather than a third folder.
TEST(DataServerGenerator, SameSeedGivesSameBytesOtherSeedDiffers) {
    TempDir tmp;
    ASSERT_TRUE(ds::ZapiszFolder(Dane(5), tmp / "a").ok());
    ASSERT_TRUE(ds::ZapiszFolder(Dane(5), tmp / "b").ok());
    const auto a = Pliki(tmp / "a");
    const auto b = Pliki(tmp / "b");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b);
    const auto inne = Dane(6);
    // The key shows how ZapiszFolder lays out quote files: notowania/<group>/<Lp>.txt.
    EXPECT_NE(a.at("notowania/Fundusze/1001.txt"), ds::ZnajdzInstrument(inne.grupy.at(0), 1001)->tekst);
}

// Pins the instrument numbers that other code may name: no Lp repeats across groups, and fixed
// ranges exist with the units and parents shown.
TEST(DataServerGenerator, InstrumentNumbersPortfoliosCanRelyOn) {
    const auto d = Dane(1);
    std::set<int> numery;
    std::map<int, const ds::Instrument*> wszystkie;
    for (const auto& g : d.grupy) {
        for (const auto& i : g.instrumenty) {
            // set::insert returns false on a repeat, so a number reused in another group is caught
            // too.
            EXPECT_TRUE(numery.insert(i.lp).second) << "Lp " << i.lp << " twice";
            wszystkie[i.lp] = &i;
        }
    }
    for (int lp = 1001; lp <= 1020; ++lp) {
        ASSERT_TRUE(wszystkie.count(lp)) << lp;
        EXPECT_FALSE(wszystkie[lp]->notowania.empty()) << lp;
        // Each of these series must begin no later than the default today.
        EXPECT_LE(wszystkie[lp]->notowania.front().dzien, d.dzisiaj) << lp << " must be quoted by the default today";
    }
    // Eight-digit funds in both kinds: foreign (EUR/USD) and PLN ones for the PRZN template.
    for (int lp = 10000001; lp <= 10000008; ++lp) {
        ASSERT_TRUE(wszystkie.count(lp)) << lp;
        // Odd numbers must be EUR and even ones USD, for example 10000001 EUR and 10000002 USD.
        EXPECT_EQ(wszystkie[lp]->jednostka, lp % 2 ? "EUR" : "USD") << lp;
    }
    for (int lp = 30000001; lp <= 30000008; ++lp) {
        ASSERT_TRUE(wszystkie.count(lp)) << lp;
        EXPECT_EQ(wszystkie[lp]->jednostka, "PLN") << lp;
        // rodzic 0 marks an instrument with no parent.
        EXPECT_EQ(wszystkie[lp]->rodzic, 0) << lp;
    }
    // Only the listed numbers are pinned; gaps such as 50000004 stay open. All are in PLN, though
    // two carry EUR or USD as tck.
    for (int lp : {50000001, 50000002, 50000003, 50000005, 50000006, 50000008, 50000009, 50000010, 50000011,
                   50000012, 50000013, 50000014, 50000016, 50000017, 50000018, 50000021, 50000022, 50000023,
                   50000024}) {
        ASSERT_TRUE(wszystkie.count(lp)) << lp;
        EXPECT_EQ(wszystkie[lp]->jednostka, "PLN");
    }
    EXPECT_EQ(wszystkie[50000008]->tck, "EUR");
    EXPECT_EQ(wszystkie[50000022]->tck, "USD");
    // Children name a parent of their own group that is quoted.
    for (int lp = 1101; lp <= 1103; ++lp) {
        ASSERT_TRUE(wszystkie.count(lp));
        // A parent must itself have no parent, so links are one level deep.
        const int rodzic = wszystkie[lp]->rodzic;
        ASSERT_TRUE(wszystkie.count(rodzic));
        EXPECT_EQ(wszystkie[rodzic]->rodzic, 0);
        EXPECT_TRUE(wszystkie[lp]->tekst.empty());
    }
    const auto* indeksy = ds::ZnajdzGrupe(d, "Indeksy");
    ASSERT_NE(indeksy, nullptr);
    // Every Indeksy instrument is quoted in points.
    for (const auto& i : indeksy->instrumenty) EXPECT_EQ(i.jednostka, "pkt");
    ASSERT_NE(ds::ZnajdzGrupe(d, "FunduszeZagr"), nullptr);
    // g7 is 1 here and 0 for the other two fund groups; a later test ties g7 to four decimal
    // places.
    EXPECT_EQ(ds::ZnajdzGrupe(d, "FunduszeZagr")->g7, 1);
    EXPECT_EQ(ds::ZnajdzGrupe(d, "Fundusze")->g7, 0);
    ASSERT_NE(ds::ZnajdzGrupe(d, "FunduszeSpec"), nullptr);
    EXPECT_EQ(ds::ZnajdzGrupe(d, "FunduszeSpec")->g7, 0);
    // Fundusze must come first among the groups.
    EXPECT_EQ(d.grupy.front().nazwa, "Fundusze");
}

// Which instruments get the long history and which the short one, for the default range and
// for ranges given by hand. The templates' instruments and the currencies are quoted from the
// first session day of the range; the others from 1 January of the fourth year before its end,
// or from the range's first day when that is later.
TEST(DataServerGenerator, LongHistoryForTemplateInstrumentsAndCurrencies) {
    struct Przypadek {
        const char* opis;
        std::optional<int> od;
        int dlugaOd;   // first quote of a long series
        int krotkaOd;  // first quote of a short series
    };
    // Long series start on the range's first day. Short series start on 2 January 2024, because 1
    // January is no session day. From June 2025 the range begins later than that, so both kinds
    // start on 2 June.
    const Przypadek przypadki[] = {
        {"default range", std::nullopt, ds::DzienZDaty(2000, 1, 3), ds::DzienZDaty(2024, 1, 2)},
        {"from 2010", ds::DzienZDaty(2010, 1, 4), ds::DzienZDaty(2010, 1, 4), ds::DzienZDaty(2024, 1, 2)},
        {"from mid-2025: nothing before the range", ds::DzienZDaty(2025, 6, 2), ds::DzienZDaty(2025, 6, 2),
         ds::DzienZDaty(2025, 6, 2)},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        ds::OpcjeGeneratora o;
        o.od = p.od;
        const auto d = ds::Generuj(o);
        ASSERT_TRUE(d.ok()) << d.error();
        // od is kept as given, or set to the default. The range end and today stay fixed whatever
        // the start.
        EXPECT_EQ(d->od, p.od.value_or(ds::kDomyslnyPoczatek));
        EXPECT_EQ(d->do_, ds::DzienZDaty(2027, 1, 7));
        // 10 December 2026 to 7 January 2027 is 21 + 7 = 28 days.
        EXPECT_EQ(d->dzisiaj, ds::DzienZDaty(2026, 12, 10)) << "four weeks left to reveal";
        std::map<int, int> pierwszy;
        for (const auto& g : d->grupy) {
            for (const auto& i : g.instrumenty) {
                // Instruments without quotes are left out, so at() below throws if a listed Lp has
                // none.
                if (!i.notowania.empty()) pierwszy[i.lp] = i.notowania.front().dzien;
            }
        }
        for (int lp : {1001, 1004, 1007, 30000001, 30000008, 50000008, 50000022, 50000014}) {
            // Each start must match exactly, not merely fall inside the range.
            EXPECT_EQ(pierwszy.at(lp), p.dlugaOd) << lp << " starts at " << ds::TekstDnia(pierwszy.at(lp));
        }
        for (int lp : {1008, 1014, 1022, 10000001, 10000008, 3001, 4001}) {
            EXPECT_EQ(pierwszy.at(lp), p.krotkaOd) << lp << " starts at " << ds::TekstDnia(pierwszy.at(lp));
        }
    }
    EXPECT_EQ(ds::kDomyslnyPoczatek, ds::DzienZDaty(2000, 1, 3));
    // The default start is a session day, so long series begin exactly on it.
    EXPECT_TRUE(ds::DzienSesyjny(ds::kDomyslnyPoczatek));
}

// Across parentless instruments, every quote falls on a session day and is positive. Somewhere a
// session day must be skipped, so the data does include such gaps.
TEST(DataServerGenerator, SeriesSkipWeekendsHolidaysAndSomeSessionDays) {
    const auto d = Dane(1);
    int brakujace = 0;
    for (const auto& g : d.grupy) {
        for (const auto& i : g.instrumenty) {
            // Instruments with a parent are skipped; the ASSERT below would otherwise demand
            // quotes from them.
            if (i.rodzic != 0) continue;
            SCOPED_TRACE(g.nazwa + "/" + std::to_string(i.lp));
            ASSERT_FALSE(i.notowania.empty());
            for (std::size_t k = 0; k < i.notowania.size(); ++k) {
                const auto& n = i.notowania[k];
                EXPECT_TRUE(ds::DzienSesyjny(n.dzien)) << ds::TekstDnia(n.dzien);
                EXPECT_GT(n.wartoscX10000, 0);
                if (k > 0) {
                    // Counts session days strictly between two quotes. For quotes on 2 and 7
                    // January 2019, the 3rd and 4th count, while the 5th (Saturday) and 6th
                    // (Sunday) do not.
                    for (int dd = i.notowania[k - 1].dzien + 1; dd < n.dzien; ++dd) brakujace += ds::DzienSesyjny(dd);
                }
            }
            // Decimal places and separator of the value text follow the group.
            const std::string& w = i.notowania.back().wartosc;
            // The separator is the first ',' or '.' in the text. The digits after it must number 4
            // in a g7 group and 2 otherwise, for example "12,3400" versus "12,34".
            const auto kropka = w.find_first_of(",.");
            ASSERT_NE(kropka, std::string::npos) << w;
            EXPECT_EQ(w.size() - kropka - 1, g.g7 ? 4u : 2u) << w;
            // A fixed separator is checked only for Fundusze (comma) and Akcje (dot).
            if (g.nazwa == "Fundusze") {
                EXPECT_EQ(w[kropka], ',');
            }
            if (g.nazwa == "Akcje") {
                EXPECT_EQ(w[kropka], '.');
            }
        }
    }
    EXPECT_GT(brakujace, 0) << "no session day is ever missing";
}

// Rejected inputs: a start before 1 January 1990, the store's first day in the calendar test; an
// end past the last allowed day; and an unknown size name. reset() keeps each case to one bad
// option.
TEST(DataServerGenerator, RefusesRangesOutsideTheStoreAndUnknownSize) {
    ds::OpcjeGeneratora o;
    o.od = ds::DzienZDaty(1989, 12, 1);
    EXPECT_FALSE(ds::Generuj(o).ok());
    o.od.reset();
    o.do_ = ds::DzienZDaty(2049, 12, 31);  // past the continuation's last day
    EXPECT_FALSE(ds::Generuj(o).ok());
    o.do_.reset();
    o.rozmiar = "medium";
    EXPECT_FALSE(ds::Generuj(o).ok());
}

// Writes the data, reads it back and compares it down to each quote's day, text, scaled value and
// koniec. Server payloads built from either copy must then be identical.
TEST(DataServerFolder, ReadsBackWhatItWrote) {
    TempDir tmp;
    const auto d = Dane(3);
    ASSERT_TRUE(ds::ZapiszFolder(d, tmp.path()).ok());
    auto w = ds::WczytajFolder(tmp.path());
    ASSERT_TRUE(w.ok()) << w.error();
    EXPECT_EQ(w->dzisiaj, d.dzisiaj);
    EXPECT_EQ(w->od, d.od);
    ASSERT_EQ(w->grupy.size(), d.grupy.size());
    for (std::size_t g = 0; g < d.grupy.size(); ++g) {
        EXPECT_EQ(w->grupy[g].etykieta, d.grupy[g].etykieta);
        ASSERT_EQ(w->grupy[g].instrumenty.size(), d.grupy[g].instrumenty.size());
        for (std::size_t i = 0; i < d.grupy[g].instrumenty.size(); ++i) {
            const auto& zapisany = d.grupy[g].instrumenty[i];
            const auto& wczytany = w->grupy[g].instrumenty[i];
            SCOPED_TRACE(zapisany.lp);
            EXPECT_EQ(wczytany.nazwa, zapisany.nazwa);
            EXPECT_EQ(wczytany.tekst, zapisany.tekst);
            // The generator keeps the quotes as it writes them; parsing the text must give the same.
            ASSERT_EQ(wczytany.notowania.size(), zapisany.notowania.size());
            for (std::size_t k = 0; k < zapisany.notowania.size(); ++k) {
                const auto& a = zapisany.notowania[k];
                const auto& b = wczytany.notowania[k];
                // One combined assertion per quote stops at the first mismatch instead of failing
                // for every later quote.
                ASSERT_TRUE(a.dzien == b.dzien && a.wartosc == b.wartosc && a.wartoscX10000 == b.wartoscX10000 &&
                            a.koniec == b.koniec)
                    << "quote " << k << ": " << ds::TekstDnia(a.dzien) << " " << a.wartosc << " " << a.koniec
                    << " read back as " << ds::TekstDnia(b.dzien) << " " << b.wartosc << " " << b.koniec;
            }
        }
    }
    // The payloads the server builds from the folder equal those built from the generated data.
    EXPECT_EQ(ds::TrescIndeksu(*w, "Fundusze", w->dzisiaj, ds::Awaria::Brak),
              ds::TrescIndeksu(d, "Fundusze", d.dzisiaj, ds::Awaria::Brak));
    EXPECT_EQ(ds::TrescListyPlikow(*w, ds::Awaria::Brak), ds::TrescListyPlikow(d, ds::Awaria::Brak));
}

// CR ends a line and CR LF is accepted. An LF elsewhere is dropped, and empty lines and the header
// yield no quote. The value text is kept as written, with either separator.
TEST(DataServerFolder, ArchiveTextsParse) {
    struct Przypadek {
        const char* opis;
        std::string tekst;
        std::vector<std::pair<int, std::string>> notowania;  // day, value text
        std::vector<std::size_t> konce;
    };
    const int d2 = ds::DzienZDaty(2019, 1, 2);
    const int d3 = ds::DzienZDaty(2019, 1, 3);
    // koniec is the offset just past a line's CR and any LF directly after it. In the first text,
    // "H;\r" takes 3 and each data line takes 25, giving 28 and 53. In the last-but-one text, the
    // final extra LF is not counted, so the value is 28.
    const Przypadek przypadki[] = {
        {"CR line ends", "H;\rA;20190102;1;1;1;1,50;0;\rA;20190103;1;1;1;2.25;0;\r", {{d2, "1,50"}, {d3, "2.25"}},
         {28, 53}},
        {"CR LF line ends", "H;\r\nA;20190102;1;1;1;1,50;0;\r\n", {{d2, "1,50"}}, {30}},
        {"LF inside a line is ignored", "H;\rA;2019\n0102;1;1;1;7;0;\r", {{d2, "7"}}, {26}},
        {"empty lines and a trailing LF", "H;\r\r\nA;20190102;1;1;1;7;0;\r\n\n", {{d2, "7"}}, {28}},
        {"header only", "<TICKER>;\r\n", {}, {}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        const auto n = ds::CzytajNotowania(p.tekst);
        ASSERT_TRUE(n.ok()) << n.error();
        ASSERT_EQ(n->size(), p.notowania.size());
        for (std::size_t k = 0; k < n->size(); ++k) {
            EXPECT_EQ((*n)[k].dzien, p.notowania[k].first);
            EXPECT_EQ((*n)[k].wartosc, p.notowania[k].second);
            EXPECT_EQ((*n)[k].koniec, p.konce[k]);
        }
    }
    // A last line without its closing CR is an error, not a line that is silently dropped.
    EXPECT_FALSE(ds::CzytajNotowania("H;\rA;20190102;1;1;1;1;0;\rA;2019").ok()) << "text after the last CR";
    EXPECT_FALSE(ds::CzytajNotowania("H;\rA;20190102;1;1;1;x;0;\r").ok()) << "value not a number";
    EXPECT_FALSE(ds::CzytajNotowania("H;\rA;2019010;1;1;1;1;0;\r").ok()) << "seven-digit day";
}

// Each case copies one good folder and replaces a single file, or deletes it when the content is
// empty. Loading must then fail with a message naming the file or the rule, for example "nie
// rosną" for days out of order.
TEST(DataServerFolder, BrokenFilesAreReportedNotServed) {
    struct Przypadek {
        const char* opis;
        const char* plik;
        std::string zawartosc;
        const char* wKomunikacie;
    };
    // Valid quote lines carry seven fields, so the first case is two short. The "../" entries show
    // that group names and archive paths may not leave the folder.
    const Przypadek przypadki[] = {
        {"line with five fields", "notowania/Akcje/3001.txt", "H;\r3001;20190102;1;2;3;\r", "3001.txt"},
        {"days going backwards", "notowania/Akcje/3001.txt",
         "H;\r3001;20190103;1;1;1;1;0;\r3001;20190102;1;1;1;1;0;\r", "nie rosną"},
        {"last line without CR", "notowania/Akcje/3001.txt", "H;\r3001;20190103;1;1;1;1;0;", "CR"},
        {"unknown catalogue line", "katalog.txt", "X;1;\n", "katalog.txt"},
        {"group name with a path", "katalog.txt", "G;1;../x;FIO;x;0;1;\n", "katalog.txt"},
        {"program archive outside the folder", "pliki/LstFiles.txt", "a.exe;0;../a.zip;0;\n", "LstFiles.txt"},
        {"missing manifest", "tamrisk-dane.txt", "", "tamrisk-dane.txt"},
    };
    // One good folder, copied for each case: writing it builds every archive.
    TempDir wzor;
    // Generated once, since writing builds every archive. Each case gets its own TempDir copy, so
    // one broken file never reaches the next case.
    ASSERT_TRUE(ds::ZapiszFolder(Dane(3), wzor / "dane").ok());
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.opis);
        TempDir tmp;
        fs::copy(wzor / "dane", tmp.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Empty content stands for deleting the file, which is how the missing-manifest case is
        // expressed.
        if (p.zawartosc.empty()) {
            fs::remove(tmp / p.plik);
        } else {
            writeFile(tmp / p.plik, p.zawartosc);
        }
        const auto w = ds::WczytajFolder(tmp.path());
        ASSERT_FALSE(w.ok());
        EXPECT_NE(w.error().find(p.wKomunikacie), std::string::npos) << w.error();
    }
}
