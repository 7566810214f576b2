// The settings.db schema: every column and index of a fresh file, and the
// upgrade of older files.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "store/database.h"
#include "store/settings_db.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

// Opens the file read-write through Baza::Otworz and unwraps the Wynik. On failure it throws
// std::runtime_error with the error text, so a test stops there instead of going on with an
// unopened Baza.
Baza NowaBaza(const std::filesystem::path& plik) {
    Wynik<Baza> b = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, true);
    if (!b) throw std::runtime_error(b.error());
    return std::move(b).value();
}

// One column as PRAGMA table_info reports it.
struct Kol {
    std::string nazwa, typ, notnull, dflt, pk;
    // The defaulted equality compares all five fields, so EXPECT_EQ on single columns or on whole
    // vectors fails on any difference in name, type, nullability, default or key flag.
    bool operator==(const Kol&) const = default;
};

// gtest prints mismatching Kol values through this, one column per line of its failure message.
std::ostream& operator<<(std::ostream& os, const Kol& k) {
    return os << k.nazwa << " " << k.typ << " notnull=" << k.notnull << " default=" << k.dflt << " pk=" << k.pk;
}

std::vector<Kol> Kolumny(Baza& baza, const std::string& tabela) {
    std::vector<Kol> wynik;
    Wynik<TabelaZapytania> t = baza.Zapytanie("PRAGMA table_info(" + tabela + ")");
    if (!t) return wynik;
    // Pierwszy rewinds to the first row before the scan.
    for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
        wynik.push_back({t->Pole("name"), t->Pole("type"), t->Pole("notnull"), t->Pole("dflt_value"), t->Pole("pk")});
    }
    return wynik;
}

// Expected columns written compactly: "Name type" separated by ';'.
// "A1..A7 type" expands to A1 ... A7. A column is NOT NULL default "" unless its
// text ends with " =X" (default X) or " -" (no constraint at all). The first
// column is the row id.
std::vector<Kol> Oczekiwane(const std::string& opis) {
    // Builds one Kol per column in the order of the description. Only the first column produced,
    // even when it comes from a range, becomes the row id.
    std::vector<Kol> wynik;
    std::stringstream ss(opis);
    std::string pole;
    bool pierwsza = true;
    while (std::getline(ss, pole, ';')) {
        while (!pole.empty() && pole.front() == ' ') pole.erase(0, 1);
        // A trailing or doubled ';' yields no column.
        if (pole.empty()) continue;
        const auto spacja = pole.find(' ');
        std::string nazwa = pole.substr(0, spacja);
        std::string typ = pole.substr(spacja + 1);
        // The default for every later column is NOT NULL with an empty-string default, in the
        // quoted form table_info reports.
        std::string notnull = "1", dflt = "\"\"";
        // The " -" marker removes both constraints. "Body Text -" gives typ "Text", notnull "0"
        // and dflt "". In "GRUPA INTEGER \"\" -" only the marker is cut, so the expected type is
        // `INTEGER ""`.
        if (typ.size() > 2 && typ.ends_with(" -")) {
            typ.resize(typ.size() - 2);
            notnull = "0";
            dflt = "";
        } else if (auto r = typ.find(" ="); r != std::string::npos) {
            dflt = "\"" + typ.substr(r + 2) + "\"";
            typ.resize(r);
        }
        std::vector<std::string> nazwy;
        // The end of a range is read from the same offset as the start's digits, so both ends need
        // a prefix of the same length. For "R1..R15": od "R1", doo "R15", cyfra 1, prefix "R",
        // giving R1 through R15.
        if (auto kropki = nazwa.find(".."); kropki != std::string::npos) {
            // "R1..R15": prefix letters, first and last number.
            const std::string od = nazwa.substr(0, kropki), doo = nazwa.substr(kropki + 2);
            const auto cyfra = od.find_first_of("0123456789");
            const std::string przedrostek = od.substr(0, cyfra);
            for (int i = std::stoi(od.substr(cyfra)); i <= std::stoi(doo.substr(cyfra)); ++i) {
                nazwy.push_back(przedrostek + std::to_string(i));
            }
        } else {
            nazwy.push_back(nazwa);
        }
        for (const std::string& n : nazwy) {
            // The first column is always expected as INTEGER, nullable, with no default and pk
            // "1", whatever type its text gives. This is how table_info reports an INTEGER PRIMARY
            // KEY.
            if (pierwsza) {
                wynik.push_back({n, "INTEGER", "0", "", "1"});
                pierwsza = false;
            } else {
                wynik.push_back({n, typ, notnull, dflt, "0"});
            }
        }
    }
    return wynik;
}

