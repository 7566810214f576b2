/*
 * Describes the column layout of the fifteen portfolio tables and turns each layout into a CREATE
 * TABLE statement. Each table is an array of KolumnaPortfeli holding a column name and a varchar
 * length, and kTabele pairs those arrays with table names in the order the tables are created.
 * TabelePortfeli exposes kTabele as a span, and PolecenieTworzenia builds one statement per entry,
 * always putting NRId first. UtworzSchematPortfeli walks that span in order inside one
 * transaction.
 */
#include "store/portfolio_schema.h"

#include <array>

namespace tamrisk {
namespace {

// One array per table, columns in file order (NRId excluded).
constexpr KolumnaPortfeli kApiKoment[] = {
    {"Nr", 50}, {"x1", 15}, {"y1", 15}, {"x2", 15}, {"y2", 15}, {"Kol", 15}, {"FS", 15}, {"FN", 15},
    {"FC", 15}, {"FSt", 15}, {"Text", 15},
};

// API_TRENDY repeats the first five columns of API_KOMENT.
constexpr KolumnaPortfeli kApiTrendy[] = {
    {"Nr", 50}, {"x1", 15}, {"y1", 15}, {"x2", 15}, {"y2", 15},
};

// ULUBIONE is the only table here whose name lacks the API_ prefix.
constexpr KolumnaPortfeli kUlubione[] = {
    {"ID", 50}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15}, {"R5", 15},
};

constexpr KolumnaPortfeli kApiProwLst[] = {
    {"Nazwa", 50}, {"Rodzaj", 50}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15}, {"R5", 15},
};

constexpr KolumnaPortfeli kApiProw[] = {
    {"Numer", 50}, {"DO", 50}, {"Prow", 50}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15},
    {"R5", 15},
};

// Data is a varchar, so OperacjePortfela compares and orders day numbers as text; R1 to R15 follow
// ID.
constexpr KolumnaPortfeli kApiPortfel[] = {
    {"Portfel", 50}, {"Walor", 50}, {"WalorID", 10}, {"Szt", 50}, {"Kwota", 50}, {"Data", 50},
    {"Podatek", 50}, {"Prowizja", 50}, {"Operacja", 50}, {"WALUTA", 50}, {"WartJ", 50},
    {"DOKL", 50}, {"ID", 15}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15}, {"R5", 15},
    {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15}, {"R11", 15}, {"R12", 15},
    {"R13", 15}, {"R14", 15}, {"R15", 15},
};

// R1 to R15 fill typPortfelLst::r, and R10 is the only column the tray code updates.
constexpr KolumnaPortfeli kApiPortfelLst[] = {
    {"Nazwa", 50}, {"User", 10}, {"DataPrzel", 50}, {"Send_Data", 50}, {"Send_Value", 50},
    {"Send", 50}, {"Send_Rodz", 50}, {"Send_Warunek", 50}, {"Send_By", 50}, {"Send_Text", 50},
    {"ID", 15}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15}, {"R5", 15}, {"R6", 15}, {"R7", 15},
    {"R8", 15}, {"R9", 15}, {"R10", 15}, {"R11", 15}, {"R12", 15}, {"R13", 15}, {"R14", 15},
    {"R15", 15},
};

constexpr KolumnaPortfeli kApiGrpLst[] = {
    {"GRP", 50}, {"User", 50}, {"ID", 15}, {"R1", 15}, {"R2", 15}, {"R3", 15}, {"R4", 15},
    {"R5", 15}, {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15}, {"R11", 15},
    {"R12", 15}, {"R13", 15}, {"R14", 15}, {"R15", 15},
};

// API_PANEL is the widest table, with thirty R columns where most tables here have fifteen.
constexpr KolumnaPortfeli kApiPanel[] = {
    {"NAZWA", 50}, {"USER", 50}, {"CB_OUT", 50}, {"CB_PRZEBIEG", 50}, {"CB_ZA_OKRES", 50},
    {"DataStart", 50}, {"DataStop", 50}, {"PanelDat", 50}, {"PanelSKL", 50}, {"CB_SKL", 50},
    {"OFE_Zakladka", 50}, {"OFE_notStartDT", 50}, {"OFE_notStopDT", 50}, {"OFE_notOkres", 50},
    {"OFE_notRodzajWyk", 50}, {"OFE_notPrzebieg", 50}, {"OFE_kapStartDT", 50},
    {"OFE_kapStopDT", 50}, {"OFE_kapSKl", 50}, {"OFE_kapIdx", 50}, {"OFE_kapWykres", 50},
    {"OFE_kapPrzysz", 50}, {"OFE_kapDelta", 50}, {"OFE_transStartOFE", 50}, {"OFE_transSkl", 50},
    {"OFE_transInxSkl", 50}, {"OFE_transStartDT", 50}, {"OFE_transStopDT", 50},
    {"OFE_transRok", 50}, {"OFE_transMies", 50}, {"OFE_prowTbl", 50}, {"OFE_prowSkl", 50},
    {"OFE_prowIdx", 50}, {"OFE_prowStartDT", 50}, {"OFE_prowStopDT", 50},
    {"OFE_prowRozciagnij", 50}, {"OFE_zarzRok", 50}, {"OFE_zarzOpl", 50}, {"OFE_zarzIdx", 50},
    {"OFE_zarzKap", 50}, {"OFE_zarzSkl", 50}, {"OFE_zarzRozciagnij", 50}, {"OFE_mrOkres", 50},
    {"OFE_mrRok", 50}, {"OFE_mrMies", 50}, {"OFE_mrRodz", 50}, {"ID", 15}, {"R1", 15}, {"R2", 15},
    {"R3", 15}, {"R4", 15}, {"R5", 15}, {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15},
    {"R11", 15}, {"R12", 15}, {"R13", 15}, {"R14", 15}, {"R15", 15}, {"R16", 15}, {"R17", 15},
    {"R18", 15}, {"R19", 15}, {"R20", 15}, {"R21", 15}, {"R22", 15}, {"R23", 15}, {"R24", 15},
    {"R25", 15}, {"R26", 15}, {"R27", 15}, {"R28", 15}, {"R29", 15}, {"R30", 15},
};

