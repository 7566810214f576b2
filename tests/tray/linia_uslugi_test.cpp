// The service's report lines as the tray program reads them: KEY/REST, the SET and
// URL word rule, the "#"-lists, the balloon's address, SET 0 days.

#include <gtest/gtest.h>

#include "common/day.h"
#include "tray/model/linia_uslugi.h"
#include "tray/model/polecenia.h"

namespace tamrisk::tray {
namespace {

// One row of the parse table: the raw line, the kind it must give, and the type and value, which
// are compared only for Set and Url rows, so the zeros and empty strings in other rows are never
// checked.
struct PrzypadekLinii {
    const char* nazwa;
    std::string linia;
    RodzajLinii rodzaj;
    int typ;
    std::string wartosc;
};

TEST(LiniaUslugi, KeyRestAndWordRules) {
    using R = RodzajLinii;
    const PrzypadekLinii przypadki[] = {
        {"started", "@SERVER:STARTED", R::Started, 0, ""},
        {"lower-case key acted on", "@server:STARTED", R::Started, 0, ""},
        {"blanks around key and rest", "@ SeRvEr :  POBIERAM  ", R::Pobieram, 0, ""},
        {"lower-case rest only logged", "@SERVER:started", R::TylkoLog, 0, ""},
        {"pobralem", "@SERVER:POBRALEM", R::Pobralem, 0, ""},
        {"other key only logged", "@CLIENT:STARTED", R::TylkoLog, 0, ""},
        {"no @ only logged", "SERVER:STARTED", R::TylkoLog, 0, ""},
        {"no colon only logged", "@SERVER STARTED", R::TylkoLog, 0, ""},
        {"KILL only logged", "@SERVER:KILL", R::TylkoLog, 0, ""},
        {"reply lines only logged", "400 Unknown Command", R::TylkoLog, 0, ""},
        {"empty line", "", R::TylkoLog, 0, ""},
        {"set with value", "@SERVER:SET 5 3128", R::Set, 5, "3128"},
        {"set 1 keeps one word", "@SERVER:SET 1 12:00:01 i dalej", R::Set, 1, "12:00:01"},
        {"set without value", "@SERVER:SET 4", R::Set, 4, ""},
        {"set empty value after blank", "@SERVER:SET 4 ", R::Set, 4, ""},
        {"set non-numeric type", "@SERVER:SET x 1", R::Set, -1, "1"},
        {"set by first three characters", "@SERVER:SETTING 2 1", R::Set, 2, "1"},
        {"set two blanks: empty type", "@SERVER:SET  2 1", R::Set, -1, "2"},
        {"url keeps blanks", "@SERVER:URL 4 http://a.pl/x#linia jeden#linia dwa#", R::Url, 4,
         "http://a.pl/x#linia jeden#linia dwa#"},
        {"url non-numeric type is 1", "@SERVER:URL x http://a.pl", R::Url, 1, "http://a.pl"},
        {"url two blanks: type 1, rest kept", "@SERVER:URL  2 http://a.pl", R::Url, 1, "2 http://a.pl"},
        {"url without payload", "@SERVER:URL 3", R::Url, 3, ""},
        {"colon in the rest", "@SERVER:SET 1 12:30:00", R::Set, 1, "12:30:00"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        const LiniaUslugi l = RozbierzLinie(p.linia);
        EXPECT_EQ(l.rodzaj, p.rodzaj);
        // Only Set and Url carry a type and a value.
        if (p.rodzaj == R::Set || p.rodzaj == R::Url) {
            EXPECT_EQ(l.typ, p.typ);
            EXPECT_EQ(l.wartosc, p.wartosc);
        }
    }
}

// Each entry must end with '#'. The list stops at the first empty entry, so "a#b##c#d#" gives
// {"a","b"} and a leading '#' gives nothing. Text after the last '#' is dropped, and blanks inside
// an entry are kept.
TEST(LiniaUslugi, HashListEndsAtFirstEmptyEntry) {
    struct {
        const char* nazwa;
        std::string tekst;
        std::vector<std::string> lista;
    } const przypadki[] = {
        {"two entries", "a;1#b;2#", {"a;1", "b;2"}},
        {"text after the last # ignored", "a#b#reszta", {"a", "b"}},
        {"## ends the list", "a#b##c#d#", {"a", "b"}},
        {"no # gives nothing", "a;1 b;2", {}},
        {"leading # gives nothing", "#a#b#", {}},
        {"empty", "", {}},
        {"blanks kept", " x y #", {" x y "}},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        EXPECT_EQ(ListaHash(p.tekst), p.lista);
    }
}

TEST(LiniaUslugi, BalloonAddressRule) {
    struct {
        const char* nazwa;
        std::string ladunek;
        std::string adres;
        std::string tekst;
    } const przypadki[] = {
        {"address first, two lines", "http://www.a.pl/nowosci#Nowa wersja#Kliknij tutaj#", "http://www.a.pl/nowosci",
         "Nowa wersja\rKliknij tutaj"},
        {"no address clears it", "Linia 1#Linia 2#", "", "Linia 1\rLinia 2"},
        {"address after the first # stays a line", "Linia#http://a.pl#", "", "Linia\rhttp://a.pl"},
        {"no # at all: empty text", "Sama linia", "", ""},
        {"address only, nothing else", "http://a.pl#", "http://a.pl", ""},
        {"https is no address", "https://a.pl#Linia#", "", "https://a.pl\rLinia"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        const Dymek d = RozbierzDymek(p.ladunek);
        EXPECT_EQ(d.adres, p.adres);
        EXPECT_EQ(d.tekst, p.tekst);
    }
}

// A plain number is kept modulo 65536 (65541 gives 5, 65536 gives 0), and "YYYY-MM-DD" text goes
// through DzienZDaty. A non-number, an empty string, an impossible date or a value too long for 32
// bits falls back to the passed-in today, so no row depends on the clock.
TEST(LiniaUslugi, LastUpdateDayFromCountOrDateText) {
    const int dzisiaj = DzienZDaty(2026, 12, 15);
    struct {
        const char* nazwa;
        std::string wartosc;
        int dzien;
    } const przypadki[] = {
        {"day count", "46005", 46005},
        {"above 65535 kept modulo 65536", "65541", 5},
        {"exactly 65536", "65536", 0},
        {"date text as the service sends it", "2026-12-15", DzienZDaty(2026, 12, 15)},
        {"date text of another day", "2019-12-03", DzienZDaty(2019, 12, 3)},
        {"not a number: today", "wczoraj", dzisiaj},
        {"empty: today", "", dzisiaj},
        {"impossible date: today", "2013-02-30", dzisiaj},
        {"too long for 32 bits: today", "99999999999", dzisiaj},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        EXPECT_EQ(DzienOstatniejAktualizacji(p.wartosc, dzisiaj), p.dzien);
    }
}

// The whole text must be digits: empty text or trailing junk such as "80a" gives 8080.
TEST(LiniaUslugi, ProxyPortFallsBackTo8080) {
    EXPECT_EQ(PortProxy("3128"), 3128);
    EXPECT_EQ(PortProxy("abc"), 8080);
    EXPECT_EQ(PortProxy(""), 8080);
    EXPECT_EQ(PortProxy("80a"), 8080);
}

TEST(Polecenia, SentTextIsSevenBitAscii) {
    struct {
        const char* nazwa;
        std::string tekst;
        std::string wire;
    } const przypadki[] = {
        {"plain", "AKT ON Fundusze", "AKT ON Fundusze"},
        {"one ? per Polish letter", polecenie::Akt(true, "Fundusze Zagraniczne Łódź"), "AKT ON Fundusze Zagraniczne ??d?"},
        {"three-byte character", "REGW PA \xE2\x82\xAC", "REGW PA ?"},
        {"line break cannot start a second command", polecenie::Akt(false, "X\r\nPOBIERZMAX"), "AKT OFF X??POBIERZMAX"},
        {"empty value keeps the blank", polecenie::Regw("PP", ""), "REGW PP "},
        {"rollback of 14 days sends 40", std::string(polecenie::kCofnij14), "COFNIJ 40"},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.nazwa);
        EXPECT_EQ(polecenie::NaWire(p.tekst), p.wire);
    }
}

}  // namespace
}  // namespace tamrisk::tray
