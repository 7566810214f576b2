/*
 * Downloads the investment-group list from the server and merges it into the LstGrp table, and
 * writes the user's group choice and a pass's end-of-group record back into LstGrp.
 * PobierzListeInwestycji runs the download: it marks existing rows for checking and checks the
 * reply's digest. Then, in one transaction, it clears OnSrv on every row, inserts unknown groups,
 * sets NP or NZ where the stamps differ, and overwrites each row with the server's fields. The two
 * helpers build and bind a full-row UPDATE whose column order comes from kKolumnyLstGrp, so that
 * array and the bound values must stay in the order of LstInw_Index::Pole.
 */
#include "engine/investment_list.h"

#include <stdexcept>

#include "common/cp1250.h"
#include "common/day.h"
#include "engine/endpoints.h"
#include "engine/envelope.h"
#include "engine/private/sql_text.h"

namespace tamrisk {

// Indexed by LstInw_Index::Pole; both helpers below walk it by index, so reordering it changes
// which value lands in which column.
const std::array<const char*, LstInw_Index::LiczbaPol> kKolumnyLstGrp = {
    "Lp", "Name", "ChngDT", "ChngTI", "DateZP", "TimeZP", "Count", "G1",
    "G2", "G3", "G4", "G5", "G6", "G7", "AnFund"};

namespace {

// Every log line goes through here, so an empty log hook is simply skipped.
void Loguj(const HakiListyInwestycji& haki, const std::string& tekst) {
    if (haki.log) haki.log(tekst);
}

// "Update LstGrp SET Lp=?, ..., AnFund=?" + `dalej` + " WHERE Name=?"
std::string InstrukcjaPelnejAktualizacji(const std::string& dalej, bool zNazwa) {
    std::string sql = "UPDATE LstGrp SET ";
    bool pierwszy = true;
    // With zNazwa false the Name column is left out of SET and appears only in WHERE; with zNazwa
    // true the SET list has 15 placeholders, plus one for WHERE, 16 in all.
    for (int i = 0; i < LstInw_Index::LiczbaPol; ++i) {
        if (!zNazwa && i == LstInw_Index::Name) continue;
        if (!pierwszy) sql += ", ";
        sql += "[" + std::string(kKolumnyLstGrp[i]) + "]=?";
        pierwszy = false;
    }
    return sql + dalej + " WHERE [Name]=?";
}

// Binds values in the order InstrukcjaPelnejAktualizacji wrote the placeholders, skipping Name
// under the same condition, then appends the name for WHERE; the zNazwa given here must match the
// one used to build the SQL, or the counts differ by one.
WynikOperacji WykonajZPolami(Baza& baza, const std::string& sql, const LstInw_Index& g, bool zNazwa) {
    std::vector<std::string> p;
    for (int i = 0; i < LstInw_Index::LiczbaPol; ++i) {
        if (!zNazwa && i == LstInw_Index::Name) continue;
        p.push_back(g.pola[i]);
    }
    p.push_back(g.nazwa());
    return WykonajZTekstami(baza, sql, p);
}

}  // namespace

bool PobierzListeInwestycji(Baza& baza, KlientSerwera& klient, const std::filesystem::path& katalogDanych,
                            const HakiListyInwestycji& haki) {
    // Turns true only once a reply passes the digest check; later failures log and return it, so
    // the caller still sees true.
    bool wynik = false;
    Loguj(haki, "PobierzLstInw");
    // A failed query or transaction ends the download; a failed update or insert is
    // skipped silently, as every single statement of the merge.
    auto przerwij = [&](const std::string& blad) {
        Loguj(haki, "Błąd podczas pobierania listy inwestycji : " + blad);
        return wynik;
    };
    try {
        baza.WykonajSQL("Delete From LstGrp");

        // Kept for a table that is not empty: rows whose data folder is gone are
        // checked in full.
        auto zapytanie = baza.Zapytanie("Select * From LstGrp order by Name ASC");
        if (!zapytanie) return przerwij(zapytanie.error());
        auto& stare = *zapytanie;
        // Each existing row gets NP=1 and NZ=1 whether or not its folder exists; a missing folder
        // is only logged.
        if (stare.LiczbaWierszy() > 0) {
            auto t = Transakcja::Rozpocznij(baza);
            if (!t) return przerwij(t.error());
            for (stare.Pierwszy(); !stare.Eof(); stare.Nastepny()) {
                const std::string nazwa = stare.Pole("Name");
                if (!std::filesystem::exists(katalogDanych / "Data" / nazwa))
                    Loguj(haki, "Brak katalogu, wymuszam sprawdzenie : Data/" + nazwa);
                (void)baza.Wykonaj("UPDATE LstGrp SET NP=1, NZ=1 WHERE [Name]=?", {nazwa});
            }
            if (auto z = t->Zatwierdz(); !z) return przerwij(z.error());
        }
        Loguj(haki, "sprawdzona baza");

        const std::string odpowiedz = UtnijDoEND(klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw()));
        // A failed check returns false, leaving LstGrp with only the marks set above.
        if (!SprawdzMD5(odpowiedz, 6)) return wynik;

        wynik = true;
        if (haki.zapiszOstatniaAktualizacje) {
            const CzasLokalny teraz = haki.zegar();
            // The date is stored as a day text built from year, month and day, and the time in the
            // locale's long format.
            haki.zapiszOstatniaAktualizacje(DzienNaTekst(DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien)),
                                            FormatujCzasDlugi(teraz, haki.formaty));
        }
        Loguj(haki, "MD5 - OK (PobierzLstInw) ");