const std::string V50 = "varchar(50)";

// Turns "Szt,Kwota" into "Szt varchar(50);Kwota varchar(50);". The trailing ';' lets the caller
// append the next column directly, and Oczekiwane needs no space after a ';'.
std::string Lista50(const std::string& nazwy) {
    std::string wynik;
    std::stringstream ss(nazwy);
    std::string n;
    while (std::getline(ss, n, ',')) wynik += n + " varchar(50);";
    return wynik;
}

// The whole schema of a fresh file, table by table, in creation order.
const std::vector<std::pair<std::string, std::string>>& Schemat() {
    // Built once on first use. The vector order is the order the first test expects in
    // sqlite_master, and each string is parsed by Oczekiwane.
    static const std::vector<std::pair<std::string, std::string>> s = {
        {"Nad", "NRId INTEGER; OdpNa INTEGER; Lst INTEGER; Temat varchar(50); Nadawca varchar(50); Body Text -"},
        {"Pliki",
         "Id INTEGER; NrSRV INTEGER; GRP INTEGER; Nazwa varchar(50); Rodz INTEGER; IsFolder INTEGER; "
         "Opis varchar(255); NRID varchar(32); Size varchar(10); MD5 varchar(32); Del varchar(1); Data varchar(10)"},
        {"Lista",
         "NRId INTEGER; Nazwa varchar(50); Numer INTEGER; Upr INTEGER; NrSRV INTEGER; Opis varchar(255); "
         "LstID varchar(5); LstDT varchar(10); Pliki varchar(1); WL varchar(1); LstTM varchar(8); "
         "LstSPR varchar(1) =1; LstWL varchar(1) =1"},
        {"Pobrane", "NRId INTEGER; Plik varchar(50); Data varchar(10); Godz varchar(10)"},
        {"Foto", "NRId INTEGER; ID varchar(10); MD5 varchar(255)"},
        {"LstSet", "NRId INTEGER; Nazwa varchar(10); Wart varchar(50)"},
        {"FileVer",
         "NRId INTEGER; Nazwa varchar(50); Wersja varchar(32); MD varchar(32); ZIP varchar(50); Data varchar(10); "
         "Godz varchar(8)"},
        {"Indeks",
         "NRId INTEGER; Lp INTEGER; GRP varchar(100); PLK varchar(100); FN varchar(255); TCK varchar(10); "
         "ZIP varchar(20); OD varchar(10); DO varchar(10); G1..G7 varchar(50); LA varchar(15); WK varchar(15); "
         "DWK varchar(15); CZ varchar(20); DCZ varchar(20); R1..R10 varchar(50)"},
        {"LstGrp",
         "NRID INTEGER; Lp varchar(3); Name varchar(50); ChngDT varchar(10); ChngTI varchar(8); DateZP varchar(10); "
         "TimeZP varchar(8); Count varchar(10); G1..G7 varchar(50); AnFund varchar(50); WL INTEGER; NP INTEGER; "
         "NZ INTEGER; NI INTEGER; OnSRV INTEGER"},
        {"ULUBIONE", "NRId INTEGER; ID varchar(50); R1..R5 varchar(15)"},
        {"API_PROW_LST", "NRId INTEGER; Nazwa varchar(50); Rodzaj varchar(50); R1..R5 varchar(15)"},
        {"API_PROW", "NRId INTEGER; Numer varchar(50); DO varchar(50); Prow varchar(50); R1..R5 varchar(15)"},
        {"API_PORTFEL",
         "NRId INTEGER; Portfel varchar(50); Walor varchar(50); WalorID varchar(10); " +
             Lista50("Szt,Kwota,Data,Podatek,Prowizja,Operacja,WALUTA,WartJ,DOKL") +
             "ID varchar(15); R1..R15 varchar(15)"},
        {"API_PORTFEL_LST",
         "NRId INTEGER; Nazwa varchar(50); User varchar(10); " +
             Lista50("DataPrzel,Send_Data,Send_Value,Send,Send_Rodz,Send_Warunek,Send_By,Send_Text") +
             "ID varchar(15); R1..R15 varchar(15)"},
        {"API_GRP_LST", "NRId INTEGER; GRP varchar(50); User varchar(50); ID varchar(15); R1..R15 varchar(15)"},
        {"API_PANEL",
         "NRId INTEGER; " +
             Lista50("NAZWA,USER,CB_OUT,CB_PRZEBIEG,CB_ZA_OKRES,DataStart,DataStop,PanelDat,PanelSKL,CB_SKL,"
                     "OFE_Zakladka,OFE_notStartDT,OFE_notStopDT,OFE_notOkres,OFE_notRodzajWyk,OFE_notPrzebieg,"
                     "OFE_kapStartDT,OFE_kapStopDT,OFE_kapSKl,OFE_kapIdx,OFE_kapWykres,OFE_kapPrzysz,OFE_kapDelta,"
                     "OFE_transStartOFE,OFE_transSkl,OFE_transInxSkl,OFE_transStartDT,OFE_transStopDT,OFE_transRok,"
                     "OFE_transMies,OFE_prowTbl,OFE_prowSkl,OFE_prowIdx,OFE_prowStartDT,OFE_prowStopDT,"
                     "OFE_prowRozciagnij,OFE_zarzRok,OFE_zarzOpl,OFE_zarzIdx,OFE_zarzKap,OFE_zarzSkl,"
                     "OFE_zarzRozciagnij,OFE_mrOkres,OFE_mrRok,OFE_mrMies,OFE_mrRodz") +
             "ID varchar(15); R1..R30 varchar(15)"},
        {"API_PRZEBIEGI",
         "NRId INTEGER; NAZWA varchar(50); PLIK varchar(50); PANEL varchar(20); GRUBOSC varchar(2); "
         "KOLOR varchar(15); SLUPEK varchar(15); RODZ varchar(1); JEDN varchar(3); OPIS varchar(255); "
         "ID varchar(15); R1..R15 varchar(15)"},
        {"API_GRP",
         "NRId INTEGER; Nazwa varchar(50); Hide varchar(1); UST1 varchar(10); UST2 varchar(10); ID varchar(15); "
         "R1..R15 varchar(15)"},
        {"API_USER",
         "NRId INTEGER; GRUPA INTEGER \"\" -; Nazwa varchar(50); Imie varchar(20); Nazw varchar(30); "
         "Mail varchar(30); Tel varchar(15); UST1 varchar(10); UST2 varchar(10); Hide varchar(50); ID varchar(15); "
         "R1..R30 varchar(15)"},
    };
    return s;
}

