#pragma once

// Access to a group's data.db through a mapping: the header in one piece, single
// values, whole blocks, and the checks that tell a damaged file.
//
// Every function here keeps inside the mapping and inside the slot's block: a day
// outside the file's span (1990-01-01..2019-12-31 for data.db, kZakresKontynuacji for
// its continuation) or a slot past 4095 has no place and is refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "common/result.h"
#include "store/data_db_format.h"
#include "store/mapowanie_pliku.h"

namespace tamrisk {

// Data/<group>/ under the data root. The group name comes from the server, so it must
// be one plain folder name: no "/", no NUL, not "." or "..", not empty; anything else
// is refused instead of reaching a path outside Data/.
Wynik<std::filesystem::path> KatalogGrupy(const std::filesystem::path& katalogDanych, std::string_view grupa);
// Data/<group>/data.db under the data root (same check).
Wynik<std::filesystem::path> SciezkaDataDb(const std::filesystem::path& katalogDanych, std::string_view grupa);

// True for a text that can be used as one file name directly inside a folder.
bool ProstaNazwaPliku(std::string_view nazwa);
// An archive name from the server that may name a local file: a plain file name
// ending in ".zip" (in any case). Anything else (the service's pid file, a settings
// file) is never created, truncated or removed on the server's word.
bool NazwaArchiwumZip(std::string_view nazwa);

// Reads the 4096 header entries; fails when the mapping is shorter than the header.
WynikOperacji CzytajNaglowekZMapy(const MapowaniePliku& mapa, typDataDbHeader& naglowek);
// Writes the 4096 header entries at offset 0.
WynikOperacji ZapiszNaglowekDoMapy(MapowaniePliku& mapa, const typDataDbHeader& naglowek);

// A file of `rozmiarPliku` bytes with this header is damaged when it is shorter than
// the header or than the blocks of its used slots. The message says which.
WynikOperacji SprawdzRozmiarDataDb(const typDataDbHeader& naglowek, std::uint64_t rozmiarPliku);

// The value of slot s for day d: false (nothing written) when the day is outside the
// store's span, the slot is past the last, or the place lies outside the mapping.
inline bool ZapiszWartosc(MapowaniePliku& mapa, std::size_t slot, std::int64_t dzien, std::uint32_t wartosc,
                          ZakresDni zakres = kZakresDataDb) {
    const auto offset = OffsetWartosci(slot, dzien, zakres);
    return offset && mapa.ZapiszU32(*offset, wartosc);
}
std::optional<std::uint32_t> CzytajWartosc(const MapowaniePliku& mapa, std::size_t slot, std::int64_t dzien,
                                           ZakresDni zakres = kZakresDataDb);

// Sets a slot's whole block to 0; false when the block is not wholly inside the mapping.
bool WyzerujBlok(MapowaniePliku& mapa, std::size_t slot);

}  // namespace tamrisk
