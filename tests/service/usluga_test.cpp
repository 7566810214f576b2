// The real AktSRV process against the sample data server: greeting, commands,
// passes seen by two clients, administrative changes, hostile clients, start-up with
// a damaged database, and stopping or killing it during a pass.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <thread>

#include "common/clock.h"
#include "common/day.h"
#include "common/locale_formats.h"
#include "platform/build_settings.h"
#include "proces_uslugi.h"
#include "service/kontrola_bazy.h"
#include "store/data_db.h"
#include "store/data_db_format.h"
#include "store/data_db_header.h"
#include "store/opening.h"
#include "engine/blokada_magazynu.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::KlientTestowy;
using test::ProcesUslugi;

constexpr std::int32_t kDomyslnyDoSkasowania = 40000005;

// Fixture: each test gets a fresh temporary root with its own registry, data directory and sample
// data server, and the service process starts only when the test calls Uruchom, so files and
// settings can be prepared first.
class Usluga : public ::testing::Test {
protected:
    test::TempDir katalog;
    // Members initialise in declaration order, so katalog must stay above root, and root above
    // dane and rejestr, which are both derived from it.
    fs::path root = katalog.path() / "root";
    fs::path dane = test::KatalogDanychPod(root);
    RejestrSystemu rejestr = test::RejestrPod(root);
    // Held by pointer so a test can reset it to stop the data server and later build a new one on
    // the same port.
    std::unique_ptr<test::SerwerTestowy> serwer;
    // Replaced on every Uruchom call, so a test that starts the service twice works on the newest
    // process.
    std::unique_ptr<ProcesUslugi> proces;

    void SetUp() override {
        // The Qt application object is needed before the QProcess runs in ObserwujWszystkie and
        // the encryption test.
        test::ZapewnijAplikacje();
        serwer = std::make_unique<test::SerwerTestowy>();
        // The service and the update tool both find the sample server through this registry value,
        // so it must be written before either runs.
        Pisz(kUstawienieSerwerDanych, serwer->host());
        Pisz("CONN_TEST", "0");
        // The Settings directory must exist before the settings database can be opened inside it.
        fs::create_directories(dane / "Settings");
        // Opening the settings database the way the setup program does leaves it with the tables
        // that later Sql calls insert into.
        auto b = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(dane), {});
        // ASSERT inside SetUp only returns from SetUp, but gtest still skips the test body after a
        // fatal failure here.
        ASSERT_TRUE(b) << b.error();
    }

    void Pisz(std::string_view nazwa, std::string_view wartosc) {
        // ASSERT in a void helper returns only from the helper; the calling test keeps running,
        // with the failure recorded.
        ASSERT_TRUE(rejestr.pisz(Korzen::Maszyna, kKluczProduktu, nazwa, wartosc));
    }
    std::string Czytaj(std::string_view nazwa) { return rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, nazwa); }

    // The investment list with every group watched, as the setup program leaves it.
    void ObserwujWszystkie() {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TAMRISK_ROOT", QString::fromStdString(root.string()));
        // Turning off leak detection keeps AddressSanitizer's exit-time report from changing the
        // tool's exit code, which is checked below.
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        p.setProcessEnvironment(env);
        // TAMRISK_ROOT makes the update tool work inside this test's root rather than the real
        // installation.
        p.start(TAMRISK_UPDATE_BINARY, {"--server", QString::fromStdString(serwer->host()), "--list", "--watch", "all"});
        // The tool gets up to 60 seconds to download the list and mark every group as watched.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    Baza Polaczenie() {
        // Each call opens its own connection and drops it when the caller's Baza goes out of
        // scope, so no connection stays open between the service's commands.
        auto b = OtworzUstawieniaSilnika(SciezkaBazyUstawien(dane), kDomyslneHasloBazy, false);
        // Throws rather than asserting because the function returns a value, and gtest's fatal
        // assertions only work in functions returning void.
        if (!b) throw std::runtime_error(b.error());
        return std::move(b).value();
    }
    std::string Wartosc(const std::string& sql) {
        auto b = Polaczenie();
        auto w = b.Wartosc(sql);
        // A failed query comes back as its error text in angle brackets, so EXPECT_EQ shows a
        // mismatch instead of the test aborting.
        return w ? *w : "<" + w.error() + ">";
    }
    void Sql(const std::string& sql, ParametrySQL p = {}) {
        auto b = Polaczenie();
        // The values in p are bound to the statement's ? placeholders in order.
        auto w = b.Wykonaj(sql, p);
        ASSERT_TRUE(w) << w.error();
    }

    void Uruchom() {
        proces = std::make_unique<ProcesUslugi>(root);
        std::string blad;
        // On failure Start fills blad, which becomes the assertion message.
        ASSERT_TRUE(proces->Start(blad)) << blad;
    }

    KlientTestowy Klient() {
        KlientTestowy k;
        // EXPECT rather than ASSERT because the helper returns the client; a failed connection
        // still yields a client, and later checks then fail.
        EXPECT_TRUE(k.Polacz(proces->port()));
        const auto p = k.Powitanie();
        // Nine lines: STARTED followed by the eight SET lines checked in the first test.
        EXPECT_EQ(p.size(), 9u);
        return k;
    }

    // The "Aviva" store: 40000005 (last day 43000), 7 (43010); Indeks rows for both.
    void UtworzAviva() {
        typDataDbHeader n;
        // Only Nr (first field) and the last day (third field, OstatniDzien) are read by these
        // tests: entry 0 is the default instrument ending at 43000, entry 1 is instrument 7 ending
        // at 43010.
        n.wpisy[0] = {kDomyslnyDoSkasowania, 42000, 43000, {}, 1000000, 990000, 42999, 0};
        n.wpisy[1] = {7, 42000, 43010, {}, 2000000, 1990000, 43009, 0};
        std::string bajty = NaglowekNaBajty(n);
        // The body after the header is zero bytes, padded to RozmiarPliku(2) so the file length
        // agrees with a two-entry store.
        bajty.resize(RozmiarPliku(2), '\0');
        test::writeFile(dane / "Data/Aviva/data.db", bajty);
        // Lp holds the number and PLK its text form; both rows belong to group Aviva, so KASUJ has
        // an index row to remove.
        Sql("INSERT INTO Indeks (Lp, PLK, GRP) VALUES (?, ?, 'Aviva')", {kDomyslnyDoSkasowania, "40000005"});
        Sql("INSERT INTO Indeks (Lp, PLK, GRP) VALUES (?, ?, 'Aviva')", {7, "7"});
    }
    // One ordered pass: the lines up to its "POBRALEM".
    std::vector<std::string> Przebieg(KlientTestowy& k) {
        EXPECT_TRUE(k.Wyslij("POBIERZ\r\n"));
        // Waits up to 120 seconds; on timeout the service log is printed and an empty list
        // returned, so callers' checks fail rather than crash.
        auto linie = k.Do("@SERVER:POBRALEM", 120s);
        EXPECT_TRUE(linie) << proces->Log();
        return linie.value_or(std::vector<std::string>{});
    }
    // The lines of `linie` that begin with `poczatek`.
    static std::vector<std::string> Zaczynajace(const std::vector<std::string>& linie, std::string_view poczatek) {
        std::vector<std::string> w;
        for (const auto& l : linie) {
            // rfind with start position 0 only matches at the beginning, which makes this a
            // starts-with test.
            if (l.rfind(poczatek, 0) == 0) w.push_back(l);
        }
        return w;
    }
    static std::vector<std::string> Dymki(const std::vector<std::string>& linie) {
        // Notifications for the tray program arrive as URL 4 lines whose text ends in '#'; one
        // line can carry several messages joined by '#', as the recovery test shows.
        return Zaczynajace(linie, "@SERVER:URL 4 ");
    }

    typDataDbHeader Aviva() {
        auto n = CzytajNaglowekPliku(dane / "Data/Aviva/data.db");
        EXPECT_TRUE(n) << n.error();
        // On a read failure the error is reported and a default header is returned, so the
        // caller's field checks fail too.
        return n ? *n : typDataDbHeader{};
    }
};

