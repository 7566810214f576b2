/*
 * Converts between calendar dates and whole day numbers counted from 30 December 1899, using the
 * std::chrono civil calendar, and formats or parses the two text forms. Both text forms are built
 * from DataZDnia. CzytajDzien accepts either form and turns away impossible dates through
 * year_month_day::ok.
 */
#include "tools/dataserver/kalendarz.h"

#include <chrono>

namespace tamrisk::dataserver {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoka = sys_days{year{1899} / December / 30};

// Returns false for an empty piece, so "" can never parse as zero.
bool Cyfry(std::string_view t) {
    for (char c : t) {
        if (c < '0' || c > '9') return false;
    }
    return !t.empty();
}

// Does no sign or overflow handling; callers pass only 2- or 4-digit pieces already checked by
// Cyfry.
int Liczba(std::string_view t) {
    int w = 0;
    for (char c : t) w = w * 10 + (c - '0');
    return w;
}

// Valid only for 0..99, e.g. 7 -> "07".
std::string DwieCyfry(int v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

// Valid for 0..9999, e.g. 2000 -> "20" + "00".
std::string CzteryCyfry(int v) {
    return DwieCyfry(v / 100) + DwieCyfry(v % 100);
}

}  // namespace

int DzienZDaty(int rok, int miesiac, int dzien) {
    const sys_days d{year{rok} / month{static_cast<unsigned>(miesiac)} / day{static_cast<unsigned>(dzien)}};
    // Day 0 is the epoch itself, so DzienZDaty(1899, 12, 31) gives 1.
    return static_cast<int>((d - kEpoka).count());
}

Data DataZDnia(int dzien) {
    const year_month_day ymd{kEpoka + days{dzien}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string TekstDnia(int dzien) {
    const Data d = DataZDnia(dzien);
    return CzteryCyfry(d.rok) + "-" + DwieCyfry(d.miesiac) + "-" + DwieCyfry(d.dzien);
}

std::string OsiemCyfr(int dzien) {
    const Data d = DataZDnia(dzien);
    return CzteryCyfry(d.rok) + DwieCyfry(d.miesiac) + DwieCyfry(d.dzien);
}

std::optional<int> CzytajDzien(std::string_view t) {
    std::string_view r, m, d;
    // The dashed form must be exactly ten characters with dashes at positions 4 and 7. The
    // eight-character form has no separators.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        r = t.substr(0, 4);
        m = t.substr(5, 2);
        d = t.substr(8, 2);
    } else if (t.size() == 8) {
        r = t.substr(0, 4);
        m = t.substr(4, 2);
        d = t.substr(6, 2);
    } else {
        return std::nullopt;
    }
    if (!Cyfry(r) || !Cyfry(m) || !Cyfry(d)) return std::nullopt;
    const year_month_day ymd{year{Liczba(r)}, month{static_cast<unsigned>(Liczba(m))},
                             day{static_cast<unsigned>(Liczba(d))}};
    // Turns away digit-valid but impossible dates such as month 13 or 30 February.
    if (!ymd.ok()) return std::nullopt;
    return static_cast<int>((sys_days{ymd} - kEpoka).count());
}

}  // namespace tamrisk::dataserver
