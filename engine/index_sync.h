#pragma once

// The instrument index of a group: download into Indeks, the list lines the pass
// reads, the whole-index list for the parent check, and the figures R7..R10 copied
// from the group's data.db header. All on the engine's connection and thread.

#include <string>
#include <vector>

#include "engine/kontekst_silnika.h"
#include "store/data_db_header.h"

namespace tamrisk {

// Index list line: PLK;DO;ZIP;OD;G7; (each field followed by ";").
std::string LiniaListyIndeksu(std::string_view plk, std::string_view do_, std::string_view zip,
                              std::string_view od, std::string_view g7);

// Downloads the group's index, replaces the group's Indeks rows with it (a reply that
// fails the digest check keeps them), appends one list line per instrument to `lista`
// and reloads the whole-index list. False when the reply failed the check.
bool PobierzIdxFull(KontekstSilnika& k, const std::string& grupa, std::vector<std::string>& lista);

// The same list lines from the group's local Indeks rows (ordered by PLK as text).
bool WczytajIndexZBazy(KontekstSilnika& k, const std::string& grupa, std::vector<std::string>& lista);

// Reloads k.listaIndeksu from every Indeks row ordered by Lp; a child row (non-empty
// G7) takes R9/R10 of its parent when the parent has both.
void PrzeladujListeIndeksu(KontekstSilnika& k);

// R7 with 4 decimals when LstGrp.G7 of the group is a whole number other than 0,
// else 2; R8 with 2; R9/R10 as day texts; into the group's rows and their children.
void ZapiszIndexNew(KontekstSilnika& k, const typDataDbHeader& naglowek, const std::string& grupa);

// A value held x 10000 in fixed notation with `miejsca` (2 or 4) decimals and the
// given decimal separator, rounded half away from zero, with no blanks.
std::string FormatujStala(std::int64_t wartoscRazy10000, int miejsca, std::string_view separator);

}  // namespace tamrisk
