#pragma once

// Downloading a group's quotation archive and unpacking it into data.db
// (`PobierzWszystkieDane`), with the folder rule `ZwyklePliki`.
//
// Threading: the engine thread; host calls (StatusGrupy, KoniecGrupy, progress) are
// made synchronously through the host interface.

#include <filesystem>
#include <string>

#include "common/clock.h"
#include "engine/kontekst_silnika.h"
#include "store/data_db_format.h"

namespace tamrisk {

// `ZwyklePliki`: every file directly in the folder becomes an ordinary file again
// (the owner may read and write it), as the archive attribute alone does on Windows.
// A missing folder is left alone.
void ZwyklePliki(const std::filesystem::path& katalog);

// `PobierzWszystkieDane`: fetches archive `rodzaj` ("full", or one instrument archive
// name) of the group into memory, then builds data.db anew (`swieze`) or merges the
// archive into it, copies the header's figures into the index (ZapiszIndexNew) and
// records the download in `Pobrane` (`Plik` = group + kind, today's date and time from
// `zegar`). On failure: "EXCEPT Line 4425: " + group + " bo " + message, and
// k.opoznienieNastepnego = kNastepnyPrzebieg.
//
// A fresh build replaces data.db only when it is complete; the rest of the group's
// folder is emptied after that, so a failed download keeps the last good store.
bool PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa, bool swieze,
                          typDataDbHeader& naglowek, const ZegarLokalny& zegar);

}  // namespace tamrisk
