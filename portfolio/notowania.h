#pragma once

// Quote access: the quote series cache and the reader of the groups' data.db files.
//
// Record 0 of the cache is the empty record that stands for "no data"; series read
// from files take records 1, 2, ... in the order of their first request. A number
// whose group file exists but whose header lacks it still gets a record (empty), so
// it is not looked for again; a number whose file is missing gets none, and every
// later request tries the file again.
//
// Bounds: a record answers for days 25536..54787 (1969-11-29..2049-12-30). data.db
// holds days 32874..43830 and its continuation data2020.db (when the group has one)
// the days from 2020-01-01 on; an instrument's series runs through both as one, the
// price of the last 2019 quotation carried into 2020 until the next one. A header's
// first or last day outside its file's span is clamped into it; a price or quoted flag
// asked for a day outside the record's data is 0 / not quoted. A data.db shorter than
// its header, or than the block of the slot asked for, gives an empty series; a
// continuation that is damaged or does not belong to its data.db is left out (the
// engine builds the pair anew). Nothing is read outside a file: each is reached
// through a read-only, bounds-checked mapping.
//
// Threading: owned by the tray program's main thread; other processes (the engine)
// may write the files meanwhile.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "common/kwota.h"
#include "portfolio/indeks.h"
#include "portfolio/log_wyceny.h"

namespace tamrisk {

inline constexpr int kPierwszyDzienPamieci = 25536;  // 1969-11-29
inline constexpr int kOstatniDzienPamieci = 54787;   // 2049-12-30, the continuation's last day

// One cached series. Prices and flags are held for the days od .. od + size - 1 only
// (the file's first..last day, clamped); every other day reads as 0 / not quoted.
struct typNotowania {
    std::int32_t numer = 0;
    std::uint16_t pierwszyDzien = 0;  // first and last day of the series; 0 when it has none
    std::uint16_t ostatniDzien = 0;
    int od = 0;
    std::vector<std::int64_t> cena;  // raw fixed-point values (x 10000)
    std::vector<std::uint8_t> notowany;

    Kwota Cena(int dzien) const;
    bool Notowany(int dzien) const;
};

class DostepNotowan {
public:
    // `katalogDanych`: the data root (ends with '/'); files are Data/<group>/data.db under it.
    DostepNotowan(std::filesystem::path katalogDanych, const IndeksInstrumentow& indeks, LogWyceny log = {});

    const IndeksInstrumentow& Indeks() const { return *indeks_; }

    // Index of the instrument's record, reading its file on first use; 0 when there is
    // no data. Number 0 is never looked for in a file.
    int ZnajdzNotowania(std::int32_t numer);

    // Reads the instrument's series from its group file into a new record; true when the
    // number was found in the file's header. No record is added when the file is missing.
    bool CzytajPlik(std::int32_t numer);

    // Adds a record built from stored values of consecutive days from `pierwszyDzien`
    // (0 = no quotation that day, carried as the last price); returns its index. The same
    // rule CzytajPlik applies to a file's block.
    int DodajSerie(std::int32_t numer, int pierwszyDzien, std::span<const std::uint32_t> wartosci);

    // price(index, day) and quoted(index, day); an index outside the cache reads as record 0.
    Kwota Cena(int indeks, int dzien) const { return Rekord(indeks).Cena(dzien); }
    bool Notowany(int indeks, int dzien) const { return Rekord(indeks).Notowany(dzien); }
    const typNotowania& Rekord(int indeks) const;

    // Number of records, record 0 included.
    int LiczbaRekordow() const { return static_cast<int>(rekordy_.size()); }

    // Empties the cache (the summary does so after each portfolio).
    void OproznijPamiec();
    // Changes whenever the cache is emptied: record indexes taken before are void then.
    std::uint64_t Pokolenie() const { return pokolenie_; }

private:
    // The series of the instrument in slot `slot` from the group's continuation, when
    // the group has a sound one: its values from the returned first day on (nothing and
    // 0 without any). `naglowekDataDb` is data.db's header, which the continuation's
    // must match.
    int CzytajKontynuacje(const std::string& grupa, std::span<const std::byte> naglowekDataDb, std::size_t slot,
                          std::int32_t numer, std::vector<std::uint32_t>& wartosci);

    std::filesystem::path katalogDanych_;
    const IndeksInstrumentow* indeks_;
    LogWyceny log_;
    std::vector<typNotowania> rekordy_;
    std::uint64_t pokolenie_ = 0;
};

// Size of the file in bytes, -1 when it does not exist.
std::int64_t RozmiarPliku(const std::filesystem::path& plik);

}  // namespace tamrisk
