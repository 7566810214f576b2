// The layout of a created portfele.db, read back from the file itself (sqlite_master and
// PRAGMA table_info), against the layout the main application expects, written out here
// independently of the code that creates it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "store/opening.h"
#include "store/portfolio_db.h"
#include "tests/portfolio_db/test_db.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::Kolumna;
using test::TempDir;

// One table's expected columns in short form, expanded by Rozwin. NRId is always the first column
// and is checked separately.
struct Oczekiwana {
    std::string tabela;
    std::string kolumny;  // "Name:len ..."; "R1-15:15" stands for R1 … R15
};

// In creation order.
const std::vector<Oczekiwana> kUklad = {
    {"API_KOMENT", "Nr:50 x1:15 y1:15 x2:15 y2:15 Kol:15 FS:15 FN:15 FC:15 FSt:15 Text:15"},
    {"API_TRENDY", "Nr:50 x1:15 y1:15 x2:15 y2:15"},
    {"ULUBIONE", "ID:50 R1-5:15"},
    {"API_PROW_LST", "Nazwa:50 Rodzaj:50 R1-5:15"},
    {"API_PROW", "Numer:50 DO:50 Prow:50 R1-5:15"},
    {"API_PORTFEL", "Portfel:50 Walor:50 WalorID:10 Szt:50 Kwota:50 Data:50 Podatek:50 Prowizja:50 "
                    "Operacja:50 WALUTA:50 WartJ:50 DOKL:50 ID:15 R1-15:15"},
    {"API_PORTFEL_LST", "Nazwa:50 User:10 DataPrzel:50 Send_Data:50 Send_Value:50 Send:50 Send_Rodz:50 "
                        "Send_Warunek:50 Send_By:50 Send_Text:50 ID:15 R1-15:15"},
    {"API_GRP_LST", "GRP:50 User:50 ID:15 R1-15:15"},
    {"API_PANEL",
     "NAZWA:50 USER:50 CB_OUT:50 CB_PRZEBIEG:50 CB_ZA_OKRES:50 DataStart:50 DataStop:50 PanelDat:50 "
     "PanelSKL:50 CB_SKL:50 OFE_Zakladka:50 OFE_notStartDT:50 OFE_notStopDT:50 OFE_notOkres:50 "
     "OFE_notRodzajWyk:50 OFE_notPrzebieg:50 OFE_kapStartDT:50 OFE_kapStopDT:50 OFE_kapSKl:50 "
     "OFE_kapIdx:50 OFE_kapWykres:50 OFE_kapPrzysz:50 OFE_kapDelta:50 OFE_transStartOFE:50 "
     "OFE_transSkl:50 OFE_transInxSkl:50 OFE_transStartDT:50 OFE_transStopDT:50 OFE_transRok:50 "
     "OFE_transMies:50 OFE_prowTbl:50 OFE_prowSkl:50 OFE_prowIdx:50 OFE_prowStartDT:50 "
     "OFE_prowStopDT:50 OFE_prowRozciagnij:50 OFE_zarzRok:50 OFE_zarzOpl:50 OFE_zarzIdx:50 "
     "OFE_zarzKap:50 OFE_zarzSkl:50 OFE_zarzRozciagnij:50 OFE_mrOkres:50 OFE_mrRok:50 OFE_mrMies:50 "
     "OFE_mrRodz:50 ID:15 R1-30:15"},
    {"API_PRZEBIEGI", "NAZWA:50 PLIK:50 PANEL:20 GRUBOSC:2 KOLOR:15 SLUPEK:15 RODZ:1 JEDN:3 OPIS:255 "
                      "ID:15 R1-15:15"},
    {"API_GRP", "Nazwa:50 Hide:1 UST1:10 UST2:10 ID:15 R1-15:15"},
    {"API_KOSZTY_STALE", "Nazwa:50 NrPort:2 Freq:1 Okr:1 Sposob:1 Data:10 Wart:15 KAll:1"},
    {"API_ZLEC_STALE", "Nazwa:50 NrPort:2 Start:10 Stop:1 Freq:1 PopUp:1 Jed:3 Wart:15"},
    {"API_ZLEC_STALE_DETAL", "Nazwa:50 Parent:2 ID:10 Udzial:1 Prow:1"},
    {"API_USER", "GRUPA:5 Nazwa:50 Imie:20 Nazw:30 Mail:30 Tel:15 UST1:10 UST2:10 Hide:50 ID:15 R1-30:15"},
};

