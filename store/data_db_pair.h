#pragma once

// data.db and its continuation data2020.db as one store: the continuation's place,
// the check that it belongs to its data.db, and the header the pass and the index
// figures work with.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/result.h"
#include "store/data_db_format.h"

namespace tamrisk {

// Data/<group>/data2020.db under the data root (the group name checked as for data.db).
Wynik<std::filesystem::path> SciezkaKontynuacji(const std::filesystem::path& katalogDanych, std::string_view grupa);

// A continuation of `rozmiar` bytes with header `kont` belongs to data.db with header
// `glowny` when it holds the same instruments in the same slots and is long enough
// for their blocks. The message says what is wrong.
WynikOperacji SprawdzKontynuacje(const typDataDbHeader& glowny, const typDataDbHeader& kont, std::uint64_t rozmiar);

// Reads and checks the continuation file `plik` of data.db with header `glowny`.
// `istnieje` is false (and the result a success) when there is no such file: a store
// from before the continuation.
WynikOperacji CzytajKontynuacje(const std::filesystem::path& plik, const typDataDbHeader& glowny,
                                typDataDbHeader& kont, bool& istnieje);

// The entry the pass and the index figures take for one instrument: its continuation
// entry when the continuation holds a value of it (with data.db's first day when data.db
// has one), otherwise data.db's entry. In that case data.db's last day is not trusted
// past the end of its blocks: a value it names after 2019 is not stored anywhere, and
// the day before it is what the next update must start from.
typDataDbSlot WpisPary(const typDataDbSlot& glowny, const typDataDbSlot& kont);

// `glowny` becomes the view of the pair, entry by entry.
void ScalNaglowki(typDataDbHeader& glowny, const typDataDbHeader& kont);

// A build or a merge renames its two finished files over the pair through a small
// journal, Data/<group>/data.db.zamiana, written before the first rename and removed
// after the last. A process killed between the renames leaves the journal behind; this
// completes what it lists, so the pair is whole again (both old or both new). Every
// writer and the engine's header read run it first. An error means the pair cannot be
// trusted: the store is then built anew.
std::error_code DokonczZamianePary(const std::filesystem::path& katalogGrupy);

inline constexpr std::string_view kNazwaDziennikaZamiany = "data.db.zamiana";

}  // namespace tamrisk
