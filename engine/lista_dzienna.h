#pragma once

// get_dat.php: the days the server's daily lists cover and the last day of every
// instrument of a group on the server.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/kontekst_silnika.h"

namespace tamrisk {

// The payload after the digest line, or "ERR" when the request or the check failed.
std::string PobierzDAT(KontekstSilnika& k, const std::string& grupa);

struct DzienInstrumentu {
    std::int32_t nr = 0;  // digits before the first "." of the first field; 0 when not a number or unreadable
    int dzien = 0;        // the second field read as a day text
    std::string linia;    // the line as received, for the log
};

struct ListaDzienna {
    int pierwszyDzienDzienny = 0;  // `PierwszyDzienDzienny`
    int ostatniDzienDzienny = 0;   // `OstatniDzienDzienny`: the newest day get_prf.php can deliver
    std::vector<DzienInstrumentu> instrumenty;
};

// Lines end with CR LF; a last line without it is ignored. An instrument line without
// its two ";"-terminated fields keeps its place with number 0 and day 0 (no instrument).
ListaDzienna CzytajListeDzienna(std::string_view payload);

}  // namespace tamrisk