TEST_F(Usluga, GreetingComesBeforeTheEightSettings) {
    Pisz("Proxy", "0");
    Pisz("PA", "proxy.local");
    Pisz("PP", "3128");
    Pisz("LastUpdate_Data", "46005");
    Uruchom();
    KlientTestowy k;
    ASSERT_TRUE(k.Polacz(proces->port()));
    const auto p = k.Powitanie();
    // SET 0 carries LastUpdate_Data and SET 1, empty here, LastUpdate_Time; the proxy address and
    // port written above appear in none of the eight lines.
    const std::vector<std::string> oczekiwane = {
        "@SERVER:STARTED", "@SERVER:SET 0 46005", "@SERVER:SET 1 ", "@SERVER:SET 2 1", "@SERVER:SET 3 0",
        "@SERVER:SET 4 0", "@SERVER:SET 5 0",     "@SERVER:SET 6 0", "@SERVER:SET 7 0"};
    EXPECT_EQ(p, oczekiwane);
}

TEST_F(Usluga, LowerCasePassIsSeenByBothClientsAndTheEngineArmsTheSchedule) {
    ObserwujWszystkie();
    Uruchom();
    auto a = Klient();
    auto b = Klient();
    // A lower-case command is accepted, and the pass it orders is announced to both clients, not
    // only to the one that sent it.
    ASSERT_TRUE(a.Wyslij("pobierz\r\n"));
    for (auto* k : {&a, &b}) {
        const auto linie = k->Do("@SERVER:POBRALEM", 120s);
        ASSERT_TRUE(linie);
        const auto pobieram = std::find(linie->begin(), linie->end(), "@SERVER:POBIERAM");
        EXPECT_NE(pobieram, linie->end());
    }
    // The engine's next-pass delay re-armed the schedule at the end of the pass.
    const auto start = proces->CzekajNaLog("Przebieg: start", 1s);
    ASSERT_TRUE(start);
    // 3600000 ms is one hour, the delay the engine gave for the next pass once this one finished.
    EXPECT_TRUE(proces->CzekajNaLog("Polaczenie: 3600000 ms", 10s, *start)) << proces->Log();
    // Every group the sample server offers must have a data.db after a pass that watched all of
    // them.
    for (const auto& grupa : test::SerwerTestowy::Dane().grupy) {
        EXPECT_TRUE(fs::exists(dane / "Data" / grupa.nazwa / "data.db")) << grupa.nazwa;
    }
}

