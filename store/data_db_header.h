#pragma once

// The header of a group's quotation store Data/<group>/data.db: 4096 entries of
// 42 bytes, little-endian, no padding. Only what the index synchronisation and the
// pass driver read of it lives here; the store itself (building, merging, values)
// belongs to the quotation-store code, which may replace the reader below with its
// mapped access.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tamrisk {

inline constexpr std::size_t kRozmiarWpisuNaglowka = 42;
inline constexpr std::size_t kLiczbaWpisowNaglowka = 4096;
inline constexpr std::size_t kRozmiarNaglowka = kRozmiarWpisuNaglowka * kLiczbaWpisowNaglowka;  // 172032

struct typDataDbSlot {
    std::int32_t Nr = 0;  // instrument number; 0 or less = free slot, readers stop there
    std::uint16_t PierwszyDzien = 0;
    std::uint16_t OstatniDzien = 0;
    std::array<std::uint8_t, 8> zarezerwowane{};
    std::int64_t OstatniaWartosc = 0;    // x 10000
    std::int64_t PoprzedniaWartosc = 0;  // x 10000
    std::uint16_t PoprzedniDzien = 0;
    std::int64_t Zmiana = 0;  // percent x 10000; -1000000 when there was no previous value
};

struct typDataDbHeader {
    std::array<typDataDbSlot, kLiczbaWpisowNaglowka> wpisy{};
};

// The header from the first 172032 bytes of `bajty` (shorter input is an error).
Wynik<typDataDbHeader> NaglowekZBajtow(std::string_view bajty);
// The 172032 bytes of a header.
std::string NaglowekNaBajty(const typDataDbHeader& naglowek);

// Reads the header of the file; a missing or short file is an error (the caller logs it).
Wynik<typDataDbHeader> CzytajNaglowekPliku(const std::filesystem::path& plik);

}  // namespace tamrisk
