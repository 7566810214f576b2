#pragma once

#include <filesystem>

#include "common/result.h"
#include "tools/dataserver/model.h"

namespace tamrisk::dataserver {

// The data folder the generator writes and the server reads (all texts UTF-8, lines LF):
//   tamrisk-dane.txt               ziarno=, od=, do=, dzisiaj=, rozmiar= (one per line)
//   katalog.txt                    "G;Lp;Name;G2;G3;G7;AnFund;" per group, followed by its
//                                  "I;Lp;Rodzic;TCK;ZIP;R4;R6;R1;FN;" instrument lines
//   notowania/<group>/<Lp>.txt     each quoted instrument's archive entry over the whole range
//   pliki/LstFiles.txt             "Nazwa;MD;ZIP;Wersja;" per program file
//   pliki/<ZIP>                    the program-file archives
//   archiwa/<group>/full.zip, archiwa/<group>/<ZIP>
//                                  the quotation archives as served on the default "today"
//                                  (for looking at; the server builds its own for its "today")
// The quotes are the instrument files: editing one changes what the server serves.
WynikOperacji ZapiszFolder(const DanePrzykladowe& dane, const std::filesystem::path& folder);
Wynik<DanePrzykladowe> WczytajFolder(const std::filesystem::path& folder);

}  // namespace tamrisk::dataserver