TEST_F(Usluga, APassWritesItsEndIntoTheLastUpdateSettings) {
    ObserwujWszystkie();
    // As the setup program's list download left them, long ago.
    Pisz("LastUpdate_Data", "2019-11-04");
    Pisz("LastUpdate_Time", "08:00:00");
    Uruchom();
    KlientTestowy k;
    ASSERT_TRUE(k.Polacz(proces->port()));
    const auto powitanie = k.Powitanie();
    ASSERT_EQ(powitanie.size(), 9u);
    EXPECT_EQ(powitanie[1], "@SERVER:SET 0 2019-11-04");
    EXPECT_EQ(powitanie[2], "@SERVER:SET 1 08:00:00");

    const auto formaty = FormatyLokalne::zProcesu();
    // Today's date, formatted the same way the service writes LastUpdate_Data.
    auto dzis = [] {
        const CzasLokalny t = TerazLokalnie();
        return DzienNaTekst(DzienZDaty(t.rok, t.miesiac, t.dzien));
    };
    // Date and time are taken before and after the pass so the check also holds when the pass
    // crosses a second or a day boundary.
    const std::string dzienPrzed = dzis();
    const std::string czasPrzed = FormatujCzasDlugi(TerazLokalnie(), formaty);
    const auto linie = Przebieg(k);
    const std::string czasPo = FormatujCzasDlugi(TerazLokalnie(), formaty);
    const std::string dzienPo = dzis();

    // The settings re-sent at the end of the pass carry its end, before "POBRALEM".
    const auto set0 = Zaczynajace(linie, "@SERVER:SET 0 ");
    const auto set1 = Zaczynajace(linie, "@SERVER:SET 1 ");
    ASSERT_FALSE(set0.empty());
    ASSERT_FALSE(set1.empty());
    // 14 is the length of "@SERVER:SET 0 ", so only the value remains.
    const std::string dzien = set0.back().substr(14);
    const std::string czas = set1.back().substr(14);
    EXPECT_TRUE(dzien == dzienPrzed || dzien == dzienPo) << dzien;
    // The same length means the same fixed-width format, which the string ordering below needs to
    // compare times.
    ASSERT_EQ(czas.size(), czasPrzed.size()) << czas;
    EXPECT_TRUE(czasPrzed <= czas && czas <= czasPo) << czasPrzed << " <= " << czas << " <= " << czasPo;
    // The pass also stored its end in the registry, so a restarted service would greet with it.
    EXPECT_EQ(Czytaj("LastUpdate_Data"), dzien);
    EXPECT_EQ(Czytaj("LastUpdate_Time"), czas);
    // A client that connects later is greeted with the same.
    KlientTestowy pozniej;
    ASSERT_TRUE(pozniej.Polacz(proces->port()));
    const auto p = pozniej.Powitanie();
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[1], "@SERVER:SET 0 " + dzien);
    EXPECT_EQ(p[2], "@SERVER:SET 1 " + czas);
}

TEST_F(Usluga, AFailedGroupIsToldOnceAndItsRecoveryOnce) {
    ObserwujWszystkie();
    Uruchom();
    auto k = Klient();
    // A first pass with nothing failing shows no notification.
    EXPECT_EQ(Dymki(Przebieg(k)), std::vector<std::string>{});
    // The first watched group (by name) gets no index, pass after pass.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The failure is set again before each pass; the failing index belongs to the group
        // checked first, which the notification names.
        serwer->Awaria("LstIdx_portfele", "http-500");
        const auto dymki = Dymki(Przebieg(k));
        // Only the first failing pass tells the client; the second failure in a row stays silent.
        EXPECT_EQ(dymki, i == 0 ? std::vector<std::string>{"@SERVER:URL 4 Nie udalo sie pobrac: Akcje#"}
                                : std::vector<std::string>{});
    }
    // The first good pass after the failures reports recovery once, and the pass after that says
    // nothing.
    EXPECT_EQ(Dymki(Przebieg(k)), std::vector<std::string>{"@SERVER:URL 4 Dane sa aktualne#"});
    EXPECT_EQ(Dymki(Przebieg(k)), std::vector<std::string>{});
}

