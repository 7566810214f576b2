#pragma once

// The byte layout of a group's quotation store, Data/<group>/data.db.
//
// The file is a fixed header of 4096 packed 42-byte entries followed by one value
// block per used slot; every number is little-endian. The tray program reads the
// same bytes, so nothing here may change shape. This header is pure arithmetic and
// offsets: no file access (see mapowanie_pliku.h and data_db.h for that).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "store/data_db_header.h"

namespace tamrisk {

// The header entry and its codec live in data_db_header.h (shared with the index code);
// the names below are the store's view of the same layout.
inline constexpr std::size_t kLiczbaSlotow = kLiczbaWpisowNaglowka;  // 4096
inline constexpr std::size_t kRozmiarWpisu = kRozmiarWpisuNaglowka;  // 42

// The span of days a block holds: 1990-01-01 .. 2019-12-31 inclusive.
inline constexpr std::uint16_t kPierwszyDzienMagazynu = 32874;
inline constexpr std::uint16_t kOstatniDzienMagazynu = 43830;
inline constexpr std::size_t kDniWBloku = kOstatniDzienMagazynu - kPierwszyDzienMagazynu + 1;  // 10957
inline constexpr std::size_t kRozmiarBloku = kDniWBloku * 4;                                  // 43828

// Change value written when there is no previous value to compare with.
inline constexpr std::int64_t kZmianaBezPoprzedniej = -1000000;

static_assert(kRozmiarNaglowka == 172032);
static_assert(kDniWBloku == 10957);
static_assert(kRozmiarBloku == 43828);

// Number of used slots: entries before the first whose Nr is 0 or less.
std::size_t LiczbaUzytychSlotow(const typDataDbHeader& naglowek);

// File offset of slot s's value block (s < 4096).
constexpr std::size_t OffsetBloku(std::size_t slot) { return kRozmiarNaglowka + slot * kRozmiarBloku; }

// Length a file must have at least so that the first `sloty` blocks are inside it.
constexpr std::size_t RozmiarPliku(std::size_t sloty) { return OffsetBloku(sloty); }

// True when the store's blocks have a place for the day.
constexpr bool DzienWZakresie(std::int64_t dzien) {
    return dzien >= kPierwszyDzienMagazynu && dzien <= kOstatniDzienMagazynu;
}

// A header day clamped into the block's span, for use as an offset. Header days
// come from the file and from the server and may lie anywhere in 0..65535.
constexpr std::uint16_t PrzytnijDzien(std::int64_t dzien) {
    if (dzien < kPierwszyDzienMagazynu) return kPierwszyDzienMagazynu;
    if (dzien > kOstatniDzienMagazynu) return kOstatniDzienMagazynu;
    return static_cast<std::uint16_t>(dzien);
}

// File offset of the value of slot s for day d; empty when the slot or the day has
// no place in the layout.
constexpr std::optional<std::size_t> OffsetWartosci(std::size_t slot, std::int64_t dzien) {
    if (slot >= kLiczbaSlotow || !DzienWZakresie(dzien)) return std::nullopt;
    return OffsetBloku(slot) + static_cast<std::size_t>(dzien - kPierwszyDzienMagazynu) * 4;
}

// (last - previous) x 100 / previous, in percent x 10000, rounded to the nearest whole
// number with halves to the even neighbour; kZmianaBezPoprzedniej when previous is 0.
// Exact for every pair of 64-bit inputs (saturates at the int64 limits).
std::int64_t ObliczZmiane(std::int64_t ostatnia, std::int64_t poprzednia);

}  // namespace tamrisk