// One expected single-column index: its name, its table, the one column it covers, and whether it
// is UNIQUE.
struct Indeks {
    std::string nazwa, tabela, kolumna;
    bool unikalny;
};

// The full list for a fresh file. The first index test also checks that the file holds exactly
// this many explicit indexes.
const std::vector<Indeks> kIndeksy = {
    {"IDX_Pliki", "Pliki", "Id", true},      {"IDX_Lista", "Lista", "NrSRV", true},
    {"IDX_FOTO", "Foto", "ID", false},       {"IDX_LSTSET", "LstSet", "Nazwa", false},
    {"IDX_FILEVER", "FileVer", "Nazwa", false}, {"IDX_Indeks", "Indeks", "GRP", false},
    {"IDX_Indeks2", "Indeks", "Lp", false},  {"IDX_Indeks3", "Indeks", "G1", false},
};

class SchematUstawien : public ::testing::Test {
protected:
    // Runs SprawdzTabele and keeps every message passed to its callback, in the order given, so
    // tests can compare the whole log.
    std::vector<std::string> Sprawdz(Baza& baza) {
        std::vector<std::string> log;
        SprawdzTabele(baza, [&](std::string_view w) { log.emplace_back(w); });
        return log;
    }
    // dir_ is declared before plik_ because members are initialised in declaration order, and
    // plik_'s initializer uses dir_.
    test::TempDir dir_;
    std::filesystem::path plik_ = dir_ / "settings.db";
};