TEST_F(Usluga, AStoppedServerIsToldOnceAndItsReturnOnce) {
    ObserwujWszystkie();
    Uruchom();
    auto k = Klient();
    const auto dobry = Przebieg(k);
    EXPECT_EQ(Dymki(dobry), std::vector<std::string>{});
    const auto ostatnia = Zaczynajace(dobry, "@SERVER:SET 1 ");
    ASSERT_FALSE(ostatnia.empty());

    // The port is kept so the new server can take the same address that the registry still names.
    const int port = serwer->port();
    // Destroying the server stops it, so the following passes cannot reach it.
    serwer.reset();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto linie = Przebieg(k);
        EXPECT_EQ(Dymki(linie), i == 0 ? std::vector<std::string>{"@SERVER:URL 4 Brak polaczenia z serwerem danych#"}
                                       : std::vector<std::string>{});
        // Nothing arrived, so the last update stays the last good pass's.
        const auto set1 = Zaczynajace(linie, "@SERVER:SET 1 ");
        ASSERT_FALSE(set1.empty());
        // With no data received, the time re-sent at the end of each failed pass is still the one
        // from the last good pass.
        EXPECT_EQ(set1.back(), ostatnia.back());
    }

    // Once the server is back, one notification carries both the restored connection and the
    // up-to-date state, joined by '#'.
    serwer = std::make_unique<test::SerwerTestowy>(dataserver::OpcjeSerwera{}, port);
    EXPECT_EQ(Dymki(Przebieg(k)),
              std::vector<std::string>{"@SERVER:URL 4 Polaczenie z serwerem danych przywrocone#Dane sa aktualne#"});
}

TEST_F(Usluga, APassOrderedDuringAPassFollowsItInsteadOfRunningBesideIt) {
    ObserwujWszystkie();
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
    ASSERT_TRUE(k.Do("@SERVER:POBIERAM"));
    // Sent while the first pass is running, after POBIERAM was seen.
    ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
    ASSERT_TRUE(k.Do("@SERVER:POBRALEM", 120s));
    // The second POBIERAM arrives only after the first POBRALEM, so the second order waited its
    // turn.
    ASSERT_TRUE(k.Do("@SERVER:POBIERAM"));
    ASSERT_TRUE(k.Do("@SERVER:POBRALEM", 120s));
    // Two passes, one after the other.
    const auto pierwszy = proces->CzekajNaLog("Przebieg: start", 10s);
    ASSERT_TRUE(pierwszy);
    const auto koniec = proces->CzekajNaLog("Przebieg: koniec", 10s, *pierwszy);
    ASSERT_TRUE(koniec) << proces->Log();
    // The log between the first start and its end holds no other start, so the two passes did not
    // overlap.
    EXPECT_EQ(proces->Log().substr(*pierwszy, *koniec - *pierwszy).find("Przebieg: start"), std::string::npos);
    // A second start appears after the first end, so the order sent mid-pass was kept, not
    // dropped.
    EXPECT_TRUE(proces->CzekajNaLog("Przebieg: start", 10s, *koniec)) << proces->Log();
}

TEST_F(Usluga, UnknownWordGetsOneLineAndTheConnectionStaysOpen) {
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("ZROBCOS teraz\r\n"));
    // An unknown word gets a single 400 line and the connection stays usable.
    EXPECT_EQ(k.Odpowiedz(), "400 Unknown Command");
    // Four commands in one write are handled one line at a time.
    ASSERT_TRUE(k.Wyslij("help\r\nGET\r\nDEBUG\r\nLookup slowo\r\n"));
    EXPECT_EQ(k.Odpowiedz(), "100 Help follows");
    EXPECT_EQ(k.Odpowiedz(), "201 Data follows");  // GET and DEBUG answer nothing
    EXPECT_EQ(k.Odpowiedz(), "slowo: ");
    EXPECT_EQ(k.Odpowiedz(), "Koniec");
    // Any further line shows the connection still answers after these commands.
    EXPECT_TRUE(k.Odpowiedz());
}

TEST_F(Usluga, FullCheckResetsTheMarks) {
    // Group and index rows with recent marks, which the full check must reset.
    Sql("INSERT INTO LstGrp (Name, WL, ChngDT, DateZP) VALUES ('Fundusze', '0', '2019-01-01', '2019-01-02')");
    Sql("INSERT INTO Indeks (Lp, PLK, GRP, R7, R8, R10) VALUES (1001, '1001', 'Fundusze', '5', '6', '2019-12-01')");
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("POBIERZMAX\r\n"));
    // POBIERZMAX orders the full check; it gets 60 seconds to finish.
    ASSERT_TRUE(k.Do("@SERVER:POBRALEM", 60s));
    // Both group marks reset to 2000-01-01, and the index row's R10 to 2011-10-10 with R7 and R8
    // set to 0.
    EXPECT_EQ(Wartosc("SELECT ChngDT || '|' || DateZP FROM LstGrp"), "2000-01-01|2000-01-01");
    EXPECT_EQ(Wartosc("SELECT R10 || '|' || R7 || '|' || R8 FROM Indeks"), "2011-10-10|0|0");
}