// OPIS is declared 255 long while RODZ is 1; only the number placed in the type text differs.
constexpr KolumnaPortfeli kApiPrzebiegi[] = {
    {"NAZWA", 50}, {"PLIK", 50}, {"PANEL", 20}, {"GRUBOSC", 2}, {"KOLOR", 15}, {"SLUPEK", 15},
    {"RODZ", 1}, {"JEDN", 3}, {"OPIS", 255}, {"ID", 15}, {"R1", 15}, {"R2", 15}, {"R3", 15},
    {"R4", 15}, {"R5", 15}, {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15},
    {"R11", 15}, {"R12", 15}, {"R13", 15}, {"R14", 15}, {"R15", 15},
};

constexpr KolumnaPortfeli kApiGrp[] = {
    {"Nazwa", 50}, {"Hide", 1}, {"UST1", 10}, {"UST2", 10}, {"ID", 15}, {"R1", 15}, {"R2", 15},
    {"R3", 15}, {"R4", 15}, {"R5", 15}, {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15},
    {"R11", 15}, {"R12", 15}, {"R13", 15}, {"R14", 15}, {"R15", 15},
};

constexpr KolumnaPortfeli kApiKosztyStale[] = {
    {"Nazwa", 50}, {"NrPort", 2}, {"Freq", 1}, {"Okr", 1}, {"Sposob", 1}, {"Data", 10},
    {"Wart", 15}, {"KAll", 1},
};

constexpr KolumnaPortfeli kApiZlecStale[] = {
    {"Nazwa", 50}, {"NrPort", 2}, {"Start", 10}, {"Stop", 1}, {"Freq", 1}, {"PopUp", 1}, {"Jed", 3},
    {"Wart", 15},
};

// Parent is matched by SzczegolyZlecenia against the decimal text of an order's NRId, although it
// is declared with length 2.
constexpr KolumnaPortfeli kApiZlecStaleDetal[] = {
    {"Nazwa", 50}, {"Parent", 2}, {"ID", 10}, {"Udzial", 1}, {"Prow", 1},
};

// Nazwa here is what NazwaUzytkownika returns for a portfolio's User text.
constexpr KolumnaPortfeli kApiUser[] = {
    {"GRUPA", 5}, {"Nazwa", 50}, {"Imie", 20}, {"Nazw", 30}, {"Mail", 30}, {"Tel", 15},
    {"UST1", 10}, {"UST2", 10}, {"Hide", 50}, {"ID", 15}, {"R1", 15}, {"R2", 15}, {"R3", 15},
    {"R4", 15}, {"R5", 15}, {"R6", 15}, {"R7", 15}, {"R8", 15}, {"R9", 15}, {"R10", 15},
    {"R11", 15}, {"R12", 15}, {"R13", 15}, {"R14", 15}, {"R15", 15}, {"R16", 15}, {"R17", 15},
    {"R18", 15}, {"R19", 15}, {"R20", 15}, {"R21", 15}, {"R22", 15}, {"R23", 15}, {"R24", 15},
    {"R25", 15}, {"R26", 15}, {"R27", 15}, {"R28", 15}, {"R29", 15}, {"R30", 15},
};

// Entry order is the creation order, and the array type fixes the count at fifteen.
constexpr std::array<TabelaPortfeli, 15> kTabele{{
    {"API_KOMENT", kApiKoment},
    {"API_TRENDY", kApiTrendy},
    {"ULUBIONE", kUlubione},
    {"API_PROW_LST", kApiProwLst},
    {"API_PROW", kApiProw},
    {"API_PORTFEL", kApiPortfel},
    {"API_PORTFEL_LST", kApiPortfelLst},
    {"API_GRP_LST", kApiGrpLst},
    {"API_PANEL", kApiPanel},
    {"API_PRZEBIEGI", kApiPrzebiegi},
    {"API_GRP", kApiGrp},
    {"API_KOSZTY_STALE", kApiKosztyStale},
    {"API_ZLEC_STALE", kApiZlecStale},
    {"API_ZLEC_STALE_DETAL", kApiZlecStaleDetal},
    {"API_USER", kApiUser},
}};

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole program.
std::span<const TabelaPortfeli> TabelePortfeli() { return kTabele; }

std::string PolecenieTworzenia(const TabelaPortfeli& tabela) {
    std::string sql = "CREATE TABLE ";
    sql += tabela.nazwa;
    // INTEGER PRIMARY KEY makes NRId the SQLite rowid, so an insert without NRId gets the next
    // number.
    sql += " ([NRId] INTEGER PRIMARY KEY";
    // For API_TRENDY this yields CREATE TABLE API_TRENDY ([NRId] INTEGER PRIMARY KEY, [Nr]
    // varchar(50) NOT NULL default "", [x1] varchar(15) NOT NULL default "", and so on), with the
    // remaining three columns in the same form.
    for (const KolumnaPortfeli& kolumna : tabela.kolumny) {
        sql += ", [";
        sql += kolumna.nazwa;
        sql += "] varchar(";
        sql += std::to_string(kolumna.dlugosc);
        // SQLite does not enforce a varchar length, so longer values, such as five-digit days in
        // Stop, are stored whole.
        sql += ") NOT NULL default \"\"";
    }
    sql += ")";
    return sql;
}

}  // namespace tamrisk
