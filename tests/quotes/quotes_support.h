#pragma once

// Helpers for the quotation store tests: archives built in memory, a log that keeps
// its lines, and the store's bytes read back.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/log.h"
#include "engine/quotes/quotation_store.h"

namespace tamrisk::test {

// A zip archive (deflated entries, in the given order) as bytes.
std::string ZbudujZip(const std::vector<std::pair<std::string, std::string>>& wpisy);

// The text of one archive entry: a header line, then "x;YYYYMMDD;a;b;c;value;rest" per
// day, every line ended by CR LF. Values are given as the server writes them ("10,5").
std::string TekstWpisu(const std::vector<std::pair<std::string, std::string>>& dni);

// A log whose lines are kept in memory (the message part, after date and time).
struct ZapisanyLog {
    std::vector<std::string> linie;
    std::unique_ptr<LogSilnika> log;

    explicit ZapisanyLog(bool szczegolowy = true, bool czasow = true);
    bool Zawiera(const std::string& tekst) const;  // some line contains the text
    std::string Wszystko() const;
};

// A store context over a data root, with the formats fixed to the Polish ones and
// the error box recorded.
struct Magazyn {
    std::filesystem::path katalog;
    ZapisanyLog log;
    std::vector<std::string> komunikaty;
    KontekstMagazynu kontekst;

    explicit Magazyn(std::filesystem::path katalogDanych, bool szczegolowy = true);
    std::filesystem::path DataDb(const std::string& grupa) const { return katalog / "Data" / grupa / "data.db"; }
};

// True when the folder holds a build's or a merge's replacement file ("data.db.nowy.*",
// or with `przedrostek` "data2020.db.nowy" the continuation's).
bool JestPlikZastepczy(const std::filesystem::path& katalogGrupy, std::string_view przedrostek = "data.db.nowy");

// Little-endian reads out of a byte string (the file as read back).
std::uint32_t U32(const std::string& bajty, std::size_t offset);
std::uint16_t U16(const std::string& bajty, std::size_t offset);
std::int32_t I32(const std::string& bajty, std::size_t offset);
std::int64_t I64(const std::string& bajty, std::size_t offset);

}  // namespace tamrisk::test
