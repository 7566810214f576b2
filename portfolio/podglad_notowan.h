#pragma once

// TworzPodgladNotowan: the contents of the quote preview menu (the tray icon's
// left-click menu) from settings.db's Indeks. One submenu per category R4 in R4
// order, "Waluty" for the empty category; one line per instrument in PLK order with
// its last value, unit, change and date exactly as stored, and a trend picture.
// The tray program renders it; the portfolio summary appends "Portfele" after it.
//
// Runs on the caller's thread with the settings connection it is given.

#include <string>
#include <vector>

#include "portfolio/log_wyceny.h"
#include "portfolio/trend.h"

namespace tamrisk {

class Baza;

struct PozycjaPodgladu {
    std::string napis;  // R1 - R7 R6 (R8%) [R10]
    Trend trend = Trend::BezZmian;
};

struct KategoriaPodgladu {
    std::string napis;   // the category, "Waluty" for the empty one
    std::string wartosc; // R4 as stored
    std::vector<PozycjaPodgladu> pozycje;
};

struct PodgladNotowan {
    std::vector<KategoriaPodgladu> kategorie;
};

// An error ends the rebuild ("EXCEPT - " + message to the log); what was built so far
// is returned. The category "AKCJE2" is listed without its instruments.
PodgladNotowan TworzPodgladNotowan(Baza& ustawienia, const LogWyceny& log);

}  // namespace tamrisk
