// Whole passes against the sample data server: the setup program's full route and the
// service's choice (incremental or archive merge), with a real settings.db and data.db
// in a temporary data root.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/day.h"
#include "common/lista_hasz.h"
#include "engine/blokada_magazynu.h"
#include "engine/investment_list.h"
#include "engine/pobieracz.h"
#include "engine/quotes/quotation_store.h"
#include "engine/quotes/trasy_magazynu.h"
#include "service/aviva.h"
#include "store/data_db_format.h"
#include "tests/quotes/quotes_support.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/srodowisko_silnika.h"
#include "tools/dataserver/model.h"
#include "tools/dataserver/odpowiedzi.h"
#include "tools/portfel/portfel_cli.h"

namespace tamrisk {
namespace {

using test::SerwerTestowy;
namespace ds = dataserver;

// Keeps what the engine tells its host; `poLinii` may act on a log line as it is written.
class Host : public HostSilnika {
public:
    // Each entry is the text after the first tab of a written line, with every leading tab
    // removed; a line with no tab is kept whole, so "x\t\tabc" is stored as "abc".
    std::vector<std::string> log;
    std::vector<std::string> statusy;
    std::vector<std::string> konce;
    std::vector<std::string> bledy;
    // Called after the line is stored, so the callback already sees it in `log`; the
    // incremental-stop test uses it to change the server's behaviour in the middle of a pass.
    std::function<void(const std::string&)> poLinii;

    // The file path is ignored: all lines of every log file land in the same list, in the order
    // written.
    void ZapiszLinieLogu(const std::filesystem::path&, const std::string& linia) override {
        // Everything before the first tab is dropped, so tests match lines by message text alone,
        // with `rfind(prefix, 0)` or a substring search.
        const auto p = linia.find('\t');
        std::string m = p == std::string::npos ? linia : linia.substr(p);
        m.erase(0, m.find_first_not_of('\t'));
        log.push_back(m);
        if (poLinii) poLinii(m);
    }
    // Status and end calls are stored as "group:text", and end calls as "group:ok" or
    // "group:blad", so whole sequences can be compared with one vector.
    void StatusGrupy(const std::string& g, const std::string& s) override { statusy.push_back(g + ":" + s); }
    void KoniecGrupy(const std::string& g, bool ok) override { konce.push_back(g + (ok ? ":ok" : ":blad")); }
    void PokazBlad(const std::string& t) override { bledy.push_back(t); }
    // Stored as "<kind> <text>"; the updated-groups test checks the "5 " prefix and parses the
    // rest.
    void PokazURL(int rodzaj, const std::string& t) override { adresy.push_back(std::to_string(rodzaj) + " " + t); }
    std::vector<std::string> adresy;

    // True when any stored line contains `s` anywhere, not only at its start.
    bool Zawiera(const std::string& s) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(s) != std::string::npos; });
    }
    // Joins every stored line with newlines; used as the failure message so a broken expectation
    // prints the whole log of the pass.
    std::string Wszystko() const {
        std::string w;
        for (const auto& l : log) w += l + "\n";
        return w;
    }
};

// Turns a day number into a local time of 10:00:00 on that calendar date; the passes use it as
// their clock, so every run of one day sees the same moment.
CzasLokalny Poludnie(int dzien) {
    const DataKalendarzowa d = DataZDnia(dzien);
    return CzasLokalny{d.rok, d.miesiac, d.dzien, 10, 0, 0, 0};
}

class Trasy : public ::testing::Test {
protected:
    // Declared before `dane`, which is built from its path; members are initialised in declaration
    // order, so this order must stay.
    test::TempDir katalog;
    // The trailing empty component gives the root a closing separator.
    std::filesystem::path dane = katalog.path() / "root" / "";
    Host host;
    // Read by every `Przebieg`, so a test that lowers it affects only the passes made after the
    // change.
    std::chrono::milliseconds czasNaMagazyn = kCzasNaBlokadeMagazynu;
    // Sample data the test server serves; the consistency checks compare the stores against it.
    const ds::DanePrzykladowe& wzor = SerwerTestowy::Dane();
    // Default "today" of the sample server; tests that need an earlier server pass an explicit
    // `dzisiaj` instead.
    const int dzis = SerwerTestowy::Dane().dzisiaj;

    // Each test starts with an empty Settings folder and a fresh settings database in its own
    // temporary root.
    void SetUp() override {
        std::filesystem::create_directories(dane / "Settings");
        test::UtworzBazeUstawien(dane);
    }

    void Wybierz(SerwerTestowy& serwer, const std::string& grupa) { Wybierz(serwer, std::vector<std::string>{grupa}); }
    // Downloads the investment list from `serwer`, then records a choice for every group in the
    // sample data: true only for names in `grupy`, false for all the others. An ASSERT failure
    // here returns from this helper only, and the calling test goes on.
    void Wybierz(SerwerTestowy& serwer, const std::vector<std::string>& grupy) {
        Baza b = test::OtworzBazeSilnika(dane);
        KonfiguracjaPolaczenia kp;
        kp.hostSerwera = serwer.host();
        KlientSerwera klient(kp);
        ASSERT_TRUE(PobierzListeInwestycji(b, klient, dane, {}));
        std::vector<WyborGrupy> wybor;
        for (const auto& g : wzor.grupy) {
            wybor.push_back({g.nazwa, std::find(grupy.begin(), grupy.end(), g.nazwa) != grupy.end()});
        }
        ASSERT_TRUE(ZapiszWyborGrup(b, wybor));
    }