TEST_F(Usluga, RollBackWithoutANumberGoesBackOneDay) {
    UtworzAviva();
    Uruchom();
    auto k = Klient();
    // A non-numeric argument counts as none, so each entry goes back one day: 43000 to 42999 and
    // 43010 to 43009.
    ASSERT_TRUE(k.Wyslij("COFNIJ abc\r\n"));
    ASSERT_TRUE(k.Plot());
    const auto n = Aviva();
    EXPECT_EQ(n.wpisy[0].OstatniDzien, 42999);
    EXPECT_EQ(n.wpisy[1].OstatniDzien, 43009);
    // The index figures follow the store, and the forced re-check is in place.
    EXPECT_EQ(Wartosc("SELECT R10 FROM Indeks WHERE Lp=7"), "2011-10-10");
    EXPECT_TRUE(proces->CzekajNaLog("Polaczenie: 500 ms", 5s)) << proces->Log();
}

// A store with its continuation: 7's last day is 2020-01-20 in both files; COFNIJ 40
// takes both back to 2019-12-11, and KASUJ marks the instrument in both.
TEST_F(Usluga, RollBackAndDeleteActOnBothFilesOfThePair) {
    UtworzAviva();
    // Entry 0 carries only its number, so its last day stays 0, as for an instrument with no
    // values in this file.
    typDataDbHeader kont;
    kont.wpisy[0].Nr = kDomyslnyDoSkasowania;  // no value after 2019
    // Instrument 7 ends at day 43850 in the continuation file.
    kont.wpisy[1] = {7, 43832, 43850, {}, 2000000, 1990000, 43849, 0};
    std::string bajty = NaglowekNaBajty(kont);
    bajty.resize(RozmiarPliku(2), '\0');
    test::writeFile(dane / "Data/Aviva/data2020.db", bajty);
    {
        typDataDbHeader n = Aviva();
        // The main file is given the same last day for instrument 7, so both files of the pair
        // start level.
        n.wpisy[1].OstatniDzien = 43850;
        std::string d = test::readFile(dane / "Data/Aviva/data.db");
        // Only the header bytes are replaced, so the zeroed body and the file length stay as
        // written.
        d.replace(0, kRozmiarNaglowka, NaglowekNaBajty(n));
        test::writeFile(dane / "Data/Aviva/data.db", d);
    }
    Uruchom();
    auto k = Klient();
    // 43850 minus 40 is 43810 in both files; in the main file entry 0 goes from 43000 to 42960.
    ASSERT_TRUE(k.Wyslij("COFNIJ 40\r\n"));
    ASSERT_TRUE(k.Plot());
    auto kontPo = CzytajNaglowekPliku(dane / "Data/Aviva/data2020.db");
    ASSERT_TRUE(kontPo) << kontPo.error();
    EXPECT_EQ(Aviva().wpisy[1].OstatniDzien, 43810);
    EXPECT_EQ(kontPo->wpisy[1].OstatniDzien, 43810);  // 2019-12-11
    // A last day of 0 is not moved back below zero.
    EXPECT_EQ(kontPo->wpisy[0].OstatniDzien, 0) << "an entry without values stays at 0";
    EXPECT_EQ(Aviva().wpisy[0].OstatniDzien, 42960);

    ASSERT_TRUE(k.Wyslij("KASUJ 7\r\n"));
    ASSERT_TRUE(k.Plot());
    kontPo = CzytajNaglowekPliku(dane / "Data/Aviva/data2020.db");
    ASSERT_TRUE(kontPo) << kontPo.error();
    // Nr 1 is what KASUJ leaves in a deleted entry, in both files of the pair, as in the test
    // below.
    EXPECT_EQ(Aviva().wpisy[1].Nr, 1);
    EXPECT_EQ(kontPo->wpisy[1].Nr, 1);
    // Only instrument 7 is marked; the default instrument's entry in the continuation keeps its
    // number.
    EXPECT_EQ(kontPo->wpisy[0].Nr, kDomyslnyDoSkasowania);
}

TEST_F(Usluga, DeleteWithoutANumberRemovesTheDefaultInstrument) {
    UtworzAviva();
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("KASUJ\r\n"));
    ASSERT_TRUE(k.Plot());
    const auto n = Aviva();
    // Only entry 0, the default instrument, is marked; instrument 7 keeps its number.
    EXPECT_EQ(n.wpisy[0].Nr, 1);
    EXPECT_EQ(n.wpisy[1].Nr, 7);
    // The default instrument's Indeks row is removed too, leaving only 7.
    EXPECT_EQ(Wartosc("SELECT group_concat(Lp) FROM Indeks"), "7");
}

