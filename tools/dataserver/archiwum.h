#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace tamrisk::dataserver {

struct WpisArchiwum {
    std::string nazwa;        // stored as given, "../" and "/" included (fault modes need that)
    std::string dane;         // file bytes, or the link target of a symbolic link
    bool dowiazanie = false;  // stored as a Unix symbolic link
};

// A zip archive of the entries, in the given order, deflated, every entry stamped with
// 18:00 of the given day. The stamp is written as a DOS date directly, so the bytes
// depend on nothing but the arguments (not on the time zone or the clock).
Wynik<std::string> ZbudujZip(const std::vector<WpisArchiwum>& wpisy, int dzienZnacznika);

}  // namespace tamrisk::dataserver

namespace tamrisk::dataserver {

// The entries of a zip archive held in memory (regular files only), in archive order.
Wynik<std::vector<WpisArchiwum>> CzytajZip(const std::string& bajty);

}  // namespace tamrisk::dataserver
