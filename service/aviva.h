#pragma once

// The two administrative changes of the quotation store of the group "Aviva" (data.db
// and its continuation data2020.db alike):
// moving every instrument's last day back by n days (COFNIJ) and marking one
// instrument as gone (KASUJ), followed by the rewrite of the group's index
// figures. Both edit only the header bytes they name, through the bounds-checked
// mapping, so a short or damaged file is never read or written outside itself.
//
// Threading: the service's main thread, never while a pass runs (the pass may be
// merging into the same file).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "store/database.h"

namespace tamrisk {

inline constexpr std::string_view kGrupaAviva = "Aviva";

struct ZmianaMagazynu {
    bool plikIstnieje = false;
    std::size_t zmienioneWpisy = 0;
};

// In every header record whose identifier is positive, the last-day field (byte 6)
// goes back by `dni`; the result is kept within 0..65535 instead of wrapping round.
Wynik<ZmianaMagazynu> CofnijDniMagazynu(const std::filesystem::path& plikDataDb, std::int64_t dni);

// Every header record whose identifier equals `id` gets identifier 1. Only positive
// ids are looked for: 0 and below mark free slots, and turning those into used ones
// would make every reader take the whole header as used.
Wynik<ZmianaMagazynu> KasujInstrumentMagazynu(const std::filesystem::path& plikDataDb, std::int64_t id);

// The index figures R7..R10 of the group's Indeks rows from the file's header (the
// engine's rewrite), on `baza`; `logEngine` is the log file the engine's failure
// lines go to.
WynikOperacji PrzepiszIndeksGrupy(Baza& baza, const std::filesystem::path& katalogDanych, std::string_view grupa,
                                  const std::filesystem::path& plikLogu);

}  // namespace tamrisk
