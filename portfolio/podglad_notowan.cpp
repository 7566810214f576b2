/*
 * Builds the quote preview from settings.db's Indeks in two levels of queries: the distinct R4
 * values in order, then for each category other than "AKCJE2" its instruments in PLK order, each
 * line formatted from R1, R7, R6, R8 and R10 with a trend taken from R8. Log lines, including the
 * elapsed time, are written at level 4 only while the log is on.
 */
#include "portfolio/podglad_notowan.h"

#include <chrono>

#include "store/database.h"

namespace tamrisk {

namespace {

// A large category whose instruments the menu does not list: the submenu stays empty.
constexpr std::string_view kKategoriaBezPozycji = "AKCJE2";

}  // namespace

PodgladNotowan TworzPodgladNotowan(Baza& ustawienia, const LogWyceny& log) {
    // Steady clock, so the reported milliseconds are not disturbed by changes to the wall clock.
    const auto start = std::chrono::steady_clock::now();
    if (log.Wlaczony()) log.zapisz("<P>TworzPodgladNotowan", 4);
    PodgladNotowan podglad;
    const auto blad = [&](const std::string& komunikat) {
        if (log.Wlaczony()) log.zapisz("EXCEPT - " + komunikat, 4);
    };

    auto kategorie = ustawienia.Zapytanie("SELECT R4 FROM Indeks GROUP BY R4 ORDER BY R4");
    if (!kategorie) {
        blad(kategorie.error());
    } else {
        for (kategorie->Pierwszy(); !kategorie->Eof(); kategorie->Nastepny()) {
            KategoriaPodgladu k;
            k.wartosc = kategorie->Pole("R4");
            k.napis = k.wartosc.empty() ? "Waluty" : k.wartosc;
            // "AKCJE2" is not queried but still gets its submenu entry at the push below, with no
            // instruments.
            if (k.wartosc != kKategoriaBezPozycji) {
                auto pozycje =
                    ustawienia.Zapytanie("SELECT R1,R6,R7,R8,R9,R10 FROM Indeks WHERE R4=? ORDER BY PLK", {k.wartosc});
                if (!pozycje) {
                    blad(pozycje.error());
                    // Leaves the category loop entirely: the category being built is dropped,
                    // since its push is skipped, and later categories are not read.
                    break;
                }
                for (pozycje->Pierwszy(); !pozycje->Eof(); pozycje->Nastepny()) {
                    const std::string r8 = pozycje->Pole("R8");
                    k.pozycje.push_back({pozycje->Pole("R1") + " - " + pozycje->Pole("R7") + " " + pozycje->Pole("R6") +
                                             " (" + r8 + "%) [" + pozycje->Pole("R10") + "]",
                                         TrendZR8(r8)});
                }
            }
            podglad.kategorie.push_back(std::move(k));
        }
    }

    if (log.Wlaczony()) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        log.zapisz("</P>TworzPodgladNotowan " + std::to_string(ms) + "ms", 4);
    }
    return podglad;
}

}  // namespace tamrisk