TEST_F(SchematUstawien, FreshFileHasEveryColumnOfEveryTable) {
    Baza baza = NowaBaza(plik_);
    // A pass with nothing to repair logs only the opening and closing messages.
    EXPECT_EQ(Sprawdz(baza), (std::vector<std::string>{"Sprawdzam tabele", "Sprawdzilem tabele podstawowe"}));

    std::vector<std::string> oczekiwaneTabele;
    for (const auto& [tabela, opis] : Schemat()) {
        SCOPED_TRACE("table " + tabela);
        oczekiwaneTabele.push_back(tabela);
        const std::vector<Kol> jest = Kolumny(baza, tabela);
        const std::vector<Kol> ma = Oczekiwane(opis);
        // ASSERT ends the test before the loop could index past the end of a shorter jest.
        ASSERT_EQ(jest.size(), ma.size());
        for (std::size_t i = 0; i < ma.size(); ++i) EXPECT_EQ(jest[i], ma[i]) << "column " << i;
    }
    // No table beyond these, created in this order.
    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
    ASSERT_TRUE(t);
    std::vector<std::string> tabele;
    for (; !t->Eof(); t->Nastepny()) tabele.push_back(t->Pole("name"));
    EXPECT_EQ(tabele, oczekiwaneTabele);
}

TEST_F(SchematUstawien, FreshFileHasEveryIndex) {
    Baza baza = NowaBaza(plik_);
    Sprawdz(baza);
    for (const Indeks& ix : kIndeksy) {
        SCOPED_TRACE(ix.nazwa);
        // The index name is bound as a parameter; the query yields its owning table.
        Wynik<std::string> tabela = baza.Wartosc("SELECT tbl_name FROM sqlite_master WHERE type='index' AND name=?",
                                                 {ix.nazwa});
        ASSERT_TRUE(tabela);
        EXPECT_EQ(*tabela, ix.tabela);
        Wynik<TabelaZapytania> info = baza.Zapytanie("PRAGMA index_info(" + ix.nazwa + ")");
        ASSERT_TRUE(info);
        // Exactly one row from index_info means the index covers a single column.
        ASSERT_EQ(info->LiczbaWierszy(), 1u);
        EXPECT_EQ(info->Pole("name"), ix.kolumna);
        Wynik<TabelaZapytania> lista = baza.Zapytanie("PRAGMA index_list(" + ix.tabela + ")");
        ASSERT_TRUE(lista);
        // The unique flag comes only from index_list, so this scans the table's indexes for the
        // matching name.
        for (; !lista->Eof(); lista->Nastepny()) {
            if (lista->Pole("name") == ix.nazwa) {
                EXPECT_EQ(lista->Pole("unique"), ix.unikalny ? "1" : "0");
            }
        }
    }
    // Indexes that SQLite creates itself for constraints have NULL sql, so this counts only
    // explicitly created indexes against kIndeksy.
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"),
              std::to_string(kIndeksy.size()));
}

