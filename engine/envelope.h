#pragma once

// The data server's text reply envelope: a digest line, the payload, "<END>".
// Pure functions over the raw reply bytes; no I/O, so they can be fed any input.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk {

// Rows of fields, as the server's table payloads carry them.
using WierszOdpowiedzi = std::vector<std::string>;
using TabelaOdpowiedzi = std::vector<WierszOdpowiedzi>;

struct WynikRozbicia {
    TabelaOdpowiedzi tabela;
    // True when at least one row ended by LF CR held at least one field.
    bool saPola = false;
    // True when the text held more rows or fields than any real reply: the table is
    // then empty and saPola false (a hostile ";;;;" reply would otherwise become a
    // string per byte, many times the reply's size in memory).
    bool zaDuzo = false;
};

// Bounds of a split reply: a whole group's index holds some thousand rows of 30 fields.
inline constexpr std::size_t kMaksWierszyOdpowiedzi = 200000;
inline constexpr std::size_t kMaksPolOdpowiedzi = 2000000;

// Everything before the first "<END>"; a reply without it (every "ERR : " result
// included) becomes empty, which the digest check then refuses.
std::string UtnijDoEND(std::string_view odpowiedz);

// Everything after the first CR: the payload without its digest line.
std::string UsunLinieSkrotu(std::string_view odpowiedz);

// Receives the digest check's diagnostic lines. Empty when nobody logs them
// (the wizard's copy, or the engine with detail logging off).
using LogSkrotu = std::function<void(const std::string&)>;

// A reply's text as a log line may carry it: the first kMaksWycinkaLogu bytes, then
// "... (N bajtów)" when there is more. A hostile reply must not become a log of its size.
inline constexpr std::size_t kMaksWycinkaLogu = 1024;
std::string WycinekDoLogu(std::string_view tekst);

// Digest check of a reply already cut at "<END>". Only an empty reply is refused:
// a mismatching digest is logged and the reply is still accepted, because the
// server's digest is sometimes computed over the payload without its last line end.
// `numer` only labels the log lines.
bool SprawdzMD5(std::string_view odpowiedz, int numer, const LogSkrotu& log = {});

// Splits a table payload: ";" ends a field, LF followed by CR ends a row, and text
// after the last ";" of a row is not a field. See the .cpp for the exact rules.
WynikRozbicia RozbijOdpowiedz(std::string_view tekst);

}  // namespace tamrisk