        // Past the digest line and the header line.
        const std::string dane = UsunLinieSkrotu(UsunLinieSkrotu(odpowiedz));
        if (dane.starts_with("MSG")) return wynik;  // a server message; the list stays as it is

        const auto rozbite = RozbijOdpowiedz(dane);
        // When the reply does not split into fields, no row is touched and the view is still
        // refreshed.
        if (rozbite.saPola) {
            Loguj(haki, "Przepisalem STR do tablicy");
            auto t = Transakcja::Rozpocznij(baza);
            if (!t) return przerwij(t.error());
            // Every row is first marked as absent from the server; only rows named in this reply
            // get OnSRV=1 again below, so groups the server no longer lists keep 0.
            baza.WykonajSQL("Update LstGrp SET OnSrv=0");
            for (const auto& wiersz : rozbite.tabela) {
                // A row without all 15 fields would merge half a group: not usable.
                if (wiersz.size() < LstInw_Index::LiczbaPol) continue;
                LstInw_Index g;
                // Server text is converted from CP1250 to UTF-8 before any lookup or write.
                for (int i = 0; i < LstInw_Index::LiczbaPol; ++i) g.pola[i] = Cp1250NaUtf8(wiersz[i]);
                const std::string& nazwa = g.nazwa();

                Loguj(haki, "Przerabiam : " + nazwa);
                auto znaleziony = baza.Zapytanie("SELECT * FROM LstGrp WHERE [Name]=?", {nazwa});
                if (!znaleziony) return przerwij(znaleziony.error());
                auto& istniejacy = *znaleziony;
                // A new group gets NI, NP, NZ and OnSRV set to 1; the full update below then fills
                // in its other fields.
                if (istniejacy.Eof()) {
                    Loguj(haki, "Nowa Inwestycja : " + nazwa);
                    (void)baza.Wykonaj("INSERT INTO LstGrp ([Name], NI, NP, NZ, OnSRV) VALUES (?, 1, 1, 1, 1)",
                                       {nazwa});
                } else {
                    Loguj(haki, "Znalazlem w bazie : " + nazwa);
                    // Differing change stamps (ChngDT/ChngTI) set NP and differing ZIP stamps
                    // (DateZP/TimeZP) set NZ; both compare against the stored row, so they must
                    // run before the full update overwrites those stamps.
                    if (istniejacy.Pole("ChngDT") != g.pola[LstInw_Index::ChngDT] ||
                        istniejacy.Pole("ChngTI") != g.pola[LstInw_Index::ChngTI]) {
                        Loguj(haki, "Rózne daty PRN " + nazwa);
                        (void)baza.Wykonaj("UPDATE LstGrp SET NP=1, OnSRV=1 WHERE [Name]=?", {nazwa});
                    }
                    if (istniejacy.Pole("DateZP") != g.pola[LstInw_Index::DateZP] ||
                        istniejacy.Pole("TimeZP") != g.pola[LstInw_Index::TimeZP]) {
                        Loguj(haki, "Rózne daty ZIP " + nazwa);
                        (void)baza.Wykonaj("UPDATE LstGrp SET NZ=1, OnSRV=1 WHERE [Name]=?", {nazwa});
                    }
                }
                // The full update runs for every usable row, new or known, writing all 15 fields
                // including Name and setting OnSRV=1.
                Loguj(haki, "Po petli");
                (void)WykonajZPolami(baza, InstrukcjaPelnejAktualizacji(", OnSRV=1", true), g, true);
            }
            if (auto z = t->Zatwierdz(); !z) return przerwij(z.error());
        }

        if (haki.odswiezWidok) {
            std::vector<PozycjaListyInwestycji> widok;
            // The view gets every LstGrp row, including those not on the server, ordered by G3.
            auto zapytanieWidoku = baza.Zapytanie("Select * From LstGrp  order by G3");
            if (!zapytanieWidoku) return przerwij(zapytanieWidoku.error());
            auto& lista = *zapytanieWidoku;
            for (lista.Pierwszy(); !lista.Eof(); lista.Nastepny())
                widok.push_back({lista.Pole("Name"), lista.Pole("G3")});
            haki.odswiezWidok(widok);
        }
    } catch (const std::exception& e) {
        // An exception from any step is logged with the same prefix, and the function still
        // returns wynik.
        Loguj(haki, std::string("Błąd podczas pobierania listy inwestycji : ") + e.what());
    }
    return wynik;
}

// A failed per-group update is ignored; only starting or committing the transaction decides the
// result. Names not present in LstGrp match no row and change nothing.
WynikOperacji ZapiszWyborGrup(Baza& baza, const std::vector<WyborGrupy>& wybor) {
    auto t = Transakcja::Rozpocznij(baza);
    if (!t) return Blad{t.error()};
    for (const auto& g : wybor) {
        if (g.wybrana)
            (void)baza.Wykonaj("UPDATE LstGrp SET WL='1' WHERE [Name]=?", {g.nazwa});
        else
            (void)baza.Wykonaj("UPDATE LstGrp SET WL='0', NI='0', NZ='0', NP='0' WHERE [Name]=?", {g.nazwa});
    }
    return t->Zatwierdz();
}

// Name is left out of SET and only selects the row, so a record cannot rename its group; NP and NZ
// are cleared and OnSRV set in the same statement.
WynikOperacji ZapiszGrupePoPrzebiegu(Baza& baza, const LstInw_Index& grupa) {
    return WykonajZPolami(baza, InstrukcjaPelnejAktualizacji(", NP='0', NZ='0', OnSRV=1", false), grupa, false);
}

}  // namespace tamrisk
