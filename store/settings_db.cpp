/*
 * Brings settings.db to its schema by building each table's CREATE TABLE statement with a small
 * column builder and running it with IF NOT EXISTS, then adding the columns and indexes that older
 * files lack. Tabela collects columns in call order, and Create() turns them into one statement;
 * each table has a factory function that returns a fresh Tabela. SprawdzTabele walks the tables in
 * a fixed order, creating each one before upgrading it. UtworzTabeleUslugi creates a smaller set
 * the same way, with no logging, indexes or column additions.
 */
#include "store/settings_db.h"

#include <cctype>
#include <string>
#include <vector>

namespace tamrisk {
namespace {

// Every column after the row id is NOT NULL default "" (the INTEGER ones too:
// a row inserted without them holds the empty text), except the few declared
// bare, with their type alone.
struct Kolumna {
    std::string nazwa;
    std::string typ;
    // True only for columns added through bez(); Deklaracja then emits the type alone.
    bool bezOgraniczen = false;
};

// For example, a varchar(50) column is declared as varchar(50) NOT NULL default "", while Body of
// Nad, added with bez, is declared just Text.
std::string Deklaracja(const Kolumna& k) { return k.bezOgraniczen ? k.typ : k.typ + " NOT NULL default \"\""; }

// Builder for one table: each k, r or bez call appends columns and returns the same object, so a
// table is written as one chained expression whose call order is the column order in a newly
// created file.
class Tabela {
public:
    // pierwsza names the INTEGER PRIMARY KEY column that Create() always puts first; Pliki passes
    // Id and LstGrp passes NRID, while the other tables keep NRId.
    Tabela(std::string nazwa, std::string pierwsza = "NRId") : nazwa_(std::move(nazwa)), pierwsza_(std::move(pierwsza)) {}

    Tabela& k(std::string nazwa, std::string typ) {
        kolumny_.push_back({std::move(nazwa), std::move(typ), false});
        return *this;
    }
    // Several columns of one type.
    Tabela& k(std::initializer_list<const char*> nazwy, const std::string& typ) {
        for (const char* n : nazwy) k(n, typ);
        return *this;
    }
    // R1 ... Rn, varchar(15) unless said otherwise.
    Tabela& r(int n, const std::string& typ = "varchar(15)") {
        // For n = 5 this appends R1, R2, R3, R4, R5, in that order and all of one type.
        for (int i = 1; i <= n; ++i) k("R" + std::to_string(i), typ);
        return *this;
    }
    // A column declared with its type alone: no NOT NULL, no default.
    Tabela& bez(std::string nazwa, std::string typ) {
        kolumny_.push_back({std::move(nazwa), std::move(typ), true});
        return *this;
    }

    const std::string& nazwa() const { return nazwa_; }

