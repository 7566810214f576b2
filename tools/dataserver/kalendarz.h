#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/kalendarz_sesji.h"

namespace tamrisk::dataserver {

// Day numbers as the whole system counts them: whole days since 30 December 1899.
// The sample server keeps its own day arithmetic and day texts so that it does not
// depend on the client's day helpers it is meant to test.
inline constexpr int kPierwszyDzienMagazynu = 32874;  // 1990-01-01
inline constexpr int kOstatniDzienMagazynu = 43830;   // 2019-12-31
inline constexpr int kOstatniDzienKontynuacji = 54787;  // 2049-12-30, the last day the continuation holds

int DzienZDaty(int rok, int miesiac, int dzien);
struct Data {
    int rok = 0;
    int miesiac = 0;
    int dzien = 0;
};
Data DataZDnia(int dzien);

// "YYYY-MM-DD".
std::string TekstDnia(int dzien);
// "YYYYMMDD", the day form of archive lines and of the get_prf.php DAY field.
std::string OsiemCyfr(int dzien);
// Parses "YYYY-MM-DD" (exactly) or "YYYYMMDD"; nothing for anything else or an impossible date.
std::optional<int> CzytajDzien(std::string_view tekst);

// The Warsaw session calendar is the clients' own (common/): the sample data must be
// quoted on exactly the days the tray's freshness rule counts as sessions.
using tamrisk::DzienSesyjny;
using tamrisk::DzienTygodnia;

}  // namespace tamrisk::dataserver
