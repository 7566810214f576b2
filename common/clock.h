#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tamrisk {

// A wall-clock moment in the process's local time zone, as the log and the
// formats need it. Month and day count from 1.
struct CzasLokalny {
    int rok = 1899;
    int miesiac = 12;
    int dzien = 30;
    int godzina = 0;
    int minuta = 0;
    int sekunda = 0;
    int milisekunda = 0;

    friend bool operator==(const CzasLokalny&, const CzasLokalny&) = default;
};

// Local time of a system-clock moment (the TZ rules of the process).
CzasLokalny NaCzasLokalny(std::chrono::system_clock::time_point chwila);
CzasLokalny TerazLokalnie();

// The wall clock is injected wherever a text carries the current time, so tests fix it.
using ZegarLokalny = std::function<CzasLokalny()>;

// Millisecond tick counts for elapsed times (monotonic; only differences mean anything).
using ZegarTikow = std::function<std::int64_t()>;
std::int64_t TikiMs();

}  // namespace tamrisk