    std::string Create() const {
        // IF NOT EXISTS leaves an existing table untouched even when its columns differ, so older
        // files get new columns only through DodajKolumne. For Pobrane the result is CREATE TABLE
        // IF NOT EXISTS Pobrane ([NRId] INTEGER PRIMARY KEY, [Plik] varchar(50) NOT NULL default
        // "", [Data] ..., [Godz] ...).
        std::string sql = "CREATE TABLE IF NOT EXISTS " + nazwa_ + " ([" + pierwsza_ + "] INTEGER PRIMARY KEY";
        for (const Kolumna& kol : kolumny_) sql += ", [" + kol.nazwa + "] " + Deklaracja(kol);
        return sql + ")";
    }

private:
    std::string nazwa_;
    std::string pierwsza_;
    std::vector<Kolumna> kolumny_;
};

// Type texts shared by the table factories below; a column's declared length is part of its type
// text.
const std::string V10 = "varchar(10)";
const std::string V15 = "varchar(15)";
const std::string V50 = "varchar(50)";
const std::string INT = "INTEGER";

Tabela Nad() {
    return Tabela("Nad").k("OdpNa", INT).k("Lst", INT).k("Temat", V50).k("Nadawca", V50).bez("Body", "Text");
}

Tabela Pliki() {
    return Tabela("Pliki", "Id")
        .k("NrSRV", INT)
        .k("GRP", INT)
        .k("Nazwa", V50)
        .k("Rodz", INT)
        .k("IsFolder", INT)
        .k("Opis", "varchar(255)")
        .k("NRID", "varchar(32)")
        .k("Size", V10)
        .k("MD5", "varchar(32)")
        .k("Del", "varchar(1)")
        .k("Data", V10);
}

// Created without LstSPR and LstWL: the upgrade adds them, as it does for older files.
Tabela Lista() {
    return Tabela("Lista")
        .k("Nazwa", V50)
        .k("Numer", INT)
        .k("Upr", INT)
        .k("NrSRV", INT)
        .k("Opis", "varchar(255)")
        .k("LstID", "varchar(5)")
        .k("LstDT", V10)
        .k("Pliki", "varchar(1)")
        .k("WL", "varchar(1)")
        .k("LstTM", "varchar(8)");
}

Tabela Pobrane() { return Tabela("Pobrane").k("Plik", V50).k("Data", V10).k("Godz", V10); }

Tabela Foto() { return Tabela("Foto").k("ID", V10).k("MD5", "varchar(255)"); }

Tabela LstSet() { return Tabela("LstSet").k("Nazwa", V10).k("Wart", V50); }

// The type of Wersja is a parameter: SprawdzTabele passes varchar(32) and UtworzTabeleUslugi
// passes varchar(20). Whichever call creates the table first fixes the type, because the later
// CREATE is skipped.
Tabela FileVer(const std::string& typWersji) {
    return Tabela("FileVer")
        .k("Nazwa", V50)
        .k("Wersja", typWersji)
        .k("MD", "varchar(32)")
        .k("ZIP", V50)
        .k("Data", V10)
        .k("Godz", "varchar(8)");
}

Tabela IndeksTabela() {
    return Tabela("Indeks")
        .k("Lp", INT)
        .k("GRP", "varchar(100)")
        .k("PLK", "varchar(100)")
        .k("FN", "varchar(255)")
        .k("TCK", V10)
        .k("ZIP", "varchar(20)")
        .k("OD", V10)
        .k("DO", V10)
        .k({"G1", "G2", "G3", "G4", "G5", "G6", "G7"}, V50)
        .k("LA", V15)
        .k("WK", V15)
        .k("DWK", V15)
        .k("CZ", "varchar(20)")
        .k("DCZ", "varchar(20)")
        .r(10, V50);
}

Tabela LstGrp() {
    return Tabela("LstGrp", "NRID")
        .k("Lp", "varchar(3)")
        .k("Name", V50)
        .k("ChngDT", V10)
        .k("ChngTI", "varchar(8)")
        .k("DateZP", V10)
        .k("TimeZP", "varchar(8)")
        .k("Count", V10)
        .k({"G1", "G2", "G3", "G4", "G5", "G6", "G7"}, V50)
        .k("AnFund", V50)
        .k({"WL", "NP", "NZ", "NI", "OnSRV"}, INT);
}

Tabela Ulubione() { return Tabela("ULUBIONE").k("ID", V50).r(5); }

Tabela ApiProwLst() { return Tabela("API_PROW_LST").k("Nazwa", V50).k("Rodzaj", V50).r(5); }

Tabela ApiProw() { return Tabela("API_PROW").k("Numer", V50).k("DO", V50).k("Prow", V50).r(5); }

Tabela ApiPortfel() {
    return Tabela("API_PORTFEL")
        .k({"Portfel", "Walor"}, V50)
        .k("WalorID", V10)
        .k({"Szt", "Kwota", "Data", "Podatek", "Prowizja", "Operacja", "WALUTA", "WartJ", "DOKL"}, V50)
        .k("ID", V15)
        .r(15);
}

Tabela ApiPortfelLst() {
    return Tabela("API_PORTFEL_LST")
        .k("Nazwa", V50)
        .k("User", V10)
        .k({"DataPrzel", "Send_Data", "Send_Value", "Send", "Send_Rodz", "Send_Warunek", "Send_By", "Send_Text"}, V50)
        .k("ID", V15)
        .r(15);
}

Tabela ApiGrpLst() { return Tabela("API_GRP_LST").k("GRP", V50).k("User", V50).k("ID", V15).r(15); }

Tabela ApiPanel() {
    return Tabela("API_PANEL")
        .k({"NAZWA", "USER", "CB_OUT", "CB_PRZEBIEG", "CB_ZA_OKRES", "DataStart", "DataStop", "PanelDat",
            "PanelSKL", "CB_SKL", "OFE_Zakladka", "OFE_notStartDT", "OFE_notStopDT", "OFE_notOkres",
            "OFE_notRodzajWyk", "OFE_notPrzebieg", "OFE_kapStartDT", "OFE_kapStopDT", "OFE_kapSKl", "OFE_kapIdx",
            "OFE_kapWykres", "OFE_kapPrzysz", "OFE_kapDelta", "OFE_transStartOFE", "OFE_transSkl",
            "OFE_transInxSkl", "OFE_transStartDT", "OFE_transStopDT", "OFE_transRok", "OFE_transMies",
            "OFE_prowTbl", "OFE_prowSkl", "OFE_prowIdx", "OFE_prowStartDT", "OFE_prowStopDT",
            "OFE_prowRozciagnij", "OFE_zarzRok", "OFE_zarzOpl", "OFE_zarzIdx", "OFE_zarzKap", "OFE_zarzSkl",
            "OFE_zarzRozciagnij", "OFE_mrOkres", "OFE_mrRok", "OFE_mrMies", "OFE_mrRodz"},
           V50)
        .k("ID", V15)
        .r(30);
}

Tabela ApiPrzebiegi() {
    return Tabela("API_PRZEBIEGI")
        .k("NAZWA", V50)
        .k("PLIK", V50)
        .k("PANEL", "varchar(20)")
        .k("GRUBOSC", "varchar(2)")
        .k("KOLOR", V15)
        .k("SLUPEK", V15)
        .k("RODZ", "varchar(1)")
        .k("JEDN", "varchar(3)")
        .k("OPIS", "varchar(255)")
        .k("ID", V15)
        .r(15);
}

Tabela ApiGrp() {
    return Tabela("API_GRP").k("Nazwa", V50).k("Hide", "varchar(1)").k("UST1", V10).k("UST2", V10).k("ID", V15).r(15);
}

Tabela ApiUser() {
    // GRUPA's declared type really is the text INTEGER "" (an empty quoted
    // identifier after the type name), with no constraint.
    return Tabela("API_USER")
        .bez("GRUPA", "INTEGER \"\"")
        .k("Nazwa", V50)
        .k("Imie", "varchar(20)")
        .k("Nazw", "varchar(30)")
        .k("Mail", "varchar(30)")
        .k("Tel", V15)
        .k("UST1", V10)
        .k("UST2", V10)
        .k("Hide", V50)
        .k("ID", V15)
        .r(30);
}

Tabela Rejestr() { return Tabela("Rejestr").k("Nazwa", "varchar(20)").k("Wart", "varchar(30)"); }

Tabela Portfel() { return Tabela("Portfel").k("Data", V10).k("Wart", V15).k("Prow", V15); }

// Compares ASCII letters without regard to case, so "nrid" matches "NRID". The cast to unsigned
// char keeps bytes above 127 valid input for toupper. Texts of different lengths never match.
bool RowneWielkimi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Logs only when the statement fails and a log was given; success is silent.
void Utworz(Baza& baza, const Tabela& t, const LogWiersza& log) {
    if (!baza.WykonajSQL(t.Create()) && log) {
        log("Nie utworzyłem tabeli " + t.nazwa() + " : " + baza.OstatniBlad());
    }
}

// Builds, for example, CREATE UNIQUE INDEX IF NOT EXISTS IDX_Pliki ON Pliki (Id ASC). IF NOT
// EXISTS lets the same file be checked again without an error for indexes already there.
void UtworzIndeks(Baza& baza, std::string_view nazwa, std::string_view tabela, std::string_view kolumna, bool unikalny) {
    std::string sql = unikalny ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ";
    sql += std::string(nazwa) + " ON " + std::string(tabela) + " (" + std::string(kolumna) + " ASC)";
    baza.WykonajSQL(sql);  // a failing index passes silently
}

const char* const kPusteVarchar15 = "varchar(15) NOT NULL default \"\"";

// Used for API_PORTFEL and API_PORTFEL_LST. On a table just created, these sixteen columns already
// exist and each call returns without a change; on an older file, the missing ones are appended.
void KolumnyIdR15(Baza& baza, std::string_view tabela) {
    DodajKolumne(baza, tabela, "ID", kPusteVarchar15);
    for (int i = 1; i <= 15; ++i) DodajKolumne(baza, tabela, "R" + std::to_string(i), kPusteVarchar15);
}

}  // namespace

void DodajKolumne(Baza& baza, std::string_view tabela, std::string_view kolumna, std::string_view deklaracja) {
    Wynik<TabelaZapytania> info = baza.Zapytanie("PRAGMA TABLE_INFO(" + std::string(tabela) + ")");
    if (info) {
        for (info->Pierwszy(); !info->Eof(); info->Nastepny()) {
            Wynik<std::string> nazwa = info->PoleWynik("name");
            if (nazwa && RowneWielkimi(*nazwa, kolumna)) return;
        }
    }
    // ADD COLUMN appends at the end of the table, so an upgraded file can order its columns
    // differently from a newly created one.
    baza.WykonajSQL("ALTER TABLE " + std::string(tabela) + " ADD COLUMN [" + std::string(kolumna) + "] " +
                    std::string(deklaracja));
}

void SprawdzTabele(Baza& baza, const LogWiersza& log) {
    if (log) log("Sprawdzam tabele");

    // Each table's column additions and indexes come after its Utworz, so on a new file they find
    // the table already there.
    Utworz(baza, Nad(), log);

    Utworz(baza, Pliki(), log);
    // These reach only files whose Pliki lacks the column; a new Pliki already has all four from
    // Pliki().
    DodajKolumne(baza, "Pliki", "NRID", "varchar(32) NOT NULL default \"\"");
    DodajKolumne(baza, "Pliki", "Size", "varchar(10) NOT NULL default \"\"");
    DodajKolumne(baza, "Pliki", "MD5", "varchar(32) NOT NULL default \"\"");
    DodajKolumne(baza, "Pliki", "Del", "varchar(1) NOT NULL default \"\"");
    UtworzIndeks(baza, "IDX_Pliki", "Pliki", "Id", true);

    Utworz(baza, Lista(), log);
    // Unique: no two Lista rows can share an NrSRV, and on an existing file that holds such
    // duplicates the index creation fails silently.
    UtworzIndeks(baza, "IDX_Lista", "Lista", "NrSRV", true);
    DodajKolumne(baza, "Lista", "LstID", "varchar(5) NOT NULL default \"\"");
    DodajKolumne(baza, "Lista", "LstDT", "varchar(10) NOT NULL default \"\"");
    DodajKolumne(baza, "Lista", "LstTM", "varchar(8) NOT NULL default \"\"");
    // LstSPR and LstWL are not in Lista(), so they are always added here, with default "1". The
    // other columns are added only on files that lack them, so a new Lista keeps the declarations
    // from Lista(); Pliki, for instance, keeps default "" rather than "0".
    DodajKolumne(baza, "Lista", "LstSPR", "varchar(1) NOT NULL default \"1\"");
    DodajKolumne(baza, "Lista", "LstWL", "varchar(1) NOT NULL default \"1\"");
    DodajKolumne(baza, "Lista", "Pliki", "varchar(1) NOT NULL default \"0\"");

    Utworz(baza, Pobrane(), log);

    Utworz(baza, Foto(), log);
    UtworzIndeks(baza, "IDX_FOTO", "Foto", "ID", false);

    Utworz(baza, LstSet(), log);
    UtworzIndeks(baza, "IDX_LSTSET", "LstSet", "Nazwa", false);

    Utworz(baza, FileVer("varchar(32)"), log);
    UtworzIndeks(baza, "IDX_FILEVER", "FileVer", "Nazwa", false);

    Utworz(baza, IndeksTabela(), log);
    UtworzIndeks(baza, "IDX_Indeks", "Indeks", "GRP", false);
    UtworzIndeks(baza, "IDX_Indeks2", "Indeks", "Lp", false);
    UtworzIndeks(baza, "IDX_Indeks3", "Indeks", "G1", false);

    Utworz(baza, LstGrp(), log);

    Utworz(baza, Ulubione(), log);
    Utworz(baza, ApiProwLst(), log);
    Utworz(baza, ApiProw(), log);

    Utworz(baza, ApiPortfel(), log);
    KolumnyIdR15(baza, "API_PORTFEL");

    Utworz(baza, ApiPortfelLst(), log);
    KolumnyIdR15(baza, "API_PORTFEL_LST");

    Utworz(baza, ApiGrpLst(), log);
    Utworz(baza, ApiPanel(), log);
    Utworz(baza, ApiPrzebiegi(), log);
    Utworz(baza, ApiGrp(), log);
    Utworz(baza, ApiUser(), log);

    if (log) log("Sprawdzilem tabele podstawowe");
}

// Unlike SprawdzTabele, this logs nothing, adds no columns and builds no index, so an older table
// keeps whatever columns it had.
void UtworzTabeleUslugi(Baza& baza) {
    // Failures are ignored: the service goes on with what it has.
    for (const Tabela& t : {Rejestr(), Pobrane(), Portfel(), FileVer("varchar(20)"), IndeksTabela(), LstGrp()}) {
        baza.WykonajSQL(t.Create());
    }
}

}  // namespace tamrisk