    // One pass; `trasy` null = the setup program's route.
    std::vector<WynikGrupyPrzebiegu> Przebieg(SerwerTestowy& serwer, std::shared_ptr<TrasyDanych> trasy,
                                              int dzienZegara, std::int32_t* opoznienie = nullptr,
                                              std::vector<std::string>* zaktualizowane = nullptr) {
        // The log file is fixed, the formats are Polish, and the clock is noon-less 10:00 on
        // `dzienZegara`.
        KonfiguracjaPobieracza k;
        k.katalogDanych = dane;
        k.hostSerwera = serwer.host();
        k.plikLogu = "Log/Thread_test.xml";
        k.formaty = FormatyLokalne::polskie();
        k.zegar = [dzienZegara] { return Poludnie(dzienZegara); };
        k.czasNaMagazyn = czasNaMagazyn;
        // Only the log, status and end lists are reset per pass; `bledy` and `adresy` pile up, so
        // a test that reads `adresy` clears it itself.
        host.log.clear();
        host.statusy.clear();
        host.konce.clear();
        // The same store-route class with `true` is the setup program's route; `Usluga` builds it
        // with `false` for the service.
        if (!trasy) trasy = std::make_shared<TrasyMagazynu>(true, k.zegar);
        // The route object is moved into the downloader and shares the same clock as the
        // configuration.
        TPobieracz p(k, host, std::move(trasy));
        p.WykonajPrzebieg();
        // Delay before the next pass and the updated-entries list are read only after the pass
        // ends.
        if (opoznienie) *opoznienie = p.OpoznienieNastepnego();
        if (zaktualizowane) *zaktualizowane = p.Zaktualizowane();
        // One result per selected group; each test selects a single group unless it says
        // otherwise.
        return p.WynikiGrup();
    }

    // Service route for a clock fixed at 10:00 on `dzien`; tests pass the same day as the server's
    // `dzisiaj`.
    std::shared_ptr<TrasyDanych> Usluga(int dzien) {
        return std::make_shared<TrasyMagazynu>(false, [dzien] { return Poludnie(dzien); });
    }

    // Reads the group's header with a log of its own; a failed read only records an EXPECT failure
    // and still returns the default-constructed header, with that log in the message.
    std::unique_ptr<typDataDbHeader> Naglowek(const std::string& grupa) {
        test::ZapisanyLog log;
        KontekstMagazynu k{*log.log, dane, FormatyLokalne::polskie(), {}};
        auto n = std::make_unique<typDataDbHeader>();
        EXPECT_TRUE(CzytajNaglowek(k, grupa, *n)) << log.Wszystko();
        return n;
    }

    // The store holds days up to `kOstatniDzienMagazynu`; `Kont` reads the continuation file for
    // later days.
    std::string DataDb(const std::string& grupa) { return test::readFile(dane / "Data" / grupa / "data.db"); }
    std::string Kont(const std::string& grupa) { return test::readFile(dane / "Data" / grupa / "data2020.db"); }

    // Every instrument's stored values and header figures are the server's as of `dzien`:
    // the days up to 2019 in data.db, the later ones in its continuation.
    // `pominiety`: an instrument left out of the check (0 = none).
    void SprawdzZgodnosc(const std::string& grupa, int dzien, std::int32_t pominiety = 0) {
        // Only top-level instruments (`rodzic == 0`) whose first quote is on or before `dzien` are
        // expected in the store; the others take no slot.
        const ds::Grupa* g = ds::ZnajdzGrupe(wzor, grupa);
        ASSERT_NE(g, nullptr);
        const auto n = Naglowek(grupa);
        const std::string plik = DataDb(grupa);
        const std::string kont = Kont(grupa);
        std::size_t sloty = 0;
        for (const auto& i : g->instrumenty) {
            if (i.rodzic != 0 || i.notowania.empty() || i.notowania.front().dzien > dzien) continue;
            // The left-out instrument still counts as a used slot, so the slot and size checks
            // below keep their totals.
            if (i.lp == pominiety) {
                ++sloty;
                continue;
            }
            SCOPED_TRACE("instrument " + std::to_string(i.lp));
            std::size_t s = 0;
            while (s < kLiczbaSlotow && n->wpisy[s].Nr > 0 && n->wpisy[s].Nr != i.lp) ++s;
            // The slot scan stops at the first empty slot (`Nr <= 0`) or at a match; reaching the
            // end, or stopping at an empty slot, fails here.
            ASSERT_LT(s, kLiczbaSlotow);
            ASSERT_EQ(n->wpisy[s].Nr, i.lp);
            ++sloty;
            const ds::Notowanie* ostatnie = nullptr;
            // Quotes are in day order, so the loop can stop at the first one after `dzien`; each
            // value is read as four bytes at the slot's offset for that day in the file that holds
            // it.
            for (const auto& q : i.notowania) {
                if (q.dzien > dzien) break;
                ostatnie = &q;
                // Days up to `kOstatniDzienMagazynu` are in data.db, later ones in the
                // continuation, each with its own offset range.
                const bool wDataDb = q.dzien <= kOstatniDzienMagazynu;
                ASSERT_EQ(test::U32(wDataDb ? plik : kont, *OffsetWartosci(s, q.dzien,
                                                                          wDataDb ? kZakresDataDb : kZakresKontynuacji)),
                          static_cast<std::uint32_t>(q.wartoscX10000))
                    << DzienNaTekst(q.dzien);
            }
            ASSERT_NE(ostatnie, nullptr);
            // The header's last day and last value must match the server's last quote on or before
            // `dzien`.
            EXPECT_EQ(n->wpisy[s].OstatniDzien, ostatnie->dzien);
            EXPECT_EQ(n->wpisy[s].OstatniaWartosc, ostatnie->wartoscX10000);
        }
        EXPECT_EQ(LiczbaUzytychSlotow(*n), sloty);
        // The file's size is fixed by the slot count, so an extra or missing instrument shows up
        // here even when every value matched.
        EXPECT_EQ(plik.size(), RozmiarPliku(sloty) + 0) << "one block per slot";
        EXPECT_EQ(kont.size(), plik.size()) << "the continuation has the same slots";
    }