// Rows are inserted so the file holds data as well as schema. Each Baza lives in its own braces
// and is destroyed before the bytes are read and compared.
TEST_F(SchematUstawien, SecondRunLeavesTheFileByteForByte) {
    {
        Baza baza = NowaBaza(plik_);
        Sprawdz(baza);
        ASSERT_TRUE(baza.Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES (?, 1)", {"Fundusze"}));
        ASSERT_TRUE(baza.Wykonaj("INSERT INTO Lista (Nazwa) VALUES (?)", {"a"}));
    }
    const std::string przed = test::readFile(plik_);
    {
        Baza baza = NowaBaza(plik_);
        EXPECT_EQ(Sprawdz(baza), (std::vector<std::string>{"Sprawdzam tabele", "Sprawdzilem tabele podstawowe"}));
    }
    EXPECT_TRUE(test::readFile(plik_) == przed) << "the second run changed the file";
}

// The old table has three columns and one row. Afterwards exactly NRID, Size, MD5 and Del are
// appended after them. Other fresh-schema columns such as GRP or Rodz are not added, and the
// existing row reads MD5 as empty text.
TEST_F(SchematUstawien, OldPlikiGainsMd5AndOldRowsHoldEmptyText) {
    Baza baza = NowaBaza(plik_);
    ASSERT_TRUE(baza.WykonajSQL(
        "CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY, [NrSRV] INTEGER NOT NULL default \"\", "
        "[Nazwa] varchar(50) NOT NULL default \"\")"));
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO Pliki (NrSRV, Nazwa) VALUES (?, ?)", {5, "a.exe"}));
    Sprawdz(baza);

    const std::vector<Kol> kol = Kolumny(baza, "Pliki");
    std::vector<std::string> nazwy;
    for (const Kol& k : kol) nazwy.push_back(k.nazwa);
    EXPECT_EQ(nazwy, (std::vector<std::string>{"Id", "NrSRV", "Nazwa", "NRID", "Size", "MD5", "Del"}));
    EXPECT_EQ(kol[5], (Kol{"MD5", "varchar(32)", "1", "\"\"", "0"}));

    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT MD5, typeof(MD5) AS typ, Nazwa FROM Pliki");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->LiczbaWierszy(), 1u);
    EXPECT_EQ(t->Pole("Nazwa"), "a.exe");
    EXPECT_EQ(t->Pole("MD5"), "");
    EXPECT_EQ(t->Pole("typ"), "text");
}

// A column named "md5" is taken as MD5 already present. The empty OstatniBlad shows no ALTER was
// run, and the old type varchar(7) stays.
TEST_F(SchematUstawien, LowerCaseColumnCountsAsPresent) {
    Baza baza = NowaBaza(plik_);
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY, [md5] varchar(7))"));
    Wynik<Baza> swieza = Baza::Otworz(plik_, TrybOtwarcia::OdczytZapis, false);
    ASSERT_TRUE(swieza);
    DodajKolumne(*swieza, "Pliki", "MD5", "varchar(32) NOT NULL default \"\"");
    // The ALTER was never tried: it would have failed and left its text here.
    EXPECT_EQ(swieza->OstatniBlad(), "");
    const std::vector<Kol> kol = Kolumny(*swieza, "Pliki");
    ASSERT_EQ(kol.size(), 2u);
    EXPECT_EQ(kol[1].typ, "varchar(7)");
}

// DodajKolumne does not look up the table first. The ALTER fails and its SQLite message is left in
// OstatniBlad, with no exception thrown.
TEST_F(SchematUstawien, DodajKolumneOnAMissingTableTriesAndFailsQuietly) {
    Baza baza = NowaBaza(plik_);
    DodajKolumne(baza, "NieMa", "X", "varchar(1) NOT NULL default \"\"");
    EXPECT_NE(baza.OstatniBlad().find("no such table"), std::string::npos) << baza.OstatniBlad();
}

// The old Lista gains LstID, LstDT, LstTM, LstSPR, LstWL and Pliki, appended in that order. Pliki
// defaults to "0" here, unlike the fresh table, so the old row reads "1", "1", "0", concatenated
// "110".
TEST_F(SchematUstawien, OldListaGainsTheListColumnsWithTheirDefaults) {
    Baza baza = NowaBaza(plik_);
    ASSERT_TRUE(baza.WykonajSQL(
        "CREATE TABLE Lista ([NRId] INTEGER PRIMARY KEY, [Nazwa] varchar(50) NOT NULL default \"\", "
        "[NrSRV] INTEGER NOT NULL default \"\")"));
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO Lista (Nazwa, NrSRV) VALUES (?, ?)", {"stara", 1}));
    Sprawdz(baza);
    std::vector<Kol> kol = Kolumny(baza, "Lista");
    std::vector<std::string> nazwy;
    for (const Kol& k : kol) nazwy.push_back(k.nazwa + "=" + k.dflt);
    EXPECT_EQ(nazwy, (std::vector<std::string>{"NRId=", "Nazwa=\"\"", "NrSRV=\"\"", "LstID=\"\"", "LstDT=\"\"",
                                               "LstTM=\"\"", "LstSPR=\"1\"", "LstWL=\"1\"", "Pliki=\"0\""}));
    EXPECT_EQ(*baza.Wartosc("SELECT LstSPR || LstWL || Pliki FROM Lista"), "110");
}

