/*
 * Turns system-clock moments into local calendar fields for wall-clock text, and gives monotonic
 * millisecond ticks meant only for measuring elapsed time.
 */
#include "common/clock.h"

#include <ctime>

namespace tamrisk {

CzasLokalny NaCzasLokalny(std::chrono::system_clock::time_point chwila) {
    using namespace std::chrono;
    const auto sekundy = floor<seconds>(chwila);
    const std::time_t t = system_clock::to_time_t(sekundy);
    std::tm tm{};
    localtime_r(&t, &tm);  // reentrant; reads TZ once per call
    CzasLokalny czas;
    czas.rok = tm.tm_year + 1900;
    czas.miesiac = tm.tm_mon + 1;
    czas.dzien = tm.tm_mday;
    czas.godzina = tm.tm_hour;
    czas.minuta = tm.tm_min;
    czas.sekunda = tm.tm_sec;
    // The remainder that floor left: 12:00:05.734 gives sekundy 12:00:05 and 734 here; floor keeps
    // it within 0..999 even before the epoch.
    czas.milisekunda = static_cast<int>(duration_cast<milliseconds>(chwila - sekundy).count());
    return czas;
}

CzasLokalny TerazLokalnie() { return NaCzasLokalny(std::chrono::system_clock::now()); }

std::int64_t TikiMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tamrisk
