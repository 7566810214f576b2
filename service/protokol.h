#pragma once

// The server side of the line protocol without the socket: cutting a byte stream
// into lines, telling an HTTP request from a command, splitting a command line.
// Plain functions and values, so the hostile inputs are tested in-process.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk {

// Longest line a client may send; a longer one closes the connection.
inline constexpr std::size_t kMaksDlugoscLinii = 16384;

// Cuts received bytes into lines ended by LF (a CR right before the LF is dropped).
// Holds at most kMaksDlugoscLinii bytes of an unfinished line.
class BuforLinii {
public:
    // Appends bytes and moves every finished line to `linie`. False when a line
    // (finished or not) is longer than the limit: the connection must be closed;
    // the buffer is then emptied and stays unusable.
    bool Dodaj(std::string_view bajty, std::vector<std::string>& linie);
    std::size_t Oczekujace() const { return biezaca_.size(); }

private:
    std::string biezaca_;
    bool przepelniony_ = false;
};

// True for an HTTP request line ("POST / HTTP/1.1") or a header line ("Host: x").
// A web page can make a browser send such text to a loopback port; no command of
// the protocol looks like either.
bool WygladaNaHttp(std::string_view linia);

enum class RodzajPolecenia {
    Pobierz,     // POBIERZ
    PobierzMax,  // POBIERZMAX
    Regw,        // REGW name value
    Cofnij,      // COFNIJ n
    Kasuj,       // KASUJ id
    Akt,         // AKT switch group
    Get,         // GET
    Debug,       // DEBUG
    Lookup,      // Lookup word
    Help,        // Help
    Nieznane,
};

struct Polecenie {
    RodzajPolecenia rodzaj = RodzajPolecenia::Nieznane;
    std::string arg1;  // first argument word (REGW name, AKT switch, COFNIJ/KASUJ number, Lookup word)
    std::string arg2;  // second argument word (REGW value, AKT group name)
};

// Splits off the command word at the first blank (compared without regard to case)
// and takes the argument words in turn, each up to the next blank.
Polecenie RozbierzPolecenie(std::string_view linia);

// The whole text as a decimal integer (optional sign), else `domyslna`.
std::int64_t LiczbaLubDomyslna(std::string_view tekst, std::int64_t domyslna);

// A text made safe for one protocol line: CR, LF and NUL become blanks.
std::string JednaLinia(std::string_view tekst);

}  // namespace tamrisk
