/*
 * Adds calendar months to day numbers by converting them to std::chrono dates, stepping one month
 * at a time with the day clamped to each month's length, and converting back.
 */
#include "portfolio/kalendarz.h"

#include <chrono>

namespace tamrisk {

namespace {

// Day 25569 is 1970-01-01, the epoch of std::chrono::sys_days.
constexpr int kDzienEpokiUnix = 25569;

}  // namespace

int DodajMiesiace(int dzien, int miesiace) {
    using namespace std::chrono;
    // Subtracting 25569 turns a day number into a sys_days count, e.g. day 25600 becomes
    // 1970-02-01.
    year_month_day data{sys_days{days{dzien - kDzienEpokiUnix}}};
    for (int i = 0; i < miesiace; ++i) {
        const year_month nastepny = year_month{data.year(), data.month()} + months{1};
        const day ostatni = year_month_day_last{nastepny.year(), month_day_last{nastepny.month()}}.day();
        data = year_month_day{nastepny.year(), nastepny.month(), data.day() > ostatni ? ostatni : data.day()};
    }
    return static_cast<int>(sys_days{data}.time_since_epoch().count()) + kDzienEpokiUnix;
}

}  // namespace tamrisk