    // Opens a new engine database connection per query and returns each row as text columns.
    std::vector<std::vector<std::string>> Zapytaj(const std::string& sql) {
        Baza b = test::OtworzBazeSilnika(dane);
        return test::Wiersze(b, sql);
    }
};

// A selected group with no store, on the setup route: one full archive is downloaded and unpacked.
TEST_F(Trasy, GroupWithoutStoreGetsTheFullArchive) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Fundusze");
    std::int32_t opoznienie = 0;
    const auto wyniki = Przebieg(serwer, nullptr, dzis, &opoznienie);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_EQ(wyniki[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    // One hour in milliseconds; the service route's incremental pass expects two hours instead.
    EXPECT_EQ(opoznienie, 3600000);
    EXPECT_TRUE(host.Zawiera("EXCEPT Line 4889: Pobrałem Wszystkie"));
    EXPECT_TRUE(host.Zawiera("<P>Pobierz Wszystkie Dane NEW : full"));
    EXPECT_EQ(host.statusy, (std::vector<std::string>{"Fundusze:Pobieram...", "Fundusze:Dekompresja..."}));
    EXPECT_EQ(host.konce, (std::vector<std::string>{"Fundusze:ok"}));
    SprawdzZgodnosc("Fundusze", dzis);

    // The download record holds the group name followed by "full" and today's date in text form.
    const auto pobrane = Zapytaj("SELECT Plik, Data FROM Pobrane");
    ASSERT_EQ(pobrane.size(), 1u);
    EXPECT_EQ(pobrane[0][0], "Funduszefull");
    EXPECT_EQ(pobrane[0][1], DzienNaTekst(dzis));
    // The index carries the store's figures.
    const auto r10 = Zapytaj("SELECT R10 FROM Indeks WHERE PLK = '1001'");
    ASSERT_EQ(r10.size(), 1u);
    EXPECT_EQ(r10[0][0], DzienNaTekst(Naglowek("Fundusze")->wpisy[0].OstatniDzien));
}

// A second setup-route pass over an existing store downloads the full archive again; the end text
// then reads "pobrałem Full" instead of the first pass's "Pobrałem Wszystkie".
TEST_F(Trasy, SetupRouteDownloadsTheFullArchiveAgainAndEmptiesTheFolder) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Akcje");
    Przebieg(serwer, nullptr, dzis);
    const std::string pierwszy = DataDb("Akcje");
    // A foreign file in the group folder and a leftover "full" file in the data root must both be
    // gone after the pass.
    test::writeFile(dane / "Data/Akcje/stary.txt", "stale");
    test::writeFile(dane / "full", "leftover");

    const auto wyniki = Przebieg(serwer, nullptr, dzis);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_EQ(wyniki[0].koniec, "pobrałem Full") << host.Wszystko();
    EXPECT_TRUE(host.Zawiera("Get.Count : "));
    // The rebuilt data.db must be byte-for-byte the first pass's one.
    EXPECT_TRUE(DataDb("Akcje") == pierwszy) << host.Wszystko();
    EXPECT_FALSE(std::filesystem::exists(dane / "Data/Akcje/stary.txt"));
    EXPECT_FALSE(std::filesystem::exists(dane / "full"));
}

TEST_F(Trasy, FailedFullDownloadKeepsTheLastGoodStore) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Akcje");
    Przebieg(serwer, nullptr, dzis);
    const std::string pierwszy = DataDb("Akcje");

    // Each case makes the archive request fail in a different way; `powod` is the reason expected
    // in the log line, `koniec` the end call expected for the group.
    const struct {
        const char* awaria;
        const char* powod;
        const char* koniec;
    } przypadki[] = {
        {"zip-uszkodzony", "bo Nie rozpakowałem danych", "Akcje:ok"},
        {"zip-pusty", "bo Nie rozpakowałem danych", "Akcje:ok"},
        {"http-500", "bo Nie pobrałem danych", "Akcje:blad"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.awaria);
        host.konce.clear();
        // Set before each pass, so each case replaces the previous failure.
        serwer.Awaria("get_zip_dane", p.awaria);
        std::int32_t opoznienie = 0;
        const auto wyniki = Przebieg(serwer, nullptr, dzis, &opoznienie);
        ASSERT_EQ(wyniki.size(), 1u);
        EXPECT_EQ(wyniki[0].koniec, "Nie pobrałem danych Full") << host.Wszystko();
        EXPECT_TRUE(host.Zawiera(std::string("EXCEPT Line 4425: Akcje ") + p.powod)) << host.Wszystko();
        // Whatever the failure, the store from the first pass stays as it was and no placeholder
        // file is left in the folder.
        EXPECT_TRUE(DataDb("Akcje") == pierwszy) << host.Wszystko();
        EXPECT_FALSE(test::JestPlikZastepczy(dane / "Data/Akcje"));
        // The unpack failure leaves the row at "Dekompresja..." (no end call); the
        // request failure marks it failed.
        if (std::string(p.koniec) == "Akcje:blad") {
            EXPECT_EQ(host.konce, (std::vector<std::string>{"Akcje:blad"}));
        } else {
            EXPECT_TRUE(host.konce.empty());
        }
        // A failed full download still schedules the next pass in one hour.
        EXPECT_EQ(opoznienie, 3600000);
    }
}