// WL is NOT NULL with an empty-string default, so a row inserted without WL stores "" and WL=1
// matches only the row that set it.
TEST_F(SchematUstawien, LstGrpRowWithoutWlIsNotWatched) {
    Baza baza = NowaBaza(plik_);
    Sprawdz(baza);
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO LstGrp (Name, NI, NP, NZ, OnSRV) VALUES (?, 1, 1, 1, 1)", {"Akcje"}));
    ASSERT_TRUE(baza.Wykonaj("INSERT INTO LstGrp (Name, WL) VALUES (?, 1)", {"Fundusze"}));
    Wynik<TabelaZapytania> t = baza.Zapytanie("SELECT Name FROM LstGrp WHERE WL=1");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->LiczbaWierszy(), 1u);
    EXPECT_EQ(t->Pole("Name"), "Fundusze");
    EXPECT_EQ(*baza.Wartosc("SELECT WL FROM LstGrp WHERE Name=?", {"Akcje"}), "");
}

// A failed CREATE TABLE is logged as "Nie utworzyłem tabeli <name> : <SQLite error>" between the
// fixed opening and closing messages. The pass then continues, so later tables still exist.
TEST_F(SchematUstawien, FailingCreateIsLoggedAndThePassGoesOn) {
    Baza baza = NowaBaza(plik_);
    // An index named like a table makes its CREATE TABLE fail.
    ASSERT_TRUE(baza.WykonajSQL("CREATE TABLE x (a)"));
    ASSERT_TRUE(baza.WykonajSQL("CREATE INDEX Pobrane ON x (a)"));
    const std::vector<std::string> log = Sprawdz(baza);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "Sprawdzam tabele");
    EXPECT_EQ(log[1], "Nie utworzyłem tabeli Pobrane : there is already an index named Pobrane");
    EXPECT_EQ(log[2], "Sprawdzilem tabele podstawowe");
    EXPECT_FALSE(Kolumny(baza, "API_USER").empty());  // later steps still ran
}

// Tables the service created first keep its column types: FileVer keeps Wersja varchar(20) rather
// than varchar(32). The tables the service does not make are still created by Sprawdz.
TEST_F(SchematUstawien, ServiceTablesKeepTheirOwnDeclarations) {
    Baza baza = NowaBaza(plik_);
    UtworzTabeleUslugi(baza);
    Sprawdz(baza);
    const std::map<std::string, std::string> uslugi = {
        {"Rejestr", "NRId INTEGER; Nazwa varchar(20); Wart varchar(30)"},
        {"Portfel", "NRId INTEGER; Data varchar(10); Wart varchar(15); Prow varchar(15)"},
        {"FileVer",
         "NRId INTEGER; Nazwa varchar(50); Wersja varchar(20); MD varchar(32); ZIP varchar(50); Data varchar(10); "
         "Godz varchar(8)"},
    };
    for (const auto& [tabela, opis] : uslugi) {
        SCOPED_TRACE(tabela);
        EXPECT_EQ(Kolumny(baza, tabela), Oczekiwane(opis));
    }
    for (const char* t : {"Pobrane", "Indeks", "LstGrp"}) EXPECT_FALSE(Kolumny(baza, t).empty()) << t;
    // Exactly one index row is recorded for FileVer after both steps.
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='FileVer'"), "1");
}

// A second call adds nothing: the file still has six tables and no index of any kind.
TEST_F(SchematUstawien, ServiceCreatesNoIndexes) {
    Baza baza = NowaBaza(plik_);
    UtworzTabeleUslugi(baza);
    UtworzTabeleUslugi(baza);
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM sqlite_master WHERE type='table'"), "6");
    EXPECT_EQ(*baza.Wartosc("SELECT count(*) FROM sqlite_master WHERE type='index'"), "0");
}

}  // namespace
}  // namespace tamrisk
