// How fresh the watched groups' quotations are: the stale rule over Warsaw session
// days, the newest day read from a real settings.db, and the once-a-day gate of the
// stale balloon.

#include <gtest/gtest.h>

#include "common/day.h"
#include "portfolio/bramka_dzienna.h"
#include "portfolio/swiezosc_notowan.h"
#include "store/database.h"
#include "store/opening.h"
#include "store/settings_db.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

// Short form for a day number from year, month and day, keeping the tables readable.
int D(int r, int m, int d) { return DzienZDaty(r, m, d); }

TEST(SwiezoscNotowan, StaleAfterMoreThanThreeSessionDays) {
    struct Przypadek {
        const char* opis;
        int najnowszy;
        int dzisiaj;
        bool nieaktualne;
    };
    // Count the sessions after the newest day up to today. From 12-09 to 12-15 they are 10, 11, 14
    // and 15: four, so stale; from 12-10 there are only three. From 12-21 to 12-29 they are 22,
    // 23, 28 and 29 once 24 and 25 drop out: four again, so stale.
    const Przypadek tabela[] = {
        {"newest day today (Tuesday)", D(2026, 12, 15), D(2026, 12, 15), false},
        {"yesterday", D(2026, 12, 14), D(2026, 12, 15), false},
        {"Friday seen on Monday: the weekend is no session", D(2026, 12, 11), D(2026, 12, 14), false},
        {"Thursday seen on Sunday", D(2026, 12, 10), D(2026, 12, 13), false},
        {"three session days back", D(2026, 12, 10), D(2026, 12, 15), false},
        {"four session days back", D(2026, 12, 9), D(2026, 12, 15), true},
        {"four back across a weekend, seen on Saturday", D(2026, 12, 7), D(2026, 12, 12), true},
        {"Christmas holidays are no sessions (4 weekdays, 2 sessions)", D(2026, 12, 22), D(2026, 12, 28), false},
        {"New Year's Eve and Day are no sessions", D(2026, 12, 29), D(2027, 1, 4), false},
        {"Good Friday and Easter Monday are no sessions", D(2026, 4, 1), D(2026, 4, 7), false},
        {"Corpus Christi is no session", D(2026, 6, 1), D(2026, 6, 5), false},
        {"one more session than the holidays leave", D(2026, 12, 21), D(2026, 12, 29), true},
        {"years back (the sample data's end)", D(2019, 12, 31), D(2026, 12, 15), true},
        {"a day after today (clock behind)", D(2026, 12, 16), D(2026, 12, 15), false},
    };
    for (const auto& p : tabela) {
        SCOPED_TRACE(p.opis);
        EXPECT_EQ(NotowaniaNieaktualne(p.najnowszy, p.dzisiaj), p.nieaktualne);
    }
}

class SwiezoscZBazy : public ::testing::Test {
protected:
    test::TempDir katalog;
    std::optional<Baza> baza;

    // The database is opened here and moved into the optional only after the checks. A failed
    // ASSERT therefore ends SetUp before any test body touches baza. The Settings directory is
    // created first, for the settings database path, and the key is set before the tables are
    // made.
    void SetUp() override {
        std::filesystem::create_directories(katalog / "Settings");
        auto b = Baza::Otworz(SciezkaBazyUstawien(katalog.path() / ""), TrybOtwarcia::OdczytZapis, true);
        ASSERT_TRUE(b) << b.error();
        ASSERT_TRUE(b->UstawKlucz(KluczBazy("haslo testowe")));
        UtworzTabeleUslugi(*b);
        baza.emplace(std::move(b).value());
    }
    void Grupa(const char* nazwa, const char* wl) {
        // Values are bound as parameters, so a group name holding quotes and a comment marker is
        // stored exactly as written.
        auto w = baza->Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES (?, ?)", {nazwa, wl});
        ASSERT_TRUE(w) << w.error();
    }
    void Instrument(int lp, const char* grupa, const char* r10, const char* r4 = "FIO") {
        // PLK is the number as text. r4 defaults to "FIO" and is the category that the
        // stale-category checks read.
        auto w = baza->Wykonaj("INSERT INTO Indeks (Lp, PLK, GRP, R10, R4) VALUES (?, ?, ?, ?, ?)",
                               {lp, std::to_string(lp), grupa, r10, r4});
        ASSERT_TRUE(w) << w.error();
    }
};

