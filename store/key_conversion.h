#pragma once

// Turning a database file plain <-> encrypted. SQLCipher's rekey cannot do that
// (it only changes one key to another), so the file is exported into a new
// file beside it and swapped in by a rename.

#include <string_view>

#include "common/result.h"
#include "store/database.h"

namespace tamrisk {

// `baza` is a read-write connection to its file under `staryKlucz` (empty: plain),
// already probed. Writes the whole database into a new file in the same folder
// under `nowyKlucz` (empty: plain), checks it (probe, integrity check, row count
// of every table), and renames it over the old file. While this runs, a second
// connection holds the old file's write lock, so no other program commits into
// the old file between the copy and the swap.
//
// Success: a new connection to the file under `nowyKlucz` (probed, no busy
// time-out or pragmas set); `baza` then points at the replaced file and should
// be dropped. Failure: the old file and `baza` are as they were and the new
// file is removed.
//
// Connections that other programs hold open keep reading the replaced file
// until they reopen; that is the price of not converting in place.
Wynik<Baza> ZmienSzyfrowanie(Baza& baza, std::string_view staryKlucz, std::string_view nowyKlucz);

}  // namespace tamrisk