// Another program writing the Aviva store (tamrisk-update, the setup program) holds its
// lock: the command waits briefly, then is dropped with a log line and changes nothing.
TEST_F(Usluga, RollBackWhileAnotherProgramWritesTheStoreChangesNothing) {
    UtworzAviva();
    Uruchom();
    auto k = Klient();
    {
        // The lock is held until the end of this block, as another program writing the store would
        // hold it.
        auto blokada = ZajmijMagazyn(dane / "Data/Aviva");
        ASSERT_TRUE(blokada) << blokada.error();
        ASSERT_TRUE(k.Wyslij("COFNIJ 5\r\n"));
        ASSERT_TRUE(k.Plot());
        EXPECT_TRUE(proces->CzekajNaLog("COFNIJ pominięte: Magazyn ", 5s)) << proces->Log();
        // Still 43000: nothing was rolled back while the lock was held.
        EXPECT_EQ(Aviva().wpisy[0].OstatniDzien, 43000);
    }
    ASSERT_TRUE(k.Wyslij("COFNIJ 5\r\n"));
    ASSERT_TRUE(k.Plot());
    // 43000 minus 5 is 42995; had the dropped command been kept and run later, this would read
    // 42990.
    EXPECT_EQ(Aviva().wpisy[0].OstatniDzien, 42995);
}