// (name, declared type) pairs after NRId.
std::vector<std::pair<std::string, std::string>> Rozwin(const std::string& opis) {
    std::vector<std::pair<std::string, std::string>> wynik;
    std::istringstream wejscie(opis);
    std::string slowo;
    // Words are separated by whitespace, and each word is "name:length".
    while (wejscie >> slowo) {
        const auto dwukropek = slowo.find(':');
        const std::string nazwa = slowo.substr(0, dwukropek);
        // The length becomes the declared type, e.g. "Nr:50" gives ("Nr", "varchar(50)").
        const std::string typ = "varchar(" + slowo.substr(dwukropek + 1) + ")";
        // A dash marks a range, e.g. "R1-15:15". The dash is at 2, so the first number is taken
        // from position 1 ("1") and the last is 15, giving R1 to R15, each varchar(15). The range
        // always emits "R" names and expects a single letter before the first number.
        if (const auto myslnik = nazwa.find('-'); myslnik != std::string::npos) {
            const int ostatnia = std::stoi(nazwa.substr(myslnik + 1));
            for (int i = std::stoi(nazwa.substr(1, myslnik - 1)); i <= ostatnia; ++i) {
                wynik.emplace_back("R" + std::to_string(i), typ);
            }
        } else {
            wynik.emplace_back(nazwa, typ);
        }
    }
    return wynik;
}

// Checks the whole layout of an open portfele.db.
void SprawdzUklad(Baza& baza) {
    EXPECT_EQ(baza.Wartosc("PRAGMA page_size").value(), "1024");
    EXPECT_EQ(baza.Wartosc("PRAGMA encoding").value(), "UTF-8");

    // Only the fifteen tables, in creation order; no index, view or trigger.
    std::vector<std::string> oczekiwane;
    for (const auto& t : kUklad) oczekiwane.push_back("table " + t.tabela);
    // Ordering by rowid lists sqlite_master entries in creation order, and including the type lets
    // any index, view or trigger show up as an extra line.
    auto tabela = baza.Zapytanie("SELECT type, name FROM sqlite_master ORDER BY rowid");
    ASSERT_TRUE(tabela.ok()) << tabela.error();
    std::vector<std::string> obecne;
    for (tabela->Pierwszy(); !tabela->Eof(); tabela->Nastepny()) {
        obecne.push_back(tabela->Pole("type") + " " + tabela->Pole("name"));
    }
    EXPECT_EQ(obecne, oczekiwane);

    for (const auto& t : kUklad) {
        SCOPED_TRACE(t.tabela);
        // SQLite's table_info gives one row per column in declaration order, with name, type,
        // notnull, dflt_value and pk.
        auto info = baza.Zapytanie("PRAGMA table_info(" + t.tabela + ")");
        ASSERT_TRUE(info.ok()) << info.error();
        const auto kolumny = Rozwin(t.kolumny);
        // The +1 is for NRId, which Rozwin leaves out.
        ASSERT_EQ(info->LiczbaWierszy(), kolumny.size() + 1);
        info->Pierwszy();
        EXPECT_EQ(info->Pole("name"), "NRId");
        EXPECT_EQ(info->Pole("type"), "INTEGER");
        EXPECT_EQ(info->Pole("pk"), "1");
        for (const auto& [nazwa, typ] : kolumny) {
            info->Nastepny();
            SCOPED_TRACE(nazwa);
            EXPECT_EQ(info->Pole("name"), nazwa);
            EXPECT_EQ(info->Pole("type"), typ);
            EXPECT_EQ(info->Pole("notnull"), "1");
            // dflt_value holds the default expression as written, here the two double quotes of
            // default "".
            EXPECT_EQ(info->Pole("dflt_value"), "\"\"");
            EXPECT_EQ(info->Pole("pk"), "0");
        }
    }
}

TEST(SchematPortfeli, NowyPlikMaUkladAplikacjiGlownej) {
    TempDir dir;
    auto baza = UtworzPlikPortfeli(dir / "portfele.db", {});
    ASSERT_TRUE(baza.ok()) << baza.error();
    SprawdzUklad(*baza);
}

// sqlite_master keeps the creating statement's text, so this pins its exact spelling: bracketed
// names, lower-case default and double-quoted empty text.
TEST(SchematPortfeli, PolecenieTworzeniaWPostaciAplikacjiGlownej) {
    TempDir dir;
    auto baza = UtworzPlikPortfeli(dir / "portfele.db", {});
    ASSERT_TRUE(baza.ok()) << baza.error();
    EXPECT_EQ(baza->Wartosc("SELECT sql FROM sqlite_master WHERE name = 'API_ZLEC_STALE_DETAL'").value(),
              "CREATE TABLE API_ZLEC_STALE_DETAL ([NRId] INTEGER PRIMARY KEY, "
              "[Nazwa] varchar(50) NOT NULL default \"\", [Parent] varchar(2) NOT NULL default \"\", "
              "[ID] varchar(10) NOT NULL default \"\", [Udzial] varchar(1) NOT NULL default \"\", "
              "[Prow] varchar(1) NOT NULL default \"\")");
}

