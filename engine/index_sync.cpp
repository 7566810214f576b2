/*
 * Keeps a group's rows of the Indeks table and the in-memory listaIndeksu in step with the server.
 * PobierzIdxFull downloads the group's index, replaces its rows inside one transaction and then
 * reloads the list. WczytajIndexZBazy builds the same semicolon lines from the stored rows
 * instead. ZapiszIndexNew writes each used header slot's last value, change and day range into the
 * matching rows and into the rows that point to them through G7. Database and parsing failures are
 * caught and logged with an "EXCEPT" prefix rather than thrown to the caller.
 */
#include "engine/index_sync.h"

#include <charconv>
#include <stdexcept>
#include <unordered_map>

#include "common/cp1250.h"
#include "common/day.h"
#include "engine/endpoints.h"
#include "engine/private/sql_text.h"

namespace tamrisk {

// Accepts an optional leading "+" and needs the whole text to parse. Empty text, trailing
// characters or overflow give 0, so "+12" gives 12, "12a" gives 0 and "-3" gives -3.
std::int32_t LiczbaLubZero(std::string_view tekst) {
    std::int32_t v = 0;
    if (!tekst.empty() && tekst.front() == '+') tekst.remove_prefix(1);
    const auto* koniec = tekst.data() + tekst.size();
    const auto [ptr, ec] = std::from_chars(tekst.data(), koniec, v);
    if (tekst.empty() || ec != std::errc{} || ptr != koniec) return 0;
    return v;
}

// Writes the five fields in the order given, each followed by ";", so "a","b","c","d","e" becomes
// "a;b;c;d;e;".
std::string LiniaListyIndeksu(std::string_view plk, std::string_view do_, std::string_view zip,
                              std::string_view od, std::string_view g7) {
    std::string l;
    for (auto pole : {plk, do_, zip, od, g7}) l.append(pole).push_back(';');
    return l;
}

namespace {

// The column count of an index row; it matches the 30 columns and placeholders of kWstawIndeks.
constexpr std::size_t kPolaIndeksu = 30;

constexpr const char* kWstawIndeks =
    "INSERT INTO Indeks ([Lp], [GRP], [PLK], [FN], [TCK], [ZIP], [OD], [DO], [G1], [G2], [G3], [G4], [G5], "
    "[G6], [G7], [LA], [WK], [DWK], [CZ], [DCZ], [R1], [R2], [R3], [R4], [R5], [R6], [R7], [R8], [R9], [R10]) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace

// The list is cleared first. A failed query leaves it empty; an exception part-way leaves the rows
// added so far.
void PrzeladujListeIndeksu(KontekstSilnika& k) {
    k.listaIndeksu.clear();
    try {
        auto zapytanie = k.baza.Zapytanie("SELECT Lp, R1, GRP, G2, G3, PLK, G7, R9, R10  FROM Indeks ORDER BY Lp");
        if (!zapytanie) {
            k.Loguj("EXCEPT Line 2349: " + zapytanie.error());
            return;
        }
        auto& t = *zapytanie;
        // Parents by Lp as text; the first row of a number wins, as a lookup would find it.
        std::unordered_map<std::string, std::pair<std::string, std::string>> daty;
        // First pass: maps Lp text to the row's R9 and R10; try_emplace keeps the first row for a
        // repeated Lp.
        for (t.Pierwszy(); !t.Eof(); t.Nastepny()) daty.try_emplace(t.Pole("Lp"), t.Pole("R9"), t.Pole("R10"));

        for (t.Pierwszy(); !t.Eof(); t.Nastepny()) {
            AllFunds f;
            f.R1 = t.Pole("R1");
            f.PLK = t.Pole("PLK");
            f.Lp = LiczbaLubZero(t.Pole("Lp"));
            f.G3 = t.Pole("G3");
            f.GRP = t.Pole("GRP");
            const std::string g7 = t.Pole("G7");
            f.G7 = LiczbaLubZero(g7);
            f.G2 = t.Pole("G2");
            f.R9 = t.Pole("R9");
            f.R10 = t.Pole("R10");
            // A row whose G7 names a parent Lp takes the parent's R9 and R10, but only when both
            // are non-empty. For example, G7 "5" with a row of Lp "5" holding R9 "x" and R10 "y"
            // gives x and y. The match is on the raw text, so "+5" does not find "5".
            if (!g7.empty()) {
                const auto rodzic = daty.find(g7);
                if (rodzic != daty.end() && !rodzic->second.first.empty() && !rodzic->second.second.empty()) {
                    f.R9 = rodzic->second.first;
                    f.R10 = rodzic->second.second;
                }
            }
            k.listaIndeksu.push_back(std::move(f));
        }
    } catch (const std::exception& e) {
        k.Loguj(std::string("EXCEPT Line 2349: ") + e.what());
    }
}

bool PobierzIdxFull(KontekstSilnika& k, const std::string& grupa, std::vector<std::string>& lista) {
    OdcinekLogu odcinek(k.log, "PobierzIdxFull", {}, k.mierzony());
    bool wynik = false;
    try {
        const std::string odpowiedz =
            UtnijDoEND(k.klient.ZapytajSerwer(endpoint::kLstIdx, endpoint::LstIdx(Utf8NaCp1250(grupa))));
        // A reply without "<END>" is empty after cutting, and an empty reply is the only one
        // SprawdzMD5 refuses.
        if (!SprawdzMD5(odpowiedz, 7, k.logSkrotu())) return false;

        k.LogujSz("PobierzIdxFull - MD5 OK");
        (void)k.baza.Wykonaj("DELETE FROM Indeks WHERE GRP=?", {grupa});
        // From here the result stays true, even if the later inserts or the commit fail.
        wynik = true;

        // The whole reply is split: the digest line becomes a first row without fields.
        const auto rozbite = RozbijOdpowiedz(odpowiedz);
        // When no row has fields, the group's old rows stay deleted and the list is not reloaded.
        if (rozbite.saPola) {
            (void)k.baza.Wykonaj("DELETE FROM Indeks WHERE GRP=?", {grupa});
            // The inserts run in one transaction so that they are committed together.
            auto t = Transakcja::Rozpocznij(k.baza);
            if (!t) {
                k.Loguj("EXCEPT Line 2456: " + t.error());
                return wynik;
            }
            k.LogujSz("PobierzIdxFull - Przepisałem do tablicy");
            std::string blad;
            try {
                std::vector<std::string> pola(kPolaIndeksu);
                for (std::size_t w = 1; w < rozbite.tabela.size(); ++w) {
                    const auto& wiersz = rozbite.tabela[w];
                    // Half a row would store an instrument with wrong columns: skip it.
                    if (wiersz.size() < kPolaIndeksu) continue;
                    for (std::size_t i = 0; i < kPolaIndeksu; ++i) pola[i] = Cp1250NaUtf8(wiersz[i]);
                    // Positions 2, 7, 5, 6 and 14 are the PLK, DO, ZIP, OD and G7 columns in
                    // kWstawIndeks order. The stored GRP is the row's own field 1, not the
                    // requested name.
                    lista.push_back(LiniaListyIndeksu(pola[2], pola[7], pola[5], pola[6], pola[14]));
                    (void)WykonajZTekstami(k.baza, kWstawIndeks, pola);
                }
            } catch (const std::exception& e) {
                // An exception ends the insert loop, but the commit below still keeps the rows
                // inserted before it.
                blad = e.what();
            }
            (void)t->Zatwierdz();
            // Reloaded after the commit so that listaIndeksu reflects the new rows, parent dates
            // included.
            PrzeladujListeIndeksu(k);
            if (!blad.empty()) {
                k.Loguj("EXCEPT Line 2456: " + blad);
                return wynik;
            }
            k.LogujSz("PobierzIdxFull - Dopisałem do bazy");
        }
    } catch (const std::exception& e) {
        k.Loguj(std::string("EXCEPT Line 2456: ") + e.what());
    }
    return wynik;
}

bool WczytajIndexZBazy(KontekstSilnika& k, const std::string& grupa, std::vector<std::string>& lista) {
    bool wynik = false;
    k.LogujSz("Wczytaj Index Z Bazy");
    try {
        auto zapytanie = k.baza.Zapytanie("SELECT PLK, DO, ZIP, OD, G7 FROM Indeks WHERE GRP=? ORDER BY PLK", {grupa});
        if (!zapytanie) {
            // On any failure the caller gets an empty list, not a partial one.
            lista.clear();
            k.Loguj("EXCEPT Line 2505: " + zapytanie.error());
            k.LogujSz("Zamknął baze");
            k.LogujSz("Zwolnił pamięć");
            return false;
        }
        auto& t = *zapytanie;
        lista.clear();
        k.LogujSz("W Bazie : " + grupa + " Jest Rekordów : " + std::to_string(t.LiczbaWierszy()));
        k.LogujSz("Przed petla");
        for (t.Pierwszy(); !t.Eof(); t.Nastepny()) {
            k.LogujSz("WczytajIndexZBazy : " + grupa + " Plik : " + t.Pole("PLK"));
            lista.push_back(LiniaListyIndeksu(t.Pole("PLK"), t.Pole("DO"), t.Pole("ZIP"), t.Pole("OD"), t.Pole("G7")));
        }
        k.LogujSz("Po petli");
        wynik = true;
    } catch (const std::exception& e) {
        lista.clear();
        k.Loguj(std::string("EXCEPT Line 2505: ") + e.what());
    }
    k.LogujSz("Zamknął baze");
    k.LogujSz("Zwolnił pamięć");
    return wynik;
}

// Formats an integer holding four decimal places. With miejsca 2 it first rounds the magnitude to
// hundredths, halves away from zero; any other value keeps four digits. Examples: 12345 with 2
// gives "1,23", 12350 gives "1,24" and -12350 gives "-1,24".
std::string FormatujStala(std::int64_t wartosc, int miejsca, std::string_view separator) {
    // Exact decimal rounding on the integer: no binary fraction can turn 0.125 into 0.12.
    const bool ujemna = wartosc < 0;
    // Magnitude as unsigned: also right for INT64_MIN.
    std::uint64_t m = ujemna ? (~static_cast<std::uint64_t>(wartosc) + 1) : static_cast<std::uint64_t>(wartosc);
    std::uint64_t skala = 1;
    if (miejsca == 2) {
        m = m / 100 + (m % 100 >= 50 ? 1 : 0);
        skala = 100;
    } else {
        skala = 10000;
    }
    const std::uint64_t calosc = m / skala;
    std::string ulamek = std::to_string(m % skala);
    // Left-pads the fraction with zeros, so a remainder of 5 with four places becomes "0005".
    ulamek.insert(0, static_cast<std::size_t>(miejsca) - ulamek.size(), '0');
    // The sign is written only when the rounded magnitude is nonzero, so -49 with two places gives
    // "0,00", not "-0,00".
    std::string wynik = (ujemna && m != 0) ? "-" : "";
    wynik += std::to_string(calosc);
    wynik += separator;
    wynik += ulamek;
    // Every space is removed, including any inside the separator.
    std::erase(wynik, ' ');
    return wynik;
}

void ZapiszIndexNew(KontekstSilnika& k, const typDataDbHeader& naglowek, const std::string& grupa) {
    if (k.mierzony()) k.Loguj("<P>ZapiszIndexNew");
    const std::string folder = (k.katalogGrupy(grupa) / "").string();
    try {
        // Two decimal places unless the group's G7 in LstGrp parses to a nonzero number, which
        // selects four.
        int miejsca = 2;
        if (auto g7 = k.baza.Wartosc("SELECT G7 FROM LstGrp WHERE [Name]=?", {grupa}); g7 && LiczbaLubZero(*g7) != 0)
            miejsca = 4;

        // The engine's own statements never leave a transaction open (they are scoped),
        // so there is nothing to wait for on this connection before starting one.
        auto t = Transakcja::Rozpocznij(k.baza);
        if (!t) {
            k.Loguj("EXCEPT Line 3765: " + folder + ": " + t.error());
            if (k.mierzony()) k.Loguj("</P>ZapiszIndexNew");
            return;
        }

        // Stops at the first slot with Nr not positive, the same rule as LiczbaUzytychSlotow.
        for (const auto& wpis : naglowek.wpisy) {
            if (wpis.Nr <= 0) break;
            try {
                const std::string r7 = FormatujStala(wpis.OstatniaWartosc, miejsca, k.formaty.separatorDziesietny);
                const std::string r8 = FormatujStala(wpis.Zmiana, 2, k.formaty.separatorDziesietny);
                const std::string r9 = DzienNaTekst(wpis.PierwszyDzien);
                const std::string r10 = DzienNaTekst(wpis.OstatniDzien);
                const std::string nr = std::to_string(wpis.Nr);
                // LIKE as the figures have always been matched (letter case ignored),
                // but literal: a group name's "%" or "_" must not reach other groups.
                const std::string wzorGrupy = WzorzecDoslowny(grupa);
                // Updates the group's rows whose PLK matches the slot number. The number is digits
                // only, so the PLK pattern holds no wildcards.
                if (auto w = k.baza.Wykonaj(
                        "UPDATE Indeks SET R9=?, R10=?, R7=?, R8=? WHERE GRP LIKE ? ESCAPE '\\' AND PLK LIKE ?",
                        {r9, r10, r7, r8, wzorGrupy, nr});
                    !w) {
                    k.Loguj("EXCEPT Line 3754: " + w.error());
                    // A failed update skips the rest of this slot only; the other slots and the
                    // transaction go on.
                    continue;
                }
                // Copies the same figures to every row whose G7 names the Lp of a row with this
                // PLK. This update has no GRP filter.
                if (auto w = k.baza.Wykonaj(
                        "UPDATE Indeks SET R9=?, R10=?, R7=?, R8=? WHERE G7 IN (SELECT Lp FROM Indeks WHERE PLK LIKE ?)",
                        {r9, r10, r7, r8, nr});
                    !w) {
                    k.Loguj("EXCEPT Line 3754: " + w.error());
                    continue;
                }
                // The logged statements are built as text only for reading; the executed ones bind
                // their values.
                if (k.szczegolowy()) {
                    const std::string wartosci = "R9='" + r9 + "', R10='" + r10 + "', R7='" + r7 + "', R8='" + r8 + "'";
                    k.Loguj("UPDATE Indeks SET " + wartosci + " WHERE GRP LIKE '" + grupa + "' AND PLK LIKE '" + nr + "'");
                    k.Loguj("UPDATE Indeks SET " + wartosci + " WHERE G7 IN (SELECT Lp FROM Indeks WHERE PLK LIKE '" +
                            nr + "')");
                }
            } catch (const std::exception& e) {
                k.Loguj(std::string("EXCEPT Line 3754: ") + e.what());
            }
        }
        // A single commit after all slots; a failure is logged with the group's folder.
        if (auto z = t->Zatwierdz(); !z) {
            k.Loguj("EXCEPT Line 3765: " + folder + ": " + z.error());
        } else {
            k.LogujSz("Zapisałem index dla " + folder);
        }
    } catch (const std::exception& e) {
        k.Loguj("EXCEPT Line 3765: " + folder + ": " + e.what());
    }
    if (k.mierzony()) k.Loguj("</P>ZapiszIndexNew");
}

}  // namespace tamrisk