// A tool asked to change settings.db's encryption while the service keeps its
// connection open refuses, so the service's later writes still land in the file.
TEST_F(Usluga, EncryptionChangeWhileTheServiceRunsIsRefusedAndLaterWritesPersist) {
    // Both groups start unwatched, so any effect of the refused tool's --watch Akcje would show
    // below.
    Sql("INSERT INTO LstGrp (Name, WL) VALUES ('Fundusze', '0'), ('Akcje', '0')");
    Uruchom();
    auto k = Klient();
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMRISK_ROOT", QString::fromStdString(root.string()));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    p.setProcessEnvironment(env);
    p.start(TAMRISK_UPDATE_BINARY, {"--encrypt", "1", "--watch", "Akcje"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Exit code 2, together with the message naming the running service, is the refusal.
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_NE(p.readAllStandardError().toStdString().find("usługa AktSRV działa"), std::string::npos);
    // A file still starting with the SQLite header text was not encrypted by the refused tool.
    EXPECT_EQ(test::readFile(SciezkaBazyUstawien(dane)).substr(0, 15), "SQLite format 3") << "still plain";

    ASSERT_TRUE(k.Wyslij("AKT ON Fundusze\r\n"));
    ASSERT_TRUE(k.Plot());
    // The service's own write landed (Fundusze=1), and Akcje stays 0, so the refused tool changed
    // nothing.
    EXPECT_EQ(Wartosc("SELECT group_concat(x) FROM (SELECT Name || '=' || WL AS x FROM LstGrp ORDER BY Name)"), "Akcje=0,Fundusze=1");
}

TEST_F(Usluga, RegwChangesOnlyTheTrayProgramsSettings) {
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("REGW Auto 0\r\n"));
    // The service re-sends its settings after REGW; SET 7 is the last of the eight, so reading up
    // to it covers them all.
    const auto linie = k.Do("@SERVER:SET 7 0");
    ASSERT_TRUE(linie);
    // Auto appears as SET 2, now 0 instead of the 1 of the greeting.
    EXPECT_NE(std::find(linie->begin(), linie->end(), "@SERVER:SET 2 0"), linie->end());
    EXPECT_EQ(Czytaj("Auto"), "0");
}

TEST_F(Usluga, HostileClientsExecuteNothingAndOthersAreStillServed) {
    UtworzAviva();
    Sql("INSERT INTO LstGrp (Name, WL) VALUES ('Fundusze', '0'), ('Waluty', '0')");
    Uruchom();
    // Kept so each case can check that the data server setting is unchanged afterwards.
    const std::string serwerDanych = Czytaj(kUstawienieSerwerDanych);

    struct Przypadek {
        const char* nazwa;
        std::function<void(KlientTestowy&)> atak;
    };
    // Each case runs on its own fresh, greeted connection; the checks after it read only state
    // that none of the cases may change.
    const std::vector<Przypadek> tabela = {
        {"a 1 MB line",
         [](KlientTestowy& k) {
             k.Wyslij(std::string(1 << 20, 'A'));
             // An overlong line closes the connection.
             EXPECT_TRUE(k.Zamkniety());
         }},
        {"HTTP POST carrying KASUJ",
         [](KlientTestowy& k) {
             // An HTTP request with KASUJ in its body is refused by closing, and the KASUJ in the
             // body is not run.
             k.Wyslij("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 7\r\n\r\n"
                      "KASUJ\r\n");
             EXPECT_TRUE(k.Zamkniety());
         }},
        {"a header line first",
         [](KlientTestowy& k) {
             // A header line before a command is enough to close the connection.
             k.Wyslij("Host: 127.0.0.1\r\nKASUJ\r\n");
             EXPECT_TRUE(k.Zamkniety());
         }},
        {"NUL bytes",
         [](KlientTestowy& k) {
             static const char kNul[] = "KASUJ\0\r\n\0\0\0\r\nAKT\0ON Fundusze\r\n";
             // sizeof minus one drops the literal's own terminating NUL but keeps the NULs inside
             // it.
             ASSERT_TRUE(k.Wyslij(std::string(kNul, sizeof kNul - 1)));
             // Each of the three lines holding a NUL is refused whole, rather than run up to the
             // NUL.
             EXPECT_EQ(k.Odpowiedz(), "400 Unknown Command");
             EXPECT_EQ(k.Odpowiedz(), "400 Unknown Command");
             EXPECT_EQ(k.Odpowiedz(), "400 Unknown Command");
         }},
        {"a command split at every byte",
         [](KlientTestowy& k) {
             // One byte per write; the service rebuilds the line before acting on it.
             for (char c : std::string("Lookup podzial\r\n")) ASSERT_TRUE(k.Wyslij(std::string(1, c)));
             EXPECT_EQ(k.Odpowiedz(), "201 Data follows");
             EXPECT_EQ(k.Odpowiedz(), "podzial: ");
         }},
        {"many idle connections",
         [this](KlientTestowy&) {
             std::vector<std::unique_ptr<KlientTestowy>> bezczynne;
             // All 60 connections stay open until the lambda ends, so the well-behaved client
             // below is served alongside them.
             for (int i = 0; i < 60; ++i) {
                 bezczynne.push_back(std::make_unique<KlientTestowy>());
                 bezczynne.back()->Polacz(proces->port());
             }
             auto dobry = Klient();
             EXPECT_TRUE(dobry.Plot());
         }},
        {"REGW of a name the tray program never sends",
         [](KlientTestowy& k) {
             // DataServer, DbPassPhrase and Katalog are outside the names REGW accepts; each gets
             // a 500 line, and the checks after the case confirm the registry did not change.
             ASSERT_TRUE(k.Wyslij("REGW DataServer 10.0.0.1:80\r\nREGW DbPassPhrase x\r\nREGW Katalog /tmp/x/y/z\r\n"));
             for (int i = 0; i < 3; ++i) {
                 const auto l = k.Odpowiedz();
                 ASSERT_TRUE(l);
                 EXPECT_EQ(l->rfind("500 ", 0), 0u) << *l;
             }
             EXPECT_TRUE(k.Plot());  // still open
         }},
        {"AKT with a quote in the group name",
         [](KlientTestowy& k) {
             // Quotes and SQL fragments in group names must neither set a group's flag nor remove
             // rows, which the LstGrp check after the case confirms.
             ASSERT_TRUE(k.Wyslij("AKT ON x\"OR\"1\"=\"1\r\nAKT ON Fundusze\"--\r\nAKT ON ');DELETE/**/FROM/**/LstGrp;--\r\n"));
             EXPECT_TRUE(k.Plot());
         }},
    };
    for (const auto& p : tabela) {
        SCOPED_TRACE(p.nazwa);
        {
            // The attack client is destroyed, and so disconnected, at the end of this block,
            // before the checks run.
            KlientTestowy k;
            ASSERT_TRUE(k.Polacz(proces->port()));
            ASSERT_EQ(k.Powitanie().size(), 9u);
            p.atak(k);
        }
        // Nothing unintended ran...
        EXPECT_EQ(Czytaj(kUstawienieSerwerDanych), serwerDanych);
        EXPECT_EQ(Czytaj("DbPassPhrase"), "");
        EXPECT_EQ(Czytaj("Katalog"), "");
        // The default instrument was not deleted by any KASUJ hidden in the attacks.
        EXPECT_EQ(Aviva().wpisy[0].Nr, kDomyslnyDoSkasowania);
        EXPECT_EQ(Wartosc("SELECT group_concat(Name || '=' || WL) FROM (SELECT * FROM LstGrp ORDER BY Name)"),
                  "Fundusze=0,Waluty=0");
        // ... and a well-behaved client is served.
        auto dobry = Klient();
        EXPECT_TRUE(dobry.Plot());
    }
}

TEST_F(Usluga, StartUpRestoresADamagedDatabaseFromItsCopy) {
    // A marker table that exists only in the copy made next.
    Sql("CREATE TABLE Znacznik (a)");
    Sql("INSERT INTO Znacznik VALUES ('kopia')");
    fs::create_directories(dane / "Backup");
    fs::copy_file(SciezkaBazyUstawien(dane), dane / "Backup/settings.db");
    // Damage: garbage over every page but the first.
    std::string bajty = test::readFile(SciezkaBazyUstawien(dane));
    // Every byte from offset 4096 on is overwritten while the first 4096 bytes are left as they
    // were.
    for (std::size_t i = 4096; i < bajty.size(); ++i) bajty[i] = static_cast<char>(i * 13);
    test::writeFile(SciezkaBazyUstawien(dane), bajty);
    Uruchom();
    auto k = Klient();
    // The marker is readable again, so the service replaced the damaged file with its copy.
    EXPECT_EQ(Wartosc("SELECT a FROM Znacznik"), "kopia");
    int odlozone = 0;
    for (const auto& e : fs::directory_iterator(dane / "Backup")) {
        // The damaged file is set aside once, under a name starting with Err_, with its bytes
        // unchanged.
        if (e.path().filename().string().rfind("Err_", 0) == 0) {
            ++odlozone;
            EXPECT_EQ(test::readFile(e.path()), bajty);
        }
    }
    EXPECT_EQ(odlozone, 1);
}

TEST_F(Usluga, StartUpWithAnUnreadableFileAndNoCopyRunsOnANewDatabase) {
    // 30000 bytes that are not a database, with no copy in Backup.
    const std::string smieci(30000, '\x7f');
    test::writeFile(SciezkaBazyUstawien(dane), smieci);
    Uruchom();
    auto k = Klient();
    // The service started on a new, empty database.
    EXPECT_EQ(Wartosc("SELECT count(*) FROM LstGrp"), "0");
    bool zachowany = false;
    // The Backup directory is not made by this test, so it existing shows the service created it
    // while keeping the unreadable file there unchanged.
    for (const auto& e : fs::directory_iterator(dane / "Backup")) zachowany |= test::readFile(e.path()) == smieci;
    EXPECT_TRUE(zachowany);
}

// What must hold after a pass ended in any way: settings.db passes its check and
// every data.db reads with a consistent size.
void SprawdzPliki(const fs::path& dane) {
    {
        auto b = OtworzUstawieniaSilnika(SciezkaBazyUstawien(dane), kDomyslneHasloBazy, false);
        ASSERT_TRUE(b) << b.error();
        std::string odp;
        EXPECT_EQ(SprawdzIntegralnosc(*b, &odp), WynikSprawdzenia::Ok) << odp;
    }
    for (const auto& e : fs::directory_iterator(dane / "Data")) {
        const fs::path p = e.path() / "data.db";
        // Groups the pass never reached have no data.db and are skipped.
        if (!fs::exists(p)) continue;
        auto n = CzytajNaglowekPliku(p);
        ASSERT_TRUE(n) << p << ": " << n.error();
        // The file's size must match what its header describes.
        EXPECT_TRUE(SprawdzRozmiarDataDb(*n, fs::file_size(p))) << p;
    }
}

TEST_F(Usluga, KilledDuringAPassAndStartedAgainLeavesEveryFileReadable) {
    ObserwujWszystkie();
    Uruchom();
    {
        auto k = Klient();
        ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
        ASSERT_TRUE(k.Do("@SERVER:POBIERAM"));
        // Let the pass reach the archives of the first group.
        const auto start = std::chrono::steady_clock::now();
        // Polls every 5 ms for up to 30 seconds; the kill follows either way, even if the file
        // never appeared.
        while (!fs::exists(dane / "Data" / "Akcje" / "data.db") && std::chrono::steady_clock::now() - start < 30s) {
            std::this_thread::sleep_for(5ms);
        }
        proces->Sygnal(SIGKILL);
        ASSERT_TRUE(proces->Czekaj(10s));
    }
    // After the kill the files must still be readable, before a new service touches them.
    SprawdzPliki(dane);
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
    // The restarted service must complete a whole pass over the files the killed one left.
    ASSERT_TRUE(k.Do("@SERVER:POBRALEM", 120s));
    SprawdzPliki(dane);
}

TEST_F(Usluga, TermDuringAPassEndsTheService) {
    ObserwujWszystkie();
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
    ASSERT_TRUE(k.Do("@SERVER:POBIERAM"));
    proces->Sygnal(SIGTERM);
    // SIGTERM mid-pass ends the service within 10 seconds, with exit code 0.
    ASSERT_TRUE(proces->Czekaj(10s)) << proces->Log();
    EXPECT_EQ(proces->KodWyjscia(), 0) << proces->Log();
    SprawdzPliki(dane);
}

// An impatient stop: a second SIGTERM while the first one waits for the pass.
TEST_F(Usluga, TwoTermsInARowEndTheServiceCleanly) {
    ObserwujWszystkie();
    Uruchom();
    auto k = Klient();
    ASSERT_TRUE(k.Wyslij("POBIERZ\r\n"));
    ASSERT_TRUE(k.Do("@SERVER:POBIERAM"));
    proces->Sygnal(SIGTERM);
    // The second signal is sent only once the first has started the stop, logged by this line.
    ASSERT_TRUE(proces->CzekajNaLog("zatrzymuję usługę", 5s)) << proces->Log();
    proces->Sygnal(SIGTERM);
    ASSERT_TRUE(proces->Czekaj(10s)) << proces->Log();
    // A normal exit, not death by the second signal.
    EXPECT_TRUE(proces->ZakonczonyNormalnie()) << proces->Log();
    EXPECT_EQ(proces->KodWyjscia(), 0) << proces->Log();
    // The first and last positions of the line match, so the stop was logged only once.
    EXPECT_EQ(proces->Log().find("zatrzymuję usługę"), proces->Log().rfind("zatrzymuję usługę")) << "stopped once";
    SprawdzPliki(dane);
}

}  // namespace
}  // namespace tamrisk