TEST_F(SwiezoscZBazy, NewestDayOfTheWatchedGroupsAndTheStaleOnes) {
    Grupa("Fundusze", "1");
    Grupa("Waluty", "1");
    Grupa("Akcje", "0");     // not watched: its newer day must not count
    Grupa("Nowa", "1");      // watched, nothing fetched yet
    Grupa("O'Brien\"; --", "1");
    Instrument(1001, "Fundusze", "2026-12-09");
    Instrument(1002, "Fundusze", "14.12.2026");  // the other day-text form
    Instrument(1101, "Fundusze", "");            // a child without quotations
    Instrument(50000008, "Waluty", "2026-12-08", "");
    Instrument(50000009, "Waluty", "bzdura", "SUROWCE");
    Instrument(3001, "Akcje", "2026-12-15", "AKCJE");
    Instrument(7, "O'Brien\"; --", "2026-12-15");

    // Only groups with WL "1" are listed, ordered by name. Fundusze's newest day comes from the
    // dotted 14.12.2026 form. Empty and unparsable R10 values are skipped.
    auto s = SwiezoscNotowan::Czytaj(*baza, D(2026, 12, 15));
    ASSERT_TRUE(s) << s.error();
    ASSERT_EQ(s->Grupy().size(), 4u);
    EXPECT_EQ(s->Grupy()[0].grupa, "Fundusze");
    EXPECT_EQ(s->Grupy()[0].dzien, D(2026, 12, 14));
    EXPECT_EQ(s->Grupy()[1].grupa, "Nowa");
    EXPECT_EQ(s->Grupy()[1].dzien, std::nullopt);
    EXPECT_EQ(s->Grupy()[2].grupa, "O'Brien\"; --");
    EXPECT_EQ(s->Grupy()[3].grupa, "Waluty");
    EXPECT_EQ(s->Grupy()[3].dzien, D(2026, 12, 8));

    // The newest day overall, 12-15, comes from the quoted-name group, not from the unwatched
    // Akcje.
    EXPECT_EQ(s->NajnowszyDzien(), D(2026, 12, 15));
    EXPECT_EQ(s->TekstPodpowiedzi(), "Notowania z dnia: 2026-12-15");
    // Waluty's 12-08 lies five sessions before 12-15 (9, 10, 11, 14, 15), so it is stale. Nowa has
    // no day and is not reported.
    EXPECT_EQ(s->NieaktualneGrupy(), std::vector<std::string>{"Waluty"});
    EXPECT_TRUE(s->Nieaktualna("Waluty"));
    EXPECT_FALSE(s->Nieaktualna("Fundusze"));
    EXPECT_FALSE(s->Nieaktualna("Akcje"));
    EXPECT_FALSE(s->Nieaktualna("Nowa"));
    // The menu's submenus are categories: those holding a stale group's instruments.
    EXPECT_TRUE(s->KategoriaNieaktualna(""));
    EXPECT_TRUE(s->KategoriaNieaktualna("SUROWCE"));
    EXPECT_FALSE(s->KategoriaNieaktualna("FIO"));
    EXPECT_FALSE(s->KategoriaNieaktualna("AKCJE"));
    EXPECT_EQ(s->LinieDymka(), (std::vector<std::string>{"Od ponad 3 sesji brak nowych notowań:",
                                                          "Waluty: ostatnie z dnia 2026-12-08"}));
}

TEST_F(SwiezoscZBazy, NothingFetchedGivesNoDayAndNoWarning) {
    Grupa("Fundusze", "1");
    Instrument(3001, "Akcje", "2026-12-15");
    // Fundusze has no instruments, and the Akcje instrument's group was never added, so no day is
    // found at all.
    auto s = SwiezoscNotowan::Czytaj(*baza, D(2026, 12, 15));
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->NajnowszyDzien(), std::nullopt);
    EXPECT_EQ(s->TekstPodpowiedzi(), "");
    EXPECT_TRUE(s->NieaktualneGrupy().empty());
    EXPECT_TRUE(s->LinieDymka().empty());
}

TEST_F(SwiezoscZBazy, AMissingTableIsAnError) {
    ASSERT_TRUE(baza->WykonajSQL("DROP TABLE Indeks"));
    // With the Indeks table gone, Czytaj returns an error value rather than an empty result.
    EXPECT_FALSE(SwiezoscNotowan::Czytaj(*baza, D(2026, 12, 15)));
}

TEST(BramkaDzienna, OncePerDay) {
    struct Przypadek {
        const char* opis;
        std::optional<int> poczatek;
        std::vector<std::pair<int, bool>> wywolania;  // day, let through
    };
    const int d = D(2026, 12, 15);
    // The table shows a pass whenever the day differs from the remembered one, then quiet for the
    // rest of that day. A remembered day ahead of today does not block today.
    const std::vector<Przypadek> tabela = {
        {"first pass of the day, then quiet", std::nullopt, {{d, true}, {d, false}, {d, false}}},
        {"next day again", std::nullopt, {{d, true}, {d + 1, true}, {d + 1, false}}},
        {"kept from a run earlier today", d, {{d, false}, {d + 1, true}}},
        {"a clock put back from a wrong day ahead", d + 30, {{d, true}, {d, false}}},
    };
    for (const auto& p : tabela) {
        SCOPED_TRACE(p.opis);
        BramkaDzienna b(p.poczatek);
        for (const auto& [dzien, przepusc] : p.wywolania) EXPECT_EQ(b.Przepusc(dzien), przepusc) << dzien;
    }
}

}  // namespace
}  // namespace tamrisk