// Another program writing the group's store (tamrisk-update, the setup program, the
// service) holds its lock: a writer waits for it, and when it is not released in time
// gives the group up for this pass and leaves the store as the other one makes it.
TEST_F(Trasy, SecondWriterWaitsForTheGroupsLockThenSkipsTheGroup) {
    {
        // The store is first built by the service route against a server whose today is five days
        // earlier; the inner scope ends that server before the current one starts.
        ds::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        SerwerTestowy wczesniej(o);
        Wybierz(wczesniej, "Akcje");
        const auto w = Przebieg(wczesniej, Usluga(dzis - 5), dzis - 5);
        ASSERT_EQ(w.size(), 1u);
        ASSERT_EQ(w[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    }
    const std::string przed = DataDb("Akcje");
    SerwerTestowy serwer;
    // A short wait keeps the two locked passes quick; the default is restored by the 30-second
    // value below.
    czasNaMagazyn = std::chrono::milliseconds(300);
    {
        // Holding the lock stands in for the other program; it is held for the whole inner scope.
        auto blokada = ZajmijMagazyn(dane / "Data/Akcje");
        ASSERT_TRUE(blokada.ok()) << blokada.error();
        // The setup program's full download, then the service's day-by-day append.
        const struct {
            std::shared_ptr<TrasyDanych> trasy;
            const char* linia;
            const char* koniec;
        } przypadki[] = {
            {nullptr, "EXCEPT Line 4425: Akcje bo Magazyn ", "Nie pobrałem danych Full"},
            {Usluga(dzis), "EXCEPT Line 4495: Magazyn ", ""},
        };
        for (const auto& p : przypadki) {
            SCOPED_TRACE(p.linia);
            const auto wyniki = Przebieg(serwer, p.trasy, dzis);
            ASSERT_EQ(wyniki.size(), 1u);
            EXPECT_FALSE(wyniki[0].sukces);
            EXPECT_EQ(wyniki[0].koniec, p.koniec) << host.Wszystko();
            EXPECT_TRUE(host.Zawiera(std::string(p.linia))) << host.Wszystko();
            EXPECT_TRUE(host.Zawiera("zapisuje inny program")) << host.Wszystko();
            // Neither route may touch the store while another holder has it.
            EXPECT_TRUE(DataDb("Akcje") == przed);
        }
    }
    EXPECT_TRUE(DataDb("Akcje") == przed);

    // Released while the writer waits: the work is done once the other one is through.
    czasNaMagazyn = std::chrono::seconds(30);
    // Taken again, then released from another thread after 300 ms, well inside the 30-second wait,
    // so the pass must proceed once the lock is free.
    auto blokada = ZajmijMagazyn(dane / "Data/Akcje");
    ASSERT_TRUE(blokada.ok()) << blokada.error();
    std::thread zwolnienie([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Replacing the held value with an error ends the hold; the lambda writes `blokada` by
        // reference, and the join below waits for it.
        blokada = Blad{"zwolniona"};
    });
    const auto wyniki = Przebieg(serwer, nullptr, dzis);
    zwolnienie.join();
    ASSERT_EQ(wyniki.size(), 1u);
    // The store already exists, so the full download ends with the same text as a re-download.
    EXPECT_EQ(wyniki[0].koniec, "pobrałem Full") << host.Wszystko();
    SprawdzZgodnosc("Akcje", dzis);
}

TEST_F(Trasy, DamagedStoreGetsAFullDownload) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Akcje");
    Przebieg(serwer, nullptr, dzis);
    const std::string dobry = DataDb("Akcje");
    // Two damages: a data.db cut to 1000 bytes and one cut four bytes short; each must be detected
    // and replaced by a full download that restores the good bytes.
    for (const std::size_t dlugosc : {std::size_t{1000}, dobry.size() - 4}) {
        SCOPED_TRACE(dlugosc);
        test::writeFile(dane / "Data/Akcje/data.db", dobry.substr(0, dlugosc));
        // The service route is used, so the full download here comes from its damage check and not
        // from the setup route.
        const auto wyniki = Przebieg(serwer, Usluga(dzis), dzis);
        ASSERT_EQ(wyniki.size(), 1u);
        EXPECT_EQ(wyniki[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
        EXPECT_TRUE(host.Zawiera("EXCEPT Line 3692: Akcje uszkodzony plik data.db")) << host.Wszystko();
        EXPECT_TRUE(DataDb("Akcje") == dobry);
    }
}

TEST_F(Trasy, DamagedContinuationGetsAFullDownload) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Akcje");
    Przebieg(serwer, nullptr, dzis);
    const std::string dobryDataDb = DataDb("Akcje");
    const std::string dobra = Kont("Akcje");
    // The continuation is cut to nothing, to 1000 bytes and to four bytes short; each time both
    // files must come back exactly as they were.
    for (const std::size_t dlugosc : {std::size_t{0}, std::size_t{1000}, dobra.size() - 4}) {
        SCOPED_TRACE(dlugosc);
        test::writeFile(dane / "Data/Akcje/data2020.db", dobra.substr(0, dlugosc));
        const auto wyniki = Przebieg(serwer, Usluga(dzis), dzis);
        ASSERT_EQ(wyniki.size(), 1u);
        EXPECT_EQ(wyniki[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
        EXPECT_TRUE(host.Zawiera("EXCEPT Line 3692: Akcje uszkodzony plik data2020.db")) << host.Wszystko();
        EXPECT_TRUE(Kont("Akcje") == dobra);
        EXPECT_TRUE(DataDb("Akcje") == dobryDataDb);
    }
}

// The index shows the newest day the pair holds: in 2026, 2026 days and values.
TEST_F(Trasy, IndexFiguresComeFromTheNewestDayOfThePair) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Fundusze");
    // Fundusze on the default 2026 server, so each checked instrument's newest quote lies in the
    // continuation.
    ASSERT_EQ(Przebieg(serwer, nullptr, dzis)[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    const ds::Grupa* g = ds::ZnajdzGrupe(wzor, "Fundusze");
    ASSERT_NE(g, nullptr);
    std::size_t sprawdzonych = 0;
    for (const auto& i : g->instrumenty) {
        if (i.rodzic != 0 || i.notowania.empty() || i.notowania.front().dzien > dzis) continue;
        SCOPED_TRACE(i.lp);
        // `upper_bound` finds the first quote after `dzis` and `prev` steps back to the last one
        // on or before it; the one before that gives the change.
        const auto ostatnie = std::prev(std::upper_bound(i.notowania.begin(), i.notowania.end(), dzis,
                                                         [](int d, const ds::Notowanie& q) { return d < q.dzien; }));
        const auto przedostatnie = std::prev(ostatnie);
        const auto wiersz = Zapytaj("SELECT R7, R8, R9, R10 FROM Indeks WHERE PLK = '" + std::to_string(i.lp) + "'");
        ASSERT_EQ(wiersz.size(), 1u);
        EXPECT_GT(ostatnie->dzien, kOstatniDzienMagazynu);
        EXPECT_EQ(wiersz[0][3], DzienNaTekst(ostatnie->dzien));
        // R7 is the value text exactly as the server sends it, R9 the day of the first quote, and
        // R10 the day of the newest one.
        EXPECT_EQ(wiersz[0][0], ostatnie->wartosc) << "two decimals with a comma, as the server writes them";
        EXPECT_EQ(wiersz[0][2], DzienNaTekst(i.notowania.front().dzien));
        const std::int64_t zmiana = ObliczZmiane(ostatnie->wartoscX10000, przedostatnie->wartoscX10000);
        char r8[32];
        // The change is scaled by 10000 and shown with two decimals and a comma: a change of 12345
        // prints "1.23" and becomes "1,23".
        std::snprintf(r8, sizeof r8, "%.2f", static_cast<double>(zmiana) / 10000.0);
        std::string r8Tekst = r8;
        std::replace(r8Tekst.begin(), r8Tekst.end(), '.', ',');
        EXPECT_EQ(wiersz[0][1], r8Tekst);
        ++sprawdzonych;
    }
    // At least seven instruments must pass, so the check cannot succeed by skipping every one.
    EXPECT_GE(sprawdzonych, 7u) << "the long series and the ones from 2024 on";
}

// A store built in December 2019 catches up day by day into January 2020: the days land
// in their files as a fresh build would put them.
TEST_F(Trasy, DayByDayCatchUpAcrossTheYearBoundary) {
    // The store is built on 2019-12-20 and caught up on 2020-01-10, so the catch-up writes days
    // into both data.db and its continuation.
    const int grudzien = DzienZDaty(2019, 12, 20);
    const int styczen = DzienZDaty(2020, 1, 10);
    {
        ds::OpcjeSerwera o;
        o.dzisiaj = grudzien;
        SerwerTestowy wczesniej(o);
        Wybierz(wczesniej, "Fundusze");
        ASSERT_EQ(Przebieg(wczesniej, Usluga(grudzien), grudzien)[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    }
    ds::OpcjeSerwera o;
    o.dzisiaj = styczen;
    SerwerTestowy serwer(o);
    const auto wyniki = Przebieg(serwer, Usluga(styczen), styczen);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_TRUE(wyniki[0].sukces);
    // The incremental fetch starts from the day the store was built.
    EXPECT_TRUE(host.Zawiera("Pobieram róznicowo od " + DzienNaTekst(grudzien))) << host.Wszystko();
    SprawdzZgodnosc("Fundusze", styczen);
    const std::string dataDb = DataDb("Fundusze");
    const std::string kont = Kont("Fundusze");
    const auto n = Naglowek("Fundusze");
    // After the catch-up slot 0's last day lies past the last day data.db holds.
    EXPECT_GT(n->wpisy[0].OstatniDzien, kOstatniDzienMagazynu);

    // The blocks of both files are those of a full build on the same day; so are the
    // continuation's entries (data.db's header follows its own rules).
    Przebieg(serwer, nullptr, styczen);
    const std::string pelnyDataDb = DataDb("Fundusze");
    const std::string pelnaKont = Kont("Fundusze");
    // The first `kRozmiarNaglowka` bytes are skipped because data.db's header differs between the
    // two builds; the continuation must match whole.
    EXPECT_TRUE(dataDb.substr(kRozmiarNaglowka) == pelnyDataDb.substr(kRozmiarNaglowka));
    EXPECT_TRUE(kont == pelnaKont);
}

// COFNIJ 40 on 2020-01-20 moves the pair's last days back into 2019; the next pass
// brings the days back into both files (the archives: forty days is more than the
// day-by-day window) and ends where it was.
TEST_F(Trasy, RollBackFortyDaysAcrossTheYearBoundary) {
    const int dzien = DzienZDaty(2020, 1, 20);
    ds::OpcjeSerwera o;
    o.dzisiaj = dzien;
    SerwerTestowy serwer(o);
    Wybierz(serwer, "Fundusze");
    ASSERT_EQ(Przebieg(serwer, Usluga(dzien), dzien)[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    const std::string dataDb = DataDb("Fundusze");
    const std::string kont = Kont("Fundusze");
    const auto przed = Naglowek("Fundusze");

    // Every used slot's last day must move back exactly 40 days, and slot 0's must fall before
    // `kPierwszyDzienMagazynu + kDniWBloku`.
    auto w = CofnijDniMagazynu(dane / "Data/Fundusze/data.db", 40);
    ASSERT_TRUE(w) << w.error();
    const auto cofniety = Naglowek("Fundusze");
    for (std::size_t s = 0; s < LiczbaUzytychSlotow(*przed); ++s) {
        EXPECT_EQ(cofniety->wpisy[s].OstatniDzien, przed->wpisy[s].OstatniDzien - 40) << s;
    }
    EXPECT_LT(cofniety->wpisy[0].OstatniDzien, kPierwszyDzienMagazynu + kDniWBloku) << "back in 2019";
    // The 16-bit value at byte 6 of the continuation must carry slot 0's rolled-back last day as
    // well.
    EXPECT_TRUE(test::U16(Kont("Fundusze"), 6) == przed->wpisy[0].OstatniDzien - 40) << "the continuation too";

    // Forty missing days are more than the day-by-day window, so the service route puts 1001 on
    // the download list and merges its archive.
    const auto wyniki = Przebieg(serwer, Usluga(dzien), dzien);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_TRUE(wyniki[0].sukces) << host.Wszystko();
    EXPECT_TRUE(host.Zawiera("Do Listy pobran : 1001")) << host.Wszystko();
    EXPECT_EQ(Naglowek("Fundusze")->wpisy[0].OstatniDzien, przed->wpisy[0].OstatniDzien);
    SprawdzZgodnosc("Fundusze", dzien);
    // After the pass both files must equal the ones from before the roll-back (data.db past its
    // header).
    EXPECT_TRUE(DataDb("Fundusze").substr(kRozmiarNaglowka) == dataDb.substr(kRozmiarNaglowka));
    EXPECT_TRUE(Kont("Fundusze") == kont);
}

#ifdef TAMRISK_SZABLON_PRZY
// The example portfolio of the PRZY template, valued on the default today of 2026 over a
// store the engine built: its value is the units held times the 2026 prices the server
// generated, and it is valued on the last 2026 quotation day.
TEST_F(Trasy, TemplatePortfolioIsValuedOnA2026Day) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Fundusze");
    ASSERT_EQ(Przebieg(serwer, nullptr, dzis)[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    const auto portfele = katalog.path() / "portfele.db";
    std::filesystem::copy_file(TAMRISK_SZABLON_PRZY, portfele);

    // Values portfolio 1 on `dzis` and writes JSON to `wyjscie`; a nonzero return fails the test
    // with the error text.
    OpcjePortfela opcje;
    opcje.dzien = dzis;
    opcje.json = true;
    opcje.portfele = {1};
    SrodowiskoPortfela srodowisko{dane, portfele, "", dzis};
    std::ostringstream wyjscie, bledy;
    ASSERT_EQ(WycenPortfele(opcje, srodowisko, wyjscie, bledy), 0) << bledy.str();
    const std::string json = wyjscie.str();

    // By hand: 1001 bought 1353.3835 and sold 500; 1002 bought 412.5413 and 150.2404.
    const ds::Grupa* g = ds::ZnajdzGrupe(wzor, "Fundusze");
    // Returns the instrument's last quote on or before `dzis`, found as in the index test.
    const auto ostatnie = [&](int lp) {
        const auto& q = ds::ZnajdzInstrument(*g, lp)->notowania;
        return *std::prev(std::upper_bound(q.begin(), q.end(), dzis,
                                           [](int d, const ds::Notowanie& n) { return d < n.dzien; }));
    };
    const ds::Notowanie c1001 = ostatnie(1001);
    const ds::Notowanie c1002 = ostatnie(1002);
    EXPECT_GT(c1001.dzien, kOstatniDzienMagazynu);
    // Units x 10000 times price x 10000 is a position's value x 10^8, exactly; each is
    // rounded to four places (halves to even), then added up.
    const auto pozycja = [](std::int64_t jednostki, std::int64_t cena) {
        const std::int64_t x = jednostki * cena;
        std::int64_t w = x / 10000;
        const std::int64_t reszta = x % 10000;
        if (reszta > 5000 || (reszta == 5000 && w % 2 != 0)) ++w;
        return w;  // x 10000
    };
    // Writes `"pole":<whole>.<four digits>` from a value scaled by 10000, e.g. 12345678 gives
    // `"wartosc":1234.5678`.
    const auto tekst = [](const char* pole, std::int64_t x10000) {
        char t[64];
        std::snprintf(t, sizeof t, "\"%s\":%lld.%04lld", pole, static_cast<long long>(x10000 / 10000),
                      static_cast<long long>(x10000 % 10000));
        return std::string(t);
    };
    // 1353.3835 bought minus 500 sold is 853.3835 units, or 8533835 scaled; 412.5413 plus 150.2404
    // is 562.7817, or 5627817.
    const std::int64_t w1001 = pozycja(8533835, c1001.wartoscX10000);
    const std::int64_t w1002 = pozycja(5627817, c1002.wartoscX10000);
    // The JSON must hold the portfolio total, each position's value and 1001's price, each as
    // formatted text.
    for (const std::string& t : {tekst("wartosc", w1001 + w1002), tekst("wartosc", w1001), tekst("wartosc", w1002),
                                 tekst("cena", c1001.wartoscX10000)}) {
        EXPECT_NE(json.find(t), std::string::npos) << t << "\n" << json;
    }
    // The data day is the later of the two instruments' last quotes; the last date shown is 1001's
    // own.
    EXPECT_NE(json.find("\"dzienDanych\":\"" + DzienNaTekst(std::max(c1001.dzien, c1002.dzien)) + "\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"ostatniaData\":\"" + DzienNaTekst(c1001.dzien) + "\""), std::string::npos) << json;
}
#endif

// The index request comes back empty: the pass ends with this error before any archive request, so
// no status line is shown and no data.db appears.
TEST_F(Trasy, EmptyIndexReplyMakesNoArchiveRequest) {
    SerwerTestowy serwer;
    Wybierz(serwer, "Akcje");
    serwer.Awaria("LstIdx_portfele", "pusta");
    const auto wyniki = Przebieg(serwer, nullptr, dzis);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_EQ(wyniki[0].koniec, "Odp ZIP - CRC Error");
    EXPECT_TRUE(host.statusy.empty());
    EXPECT_FALSE(std::filesystem::exists(dane / "Data/Akcje/data.db"));
    // The group still counts as present on the server in the group list.
    EXPECT_EQ(Zapytaj("SELECT Name FROM LstGrp WHERE Name = 'Akcje' AND OnSRV = 1").size(), 1u);
}

// A store five days behind, on the service route: the missing days come one by one, with no
// archive.
TEST_F(Trasy, ServiceRouteFetchesTheMissingDaysOneByOne) {
    {
        ds::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        SerwerTestowy wczesniej(o);
        Wybierz(wczesniej, "Akcje");
        const auto w = Przebieg(wczesniej, Usluga(dzis - 5), dzis - 5);
        ASSERT_EQ(w.size(), 1u);
        ASSERT_EQ(w[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    }
    const std::size_t rozmiar = DataDb("Akcje").size();
    SerwerTestowy serwer;
    std::vector<std::string> zaktualizowane;
    std::int32_t opoznienie = 0;
    const auto wyniki = Przebieg(serwer, Usluga(dzis), dzis, &opoznienie, &zaktualizowane);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_TRUE(wyniki[0].sukces);
    EXPECT_EQ(wyniki[0].koniec, "") << host.Wszystko();
    EXPECT_TRUE(host.Zawiera("Get.Count : 0")) << host.Wszystko();
    EXPECT_TRUE(host.Zawiera("Pobrałem przyrostowo tyle ile było na serwerze : " + DzienNaTekst(dzis)));
    EXPECT_TRUE(host.statusy.empty()) << "no archive";
    // Two hours in milliseconds, after a successful incremental pass.
    EXPECT_EQ(opoznienie, 7200000);
    // Two entries, the second naming the group with today's date in square brackets.
    ASSERT_EQ(zaktualizowane.size(), 2u);
    EXPECT_NE(zaktualizowane[1].find(";[" + DzienNaTekst(dzis) + "]"), std::string::npos) << zaktualizowane[1];
    // Days go into existing slots, so data.db keeps its size.
    EXPECT_EQ(DataDb("Akcje").size(), rozmiar);
    SprawdzZgodnosc("Akcje", dzis);
    // DopiszDoPliku copied the new last days into the index.
    const auto r10 = Zapytaj("SELECT DISTINCT R10 FROM Indeks WHERE GRP = 'Akcje'");
    ASSERT_EQ(r10.size(), 1u);
    EXPECT_EQ(r10[0][0], DzienNaTekst(dzis));
}

// get_dat.php line n names the instrument of column n of every get_prf.php day: an
// unreadable line in the middle must not hand its neighbours' prices to the rest.
TEST_F(Trasy, UnreadableDailyListLineLeavesEveryOtherInstrumentItsOwnValue) {
    {
        ds::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        SerwerTestowy wczesniej(o);
        Wybierz(wczesniej, "Akcje");
        ASSERT_EQ(Przebieg(wczesniej, Usluga(dzis - 5), dzis - 5)[0].koniec, "Pobrałem Wszystkie");
    }
    // Instruments quoted on `dzis` in daily-list order; the second one's line is made unreadable,
    // so there are neighbours on both sides.
    const auto lista = ds::NotowaneNaDzien(*ds::ZnajdzGrupe(wzor, "Akcje"), dzis);
    ASSERT_GT(lista.size(), 2u);
    const std::int32_t nieczytelny = lista[1]->lp;
    SerwerTestowy serwer;
    serwer.Awaria("get_dat", "linia-nieczytelna");
    const auto wyniki = Przebieg(serwer, Usluga(dzis), dzis);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_TRUE(host.Zawiera("Pobrałem przyrostowo tyle ile było na serwerze : " + DzienNaTekst(dzis)))
        << host.Wszystko();
    // Every other instrument must hold exactly the server's values; the unreadable one is left out
    // of that check.
    SprawdzZgodnosc("Akcje", dzis, nieczytelny);
    // The instrument of the unreadable line keeps what it had.
    const auto n = Naglowek("Akcje");
    std::size_t s = 0;
    while (s < kLiczbaSlotow && n->wpisy[s].Nr != nieczytelny) ++s;
    ASSERT_LT(s, kLiczbaSlotow);
    // Its last day stays before today, since its new value could not be placed.
    EXPECT_LT(n->wpisy[s].OstatniDzien, dzis);
}

// The end-of-pass "URL 5" list, read by the tray's "#"-list rule, names every updated
// group after its heading line, for one group and for several.
TEST_F(Trasy, UpdatedGroupsListReadsWholeByTheTraysRule) {
    // One group, then three; the data folder is removed each round so every round starts without
    // stores.
    const std::vector<std::vector<std::string>> zestawy = {{"Akcje"}, {"Akcje", "Indeksy", "Waluty"}};
    for (const auto& grupy : zestawy) {
        SCOPED_TRACE(grupy.size());
        std::filesystem::remove_all(dane / "Data");
        {
            ds::OpcjeSerwera o;
            o.dzisiaj = dzis - 5;
            SerwerTestowy wczesniej(o);
            Wybierz(wczesniej, grupy);
            // The stores are built five days earlier, so the service pass on `dzis` updates every
            // selected group.
            Przebieg(wczesniej, Usluga(dzis - 5), dzis - 5);
        }
        SerwerTestowy serwer;
        host.adresy.clear();
        Przebieg(serwer, Usluga(dzis), dzis);
        // Exactly one kind-5 call per pass; its text after "5 " is parsed with the tray's list
        // rule.
        ASSERT_EQ(host.adresy.size(), 1u) << host.Wszystko();
        ASSERT_EQ(host.adresy[0].rfind("5 ", 0), 0u) << host.adresy[0];
        const auto wpisy = CzytajListeHasz(host.adresy[0].substr(2));
        // One heading entry plus one per updated group, each carrying today's date in square
        // brackets.
        ASSERT_EQ(wpisy.size(), grupy.size() + 1) << host.adresy[0];
        EXPECT_EQ(wpisy[0], "Zaktualizowano :;");
        for (std::size_t i = 1; i < wpisy.size(); ++i) {
            EXPECT_NE(wpisy[i].find(";[" + DzienNaTekst(dzis) + "]"), std::string::npos) << wpisy[i];
        }
    }
}

TEST_F(Trasy, IncrementalFetchThatStopsStillWritesTheDaysFetched) {
    {
        ds::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        SerwerTestowy wczesniej(o);
        Wybierz(wczesniej, "Akcje");
        ASSERT_EQ(Przebieg(wczesniej, Usluga(dzis - 5), dzis - 5)[0].koniec, "Pobrałem Wszystkie");
    }
    SerwerTestowy serwer;
    // The third day's reply comes back empty.
    int dni = 0;
    // The condition checks the prefix first, so `dni` counts only daily-file lines; on the second
    // one the server starts returning empty daily files, so the third request fails.
    host.poLinii = [&](const std::string& linia) {
        if (linia.rfind("Pobralem Plik PRF", 0) == 0 && ++dni == 2) serwer.Awaria("get_prf", "pusta");
    };
    const auto wyniki = Przebieg(serwer, Usluga(dzis), dzis);
    // Cleared so the callback, which refers to this test's server, is not called by any later
    // pass.
    host.poLinii = nullptr;
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_FALSE(wyniki[0].sukces) << host.Wszystko();
    EXPECT_TRUE(host.Zawiera("Pobrałem przyrostowo tylko do dnia : ")) << host.Wszystko();
    // Which days were fetched depends on the instruments' last days; the two fetched are
    // in the store, the rest is not.
    const int L = [&] {
        for (const auto& l : host.log) {
            const std::string p = "Pobieram róznicowo od ";
            if (l.rfind(p, 0) == 0) return TekstNaDzien(l.substr(p.size(), 10));
        }
        return 0;
    }();
    ASSERT_GT(L, 0) << host.Wszystko();
    // Days up to two past the start day must match the server.
    SprawdzZgodnosc("Akcje", L + 2);
    const auto n = Naglowek("Akcje");
    const std::string plik = Kont("Akcje");  // the days of 2026
    for (std::size_t s = 0; s < LiczbaUzytychSlotow(*n); ++s) {
        // For the third day after the start every used slot must still read zero in the
        // continuation.
        EXPECT_EQ(test::U32(plik, *OffsetWartosci(s, L + 3, kZakresKontynuacji)), 0u) << n->wpisy[s].Nr;
    }
}

// The store is built on `dzis`; ten days later fund 1021 has its first quotes and must join the
// store as a new slot.
TEST_F(Trasy, ServiceRouteMergesTheArchiveOfANewInstrument) {
    {
        SerwerTestowy wczesniej;
        Wybierz(wczesniej, "Fundusze");
        ASSERT_EQ(Przebieg(wczesniej, Usluga(dzis), dzis)[0].koniec, "Pobrałem Wszystkie") << host.Wszystko();
    }
    const auto przed = Naglowek("Fundusze");
    const std::size_t slotyPrzed = LiczbaUzytychSlotow(*przed);
    const std::size_t rozmiarPrzed = DataDb("Fundusze").size();

    // Ten days on, fund 1021 has its first quotes: it is on the download list.
    ds::OpcjeSerwera o;
    o.dzisiaj = dzis + 10;
    SerwerTestowy serwer(o);
    const auto wyniki = Przebieg(serwer, Usluga(dzis + 10), dzis + 10);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_EQ(wyniki[0].koniec, "Pobrałem Zip-y") << host.Wszystko();
    // 1021 is on the download list as an instrument the store lacks.
    EXPECT_TRUE(std::any_of(host.log.begin(), host.log.end(), [](const std::string& l) {
        return l.rfind("Nowa Inwestycja, Nr petli :", 0) == 0 && l.size() > 5 && l.substr(l.size() - 5) == " 1021";
    })) << host.Wszystko();
    // The new slot's number equals the count of slots used before, so it is placed right after
    // them.
    EXPECT_TRUE(host.Zawiera("#### New num: " + std::to_string(slotyPrzed)));
    // The group is processed once more after its archives, and only once.
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& l) { return l.rfind("<P>Pobierz Dane New: Fundusze", 0) == 0; }),
              2);
    // One new slot adds exactly one block to data.db.
    EXPECT_EQ(DataDb("Fundusze").size(), rozmiarPrzed + kRozmiarBloku);
    EXPECT_EQ(Naglowek("Fundusze")->wpisy[slotyPrzed].Nr, 1021);
    SprawdzZgodnosc("Fundusze", dzis + 10);
    const auto pobrane = Zapytaj("SELECT Plik FROM Pobrane ORDER BY Plik");
    // The download record holds two rows after both passes.
    ASSERT_EQ(pobrane.size(), 2u);
}

}  // namespace
}  // namespace tamrisk
