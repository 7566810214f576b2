// The investment list download and merge into LstGrp, the user's choice and the
// end-of-group write-back, against the sample data server.

#include <gtest/gtest.h>

#include <map>

#include "engine/investment_list.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/srodowisko_silnika.h"

namespace tamrisk {
namespace {

using test::SerwerTestowy;
using test::SrodowiskoSilnika;
using test::Wiersze;
using Tabela = std::vector<std::vector<std::string>>;

// Collects what the hooks report. widok and ostatnia stay empty unless their hook is called, which
// is how the tests tell whether the view was refilled or a last update was written.
struct Pobranie {
    bool wynik = false;
    std::vector<std::string> log;
    std::optional<std::vector<PozycjaListyInwestycji>> widok;
    std::optional<std::pair<std::string, std::string>> ostatnia;
};

// The hooks capture p by reference and live only in h, so they are valid just for this call. The
// fixed clock makes the written last-update date and time predictable.
Pobranie Pobierz(SrodowiskoSilnika& s, KlientSerwera& klient) {
    Pobranie p;
    HakiListyInwestycji h;
    h.log = [&](std::string_view l) { p.log.emplace_back(l); };
    h.odswiezWidok = [&](const std::vector<PozycjaListyInwestycji>& w) { p.widok = w; };
    h.zapiszOstatniaAktualizacje = [&](const std::string& d, const std::string& c) { p.ostatnia = {d, c}; };
    h.zegar = [] { return CzasLokalny{2013, 11, 5, 13, 45, 7, 0}; };
    h.formaty = FormatyLokalne::polskie();
    p.wynik = PobierzListeInwestycji(*s.baza, klient, s.dane, h);
    return p;
}

bool Zawiera(const std::vector<std::string>& log, const std::string& linia) {
    return std::find(log.begin(), log.end(), linia) != log.end();
}

std::unique_ptr<KlientSerwera> Klient(const SerwerTestowy& serwer) {
    KonfiguracjaPolaczenia k;
    k.hostSerwera = serwer.host();
    return std::make_unique<KlientSerwera>(k);
}

// The rows are counted against the server's groups, so the 'Stara' row must be gone. Each new
// group gets its label in G3, its number in G7, NI, NP, NZ and OnSRV set to 1, and WL empty. The
// view comes back sorted by g3 without decreasing, and the last update comes from the clock.
TEST(ListaInwestycji, FreshDownloadInsertsEveryGroupWithAllFlags) {
    SerwerTestowy serwer;
    SrodowiskoSilnika s;
    // A row left from before is dropped: the table is rebuilt from the server's list.
    ASSERT_TRUE(s.baza->Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES ('Stara', '1')"));
    auto klient = Klient(serwer);
    const auto p = Pobierz(s, *klient);
    ASSERT_TRUE(p.wynik);

    const auto& grupy = SerwerTestowy::Dane().grupy;
    const auto w = Wiersze(*s.baza, "SELECT Name, G3, G7, NI, NP, NZ, OnSRV, WL FROM LstGrp ORDER BY Name");
    ASSERT_EQ(w.size(), grupy.size());
    for (const auto& g : grupy) {
        const auto it = std::find_if(w.begin(), w.end(), [&](const auto& r) { return r[0] == g.nazwa; });
        ASSERT_NE(it, w.end()) << g.nazwa;
        EXPECT_EQ((*it)[1], g.etykieta);
        EXPECT_EQ((*it)[2], std::to_string(g.g7));
        EXPECT_EQ(std::vector<std::string>(it->begin() + 3, it->end()), (std::vector<std::string>{"1", "1", "1", "1", ""}))
            << g.nazwa;
        EXPECT_TRUE(Zawiera(p.log, "Nowa Inwestycja : " + g.nazwa));
    }
    ASSERT_TRUE(p.widok);
    ASSERT_EQ(p.widok->size(), grupy.size());
    for (std::size_t i = 1; i < p.widok->size(); ++i) EXPECT_LE((*p.widok)[i - 1].g3, (*p.widok)[i].g3);
    ASSERT_TRUE(p.ostatnia);
    EXPECT_EQ(*p.ostatnia, (std::pair<std::string, std::string>{"2013-11-05", "13:45:07"}));
    for (const char* linia : {"PobierzLstInw", "sprawdzona baza", "MD5 - OK (PobierzLstInw) ", "Przepisalem STR do tablicy"})
        EXPECT_TRUE(Zawiera(p.log, linia)) << linia;
}

// Each fault mode of the list endpoint runs against a table holding one old row. brak-end,
// http-500, pusta and urwane fail, empty the table and refresh nothing. msg succeeds but still
// empties the table without a view. bez-wierszy refreshes an empty view. zly-skrot, skrot-bez-2
// and przekierowanie load every group. A last update is written exactly when the download
// succeeds.
TEST(ListaInwestycji, RepliesThatAreNotAListLeaveTheTableAsSpecified) {
    struct Przypadek {
        const char* tryb;
        bool wynik;
        bool widok;          // list view refilled
        std::size_t wiersze; // LstGrp rows afterwards (0 = emptied)
    };
    const std::size_t wszystkie = SerwerTestowy::Dane().grupy.size();
    const Przypadek przypadki[] = {
        {"brak-end", false, false, 0},    {"http-500", false, false, 0}, {"pusta", false, false, 0},
        {"urwane", false, false, 0},      {"msg", true, false, 0},       {"bez-wierszy", true, true, 0},
        {"zly-skrot", true, true, wszystkie}, {"skrot-bez-2", true, true, wszystkie},
        {"przekierowanie", true, true, wszystkie},
    };
    SerwerTestowy serwer;
    auto klient = Klient(serwer);
    for (const auto& p : przypadki) {
        SrodowiskoSilnika s;
        ASSERT_TRUE(s.baza->Wykonaj("INSERT INTO LstGrp (Name) VALUES ('Stara')"));
        // One server and client serve every case; the mode is switched before each download.
        serwer.Awaria("LstInw_portfele", p.tryb);
        const auto w = Pobierz(s, *klient);
        EXPECT_EQ(w.wynik, p.wynik) << p.tryb;
        EXPECT_EQ(w.widok.has_value(), p.widok) << p.tryb;
        if (w.widok) {
            EXPECT_EQ(w.widok->size(), p.wiersze) << p.tryb;
        }
        EXPECT_EQ(Wiersze(*s.baza, "SELECT Name FROM LstGrp").size(), p.wiersze) << p.tryb;
        EXPECT_EQ(w.ostatnia.has_value(), p.wynik) << p.tryb;
    }
}

// With the first group listed twice, the second copy is compared with the row the first one made.
// The log shows differing PRN and ZIP dates, and the single remaining row carries the second
// copy's times, 19:45:00.
TEST(ListaInwestycji, DuplicateNameComparesWithTheFirstRowAndKeepsTheSecond) {
    SerwerTestowy serwer;
    auto klient = Klient(serwer);
    SrodowiskoSilnika s;
    serwer.Awaria("LstInw_portfele", "dubel-grupy");
    const auto p = Pobierz(s, *klient);
    ASSERT_TRUE(p.wynik);
    const std::string nazwa = SerwerTestowy::Dane().grupy.front().nazwa;
    EXPECT_TRUE(Zawiera(p.log, "Znalazlem w bazie : " + nazwa));
    EXPECT_TRUE(Zawiera(p.log, "Rózne daty PRN " + nazwa));
    EXPECT_TRUE(Zawiera(p.log, "Rózne daty ZIP " + nazwa));
    const auto w = Wiersze(*s.baza, "SELECT ChngTI, TimeZP, NI, NP, NZ, OnSRV FROM LstGrp WHERE Name='" + nazwa + "'");
    EXPECT_EQ(w, (Tabela{{"19:45:00", "19:45:00", "1", "1", "1", "1"}}));
}

TEST(ListaInwestycji, ChoiceAndWriteBackSetTheFlags) {
    SerwerTestowy serwer;
    auto klient = Klient(serwer);
    SrodowiskoSilnika s;
    ASSERT_TRUE(Pobierz(s, *klient).wynik);
    const auto& grupy = SerwerTestowy::Dane().grupy;
    ASSERT_GE(grupy.size(), 2u);
    const std::string wybrana = grupy[0].nazwa, inna = grupy[1].nazwa;
    // Marking a group as not chosen clears WL, NI, NP and NZ; only the chosen one keeps WL=1.
    ASSERT_TRUE(ZapiszWyborGrup(*s.baza, {{wybrana, true}, {inna, false}}));
    EXPECT_EQ(Wiersze(*s.baza, "SELECT Name FROM LstGrp WHERE WL=1"), (Tabela{{wybrana}}));
    EXPECT_EQ(Wiersze(*s.baza, "SELECT WL, NI, NP, NZ FROM LstGrp WHERE Name='" + inna + "'"),
              (Tabela{{"0", "0", "0", "0"}}));

    // The pass fills only Name and G3: the write-back keeps G3 and empties the others.
    LstInw_Index g;
    g.pola[LstInw_Index::Name] = wybrana;
    g.pola[LstInw_Index::G3] = grupy[0].etykieta;
    // NP and NZ become 0, while OnSRV and WL stay 1 for the group just processed.
    ASSERT_TRUE(ZapiszGrupePoPrzebiegu(*s.baza, g));
    EXPECT_EQ(Wiersze(*s.baza, "SELECT Lp, ChngDT, G3, G7, NP, NZ, OnSRV, WL FROM LstGrp WHERE Name='" + wybrana + "'"),
              (Tabela{{"", "", grupy[0].etykieta, "", "0", "0", "1", "1"}}));
}

}  // namespace
}  // namespace tamrisk
