// The balloon that tells why no update happens: once per reason, once on recovery,
// never one per retry; and the texts stay 7-bit ASCII whatever a group is called.

#include <gtest/gtest.h>

#include <variant>

#include "service/powiadomienia_awarii.h"

namespace tamrisk {
namespace {

// A connection-test outcome for PoTescie. The variant lets one table mix tests and passes in the
// order they happen.
struct WynikProby {
    bool osiagalny;
};
using Zdarzenie = std::variant<WynikProby, WynikPrzebieguDlaUzytkownika>;

Zdarzenie Proba(bool osiagalny) { return WynikProby{osiagalny}; }
// A pass result listing the groups that failed, plus whether the server could not be reached at
// all.
Zdarzenie Przebieg(std::vector<std::string> nieudane = {}, bool brakSerwera = false) {
    return WynikPrzebieguDlaUzytkownika{std::move(nieudane), brakSerwera};
}

// The rows show the rules. One failed test says nothing, but a second failed test in a row gives
// the connection balloon. Recovery is told only after a good pass, not after a good test. A new
// set of failed groups counts as a new reason.
TEST(PowiadomieniaAwarii, OneBalloonEachWayNotOnePerRetry) {
    struct Przypadek {
        const char* nazwa;
        std::vector<Zdarzenie> zdarzenia;
        std::vector<std::string> dymki;  // every balloon payload, in order
    };
    // Example for the last row: false, true, good pass, false, good pass, false. A good pass comes
    // between each pair of failures, so the count never reaches two and no balloon appears.
    const std::vector<Przypadek> tabela = {
        {"one failed test is not told", {Proba(false), Proba(true), Przebieg()}, {}},
        {"failed tests are told once, then recovery after a good pass",
         {Proba(false), Proba(false), Proba(false), Proba(false), Proba(true), Przebieg(), Proba(true), Przebieg()},
         {"Brak polaczenia z serwerem danych#", "Polaczenie z serwerem danych przywrocone#Dane sa aktualne#"}},
        {"a good test alone is no recovery yet",
         {Proba(false), Proba(false), Proba(true)},
         {"Brak polaczenia z serwerem danych#"}},
        {"a failed group is told once across passes",
         {Przebieg({"Fundusze"}), Przebieg({"Fundusze"}), Przebieg({"Fundusze"}), Przebieg(), Przebieg()},
         {"Nie udalo sie pobrac: Fundusze#", "Dane sa aktualne#"}},
        {"another set of failed groups is a new reason",
         {Przebieg({"Fundusze"}), Przebieg({"Akcje", "Fundusze"}), Przebieg({"Akcje", "Fundusze"})},
         {"Nie udalo sie pobrac: Fundusze#", "Nie udalo sie pobrac: Akcje, Fundusze#"}},
        {"a server that refuses connections is the connection reason, whatever the groups",
         {Przebieg({"Akcje", "Fundusze"}, true), Proba(false), Proba(false), Przebieg({"Akcje", "Fundusze"}, true),
          Przebieg()},
         {"Brak polaczenia z serwerem danych#", "Polaczenie z serwerem danych przywrocone#Dane sa aktualne#"}},
        {"groups failing after the connection came back replace the reason",
         {Proba(false), Proba(false), Proba(true), Przebieg({"Waluty"}), Przebieg()},
         {"Brak polaczenia z serwerem danych#", "Nie udalo sie pobrac: Waluty#", "Dane sa aktualne#"}},
        {"the failure count starts again after a good pass",
         {Proba(false), Proba(true), Przebieg(), Proba(false), Przebieg(), Proba(false)},
         {}},
    };
    for (const auto& p : tabela) {
        SCOPED_TRACE(p.nazwa);
        // A fresh object per row, so the failure count and the last reason never carry from one
        // row to the next.
        PowiadomieniaAwarii a;
        std::vector<std::string> dymki;
        for (const auto& z : p.zdarzenia) {
            std::optional<std::string> d;
            // Tests go to PoTescie and passes go to PoPrzebiegu. Both return nothing when no
            // balloon is due.
            if (const auto* t = std::get_if<WynikProby>(&z)) {
                d = a.PoTescie(t->osiagalny);
            } else {
                d = a.PoPrzebiegu(std::get<WynikPrzebieguDlaUzytkownika>(z));
            }
            if (d) dymki.push_back(*d);
        }
        EXPECT_EQ(dymki, p.dymki);
    }
}

// TrescDymka puts '#' after every line and turns Polish letters into plain ones. '#', CR, LF and
// any other non-ASCII character become '?'. A multi-byte character such as the euro sign gives one
// '?', while each stray byte such as 0xFF gives its own. An empty line still gives "#".
TEST(PowiadomieniaAwarii, TextsAreSevenBitAsciiAndKeepTheList) {
    struct Przypadek {
        std::vector<std::string> linie;
        std::string tresc;
    };
    const std::vector<Przypadek> tabela = {
        {{"Nie udalo sie pobrac: Fundusze"}, "Nie udalo sie pobrac: Fundusze#"},
        {{"Źródła", "Żółć Łódź"}, "Zrodla#Zolc Lodz#"},
        {{"a#b", "c\r\nd"}, "a?b#c??d#"},
        {{"€uro \xff\xfe ok", "日本"}, "?uro ?? ok#??#"},
        {{""}, "#"},
    };
    for (const auto& p : tabela) {
        const std::string t = TrescDymka(p.linie);
        EXPECT_EQ(t, p.tresc);
        // Every byte of the result must be below 0x80.
        for (char c : t) EXPECT_LT(static_cast<unsigned char>(c), 0x80u);
    }
}

}  // namespace
}  // namespace tamrisk
