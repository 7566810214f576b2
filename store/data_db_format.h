#pragma once

// The byte layout of a group's quotation store, Data/<group>/data.db, and of its
// continuation Data/<group>/data2020.db.
//
// data.db is a fixed header of 4096 packed 42-byte entries followed by one value
// block per used slot; every number is little-endian. The main application reads the
// same bytes, so nothing here may change shape. Its blocks end on 2019-12-31.
//
// data2020.db carries the days after that: the same header layout and the same blocks
// of 10957 values, with its day base at 2020-01-01, so a block holds 2020-01-01 ..
// 2049-12-30. The two files form a pair: slot s of the continuation belongs to the
// instrument of slot s of data.db (same Nr, same number of used slots, same length),
// and its header entry describes that instrument's values in the continuation:
// first and last day with a value there (first day 0 when it holds none), the last
// value, and the value before the last with its day and the change, where the value
// before the last may be a day of data.db (the first 2020 quotation compares with the
// last one of 2019). A group without the continuation is a store from before it
// existed and reads as data.db alone.
//
// This header is pure arithmetic and offsets: no file access (see mapowanie_pliku.h
// and data_db.h for that).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The days one file of the pair has a place for.
struct ZakresDni {
    std::uint16_t pierwszy;
    std::uint16_t ostatni;

    constexpr bool Zawiera(std::int64_t dzien) const { return dzien >= pierwszy && dzien <= ostatni; }
};
inline constexpr ZakresDni kZakresDataDb{kPierwszyDzienMagazynu, kOstatniDzienMagazynu};
// 2020-01-01 .. 2049-12-30: the continuation's blocks, as long as data.db's.
inline constexpr ZakresDni kZakresKontynuacji{kOstatniDzienMagazynu + 1, kOstatniDzienMagazynu + kDniWBloku};
static_assert(kZakresKontynuacji.ostatni == 54787);

inline constexpr std::string_view kNazwaDataDb = "data.db";
inline constexpr std::string_view kNazwaKontynuacji = "data2020.db";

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

// True when data.db's blocks have a place for the day.
constexpr bool DzienWZakresie(std::int64_t dzien) { return kZakresDataDb.Zawiera(dzien); }

// A header day clamped into the block's span, for use as an offset. Header days
// come from the file and from the server and may lie anywhere in 0..65535.
constexpr std::uint16_t PrzytnijDzien(std::int64_t dzien) {
    if (dzien < kPierwszyDzienMagazynu) return kPierwszyDzienMagazynu;
    if (dzien > kOstatniDzienMagazynu) return kOstatniDzienMagazynu;
    return static_cast<std::uint16_t>(dzien);
}

// File offset of the value of slot s for day d in the file of that day span (data.db
// unless told); empty when the slot or the day has no place in that file.
constexpr std::optional<std::size_t> OffsetWartosci(std::size_t slot, std::int64_t dzien,
                                                    ZakresDni zakres = kZakresDataDb) {
    if (slot >= kLiczbaSlotow || !zakres.Zawiera(dzien)) return std::nullopt;
    return OffsetBloku(slot) + static_cast<std::size_t>(dzien - zakres.pierwszy) * 4;
}

// (last - previous) x 100 / previous, in percent x 10000, rounded to the nearest whole
// number with halves to the even neighbour; kZmianaBezPoprzedniej when previous is 0.
// Exact for every pair of 64-bit inputs (saturates at the int64 limits).
std::int64_t ObliczZmiane(std::int64_t ostatnia, std::int64_t poprzednia);

}  // namespace tamrisk
