#pragma once

// One writer at a time for a group's quotation store (Data/<group>/): the service's
// pass and its COFNIJ/KASUJ, tamrisk-update and the setup program's first download all
// hold this lock while they build, merge, append to or patch the group's files, so no
// two of them ever write the same store or the same replacement file.
//
// The lock file is "data.db.blokada" in the group's folder; whoever empties the folder
// keeps it (see BlokadaPliku).

#include <chrono>
#include <filesystem>

#include "common/blokada_pliku.h"
#include "common/result.h"

namespace tamrisk {

// How long a writer waits for another one to finish before it gives the group up for
// this pass. A full build of the largest group takes seconds; a minute is ample.
inline constexpr std::chrono::milliseconds kCzasNaBlokadeMagazynu{60000};

inline constexpr const char* kPlikBlokadyMagazynu = "data.db.blokada";

// The writer's lock of the group folder `katalogGrupy`. The error, when another
// writer kept it for `limit`, reads "Magazyn <folder> zapisuje inny program ...".
using BlokadaMagazynu = BlokadaPliku;
Wynik<BlokadaMagazynu> ZajmijMagazyn(const std::filesystem::path& katalogGrupy,
                                     std::chrono::milliseconds limit = kCzasNaBlokadeMagazynu);

}  // namespace tamrisk