TEST(SchematPortfeli, WierszBezWartosciMaPusteTeksty) {
    TempDir dir;
    auto baza = UtworzPlikPortfeli(dir / "portfele.db", {});
    ASSERT_TRUE(baza.ok()) << baza.error();
    test::Wykonaj(*baza, "INSERT INTO API_ZLEC_STALE (Nazwa) VALUES ('x')");
    // An unset column holds empty text, not NULL, because of the "" default.
    EXPECT_EQ(baza->Wartosc("SELECT typeof(Stop) || ':' || Stop FROM API_ZLEC_STALE").value(), "text:");
    // Declared lengths are not enforced: a five-digit Stop in a varchar(1) column stays whole.
    test::Wykonaj(*baza, "UPDATE API_ZLEC_STALE SET Stop = ?", {"44196"});
    EXPECT_EQ(baza->Wartosc("SELECT Stop FROM API_ZLEC_STALE").value(), "44196");
}

// The inner block closes the keyed connection before the file's bytes are read.
TEST(SchematPortfeli, PlikPodKluczemOtwieraSieTylkoKluczem) {
    TempDir dir;
    const auto plik = dir / "portfele.db";
    const std::string klucz = KluczBazy(kDomyslneHasloBazy);
    {
        auto baza = UtworzPlikPortfeli(plik, klucz);
        ASSERT_TRUE(baza.ok()) << baza.error();
        test::Wykonaj(*baza, "INSERT INTO API_USER (Nazwa) VALUES ('Jan')");
    }
    // Not a plain SQLite file any more.
    EXPECT_NE(test::readFile(plik).substr(0, 15), "SQLite format 3");

    // Opening without a key succeeds here, and the failure shows up only at the first query that
    // reads the file.
    auto bezKlucza = Baza::Otworz(plik, TrybOtwarcia::TylkoOdczyt, false);
    ASSERT_TRUE(bezKlucza.ok());
    EXPECT_FALSE(bezKlucza->Wartosc("SELECT count(*) FROM sqlite_master").ok());

    // With the key, the whole layout and the row written before closing are read back.
    auto baza = OtworzPlikPortfeli(plik, klucz);
    ASSERT_TRUE(baza.ok()) << baza.error();
    SprawdzUklad(*baza);
    EXPECT_EQ(NazwaUzytkownika(*baza, "1").value(), "Jan");
}

// Creation refuses a path that already exists and leaves its bytes exactly as they were.
TEST(SchematPortfeli, IstniejacyPlikNieJestNadpisywany) {
    TempDir dir;
    const auto plik = dir / "portfele.db";
    test::writeFile(plik, "dane użytkownika");
    EXPECT_FALSE(UtworzPlikPortfeli(plik, {}).ok());
    EXPECT_EQ(test::readFile(plik), "dane użytkownika");
}

// A keyed attempt on a plain file fails, and the opening then succeeds without the key, in
// read-write mode, so a write works.
TEST(OtwarciePortfeli, PlikBezKluczaOtwieraSiePoNieudanejProbie) {
    TempDir dir;
    const auto plik = dir / "portfele.db";
    { ASSERT_TRUE(UtworzPlikPortfeli(plik, {}).ok()); }
    auto baza = OtworzPlikPortfeli(plik, KluczBazy(kDomyslneHasloBazy));
    ASSERT_TRUE(baza.ok()) << baza.error();
    EXPECT_EQ(baza->Tryb(), TrybOtwarcia::OdczytZapis);
    EXPECT_TRUE(ZapiszOstatniAlert(*baza, 1, 40970).ok());
    // Still plain: the opening never converts the file.
    EXPECT_EQ(test::readFile(plik).substr(0, 15), "SQLite format 3");
}

TEST(OtwarciePortfeli, ZapisJestSynchronizowanyZDyskiem) {
    TempDir dir;
    const auto plik = dir / "portfele.db";
    { ASSERT_TRUE(UtworzPlikPortfeli(plik, {}).ok()); }
    auto baza = OtworzPlikPortfeli(plik, {});
    ASSERT_TRUE(baza.ok()) << baza.error();
    // 1 = NORMAL: a power cut during a write leaves the last committed portfolios.
    auto tryb = baza->Wartosc("PRAGMA synchronous");
    ASSERT_TRUE(tryb.ok()) << tryb.error();
    EXPECT_EQ(*tryb, "1");
}

// Opening never creates the file: the call fails and the path stays absent.
TEST(OtwarciePortfeli, BrakujacyPlikNieJestTworzony) {
    TempDir dir;
    EXPECT_FALSE(OtworzPlikPortfeli(dir / "portfele.db", {}).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "portfele.db"));
}

// 4096 bytes of "x" are neither a plain nor a keyed database, so both the keyed and keyless
// attempts fail and the whole opening fails.
TEST(OtwarciePortfeli, PlikKtoryNieJestBazaJestBledem) {
    TempDir dir;
    test::writeFile(dir / "portfele.db", std::string(4096, 'x'));
    EXPECT_FALSE(OtworzPlikPortfeli(dir / "portfele.db", KluczBazy(kDomyslneHasloBazy)).ok());
}

}  // namespace

// Used by templates_test.cpp.
void SprawdzUkladPortfeli(Baza& baza) { SprawdzUklad(baza); }

}  // namespace tamrisk
