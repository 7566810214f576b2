/*
 * Decides whether a day number is a session day from the weekday, a table of fixed-date holidays
 * and the holidays counted from Easter. It also counts session days backwards from a given day.
 */
#include "common/kalendarz_sesji.h"

#include "common/day.h"

namespace tamrisk {

namespace {

// Easter Sunday (anonymous Gregorian algorithm, Meeus/Jones/Butcher).
int Wielkanoc(int rok) {
    const int a = rok % 19;
    const int b = rok / 100;
    const int c = rok % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int miesiac = (h + l - 7 * m + 114) / 31;
    const int dzien = (h + l - 7 * m + 114) % 31 + 1;
    return DzienZDaty(rok, miesiac, dzien);
}

}  // namespace

int DzienTygodnia(int dzien) {
    // Day 0 (1899-12-30) was a Saturday.
    return ((dzien % 7) + 7 + 5) % 7;
}

bool DzienSesyjny(int dzien) {
    if (DzienTygodnia(dzien) >= 5) return false;
    const DataKalendarzowa d = DataZDnia(dzien);
    // Month and day packed as one key: 1224 is 24 December, 106 is 6 January.
    switch (d.miesiac * 100 + d.dzien) {
        case 101: case 501: case 503: case 815: case 1101: case 1224: case 1225: case 1226: case 1231:
            return false;
        case 106:
            if (d.rok >= 2011) return false;
            break;
        case 1111:
            if (d.rok >= 1990) return false;
            break;
        default:
            break;
    }
    const int wielkanoc = Wielkanoc(d.rok);
    // Easter Monday is Easter + 1, Good Friday is Easter - 2, and Corpus Christi is Easter + 60.
    return dzien != wielkanoc + 1 && dzien != wielkanoc - 2 && dzien != wielkanoc + 60;
}

int DniSesyjnePo(int od, int doDnia, int limit) {
    int n = 0;
    // Counting runs downward from doDnia, so the limit cuts off the oldest days; a limit of 0
    // always gives 0.
    for (int d = doDnia; d > od && n < limit; --d) n += DzienSesyjny(d) ? 1 : 0;
    return n;
}

}  // namespace tamrisk
