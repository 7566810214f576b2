#pragma once

// The text inside a quotation archive's entries, and the entry-name rule.
//
// An entry is the quotations of one instrument: a header line, then one line per day
// "f1;YYYYMMDD;f3;f4;f5;value;..." ended by CR (LF characters are ignored). The reader
// is fed the entry's bytes in pieces as they are inflated, so an entry is never held
// whole in memory. Pure code: no I/O, safe to feed any bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tamrisk {

// One data line of an archive entry.
struct LiniaArchiwum {
    int dzien = 0;              // day number; 0 or 3654 (1910-01-01) for a malformed date
    std::uint32_t wartosc = 0;  // stored value (x 10000); 0 = no value that day
};

// Reads one line (without its CR, LF characters already dropped). An empty line gives
// an empty optional. A line with fewer than seven ";"-separated fields (field 6 not
// followed by ";") or whose value is not a number that fits a stored value is an error:
// the entry is broken.
Wynik<std::optional<LiniaArchiwum>> CzytajLinieArchiwum(std::string_view linia);

// The parts of an entry's name the number is read from (views into `nazwa`).
struct RozbiorNazwyWpisu {
    std::string_view poUkosniku;  // after the first "/", at most 30 characters
    std::string_view cyfry;       // before the first "." of that (empty without a ".")
    std::int32_t numer = 0;
};
RozbiorNazwyWpisu RozbierzNazweWpisu(std::string_view nazwa);

// The instrument number an entry's name gives: the text after the first "/" (the whole
// name when there is none), at most 30 characters of it, and the digits before its first
// "." read as a whole number; 0 when that text is not a number (or there is no ".").
std::int32_t NumerZNazwyWpisu(std::string_view nazwa);

// Longest line the reader accepts; a longer data line breaks the entry (no server line
// comes near it, and it keeps an entry without any CR from growing memory without bound).
inline constexpr std::size_t kMaksDlugoscLiniiArchiwum = 64 * 1024;

// Splits an entry's bytes into lines as they arrive. The first line (the header) is
// skipped, empty lines are skipped, and a last piece of text without its CR is not a
// line. Feed with Dodaj(piece, receiver), where receiver(const LiniaArchiwum&) is called
// for every data line in order; the first broken line ends reading with its error (the
// reader is then spent and repeats that error).
class CzytnikLiniiArchiwum {
public:
    template <typename Odbiorca>
    WynikOperacji Dodaj(std::string_view kawalek, Odbiorca&& odbiorca) {
        if (!blad_.empty()) return Blad{blad_};
        // The piece is split and read in one tight pass; the receiver then gets the lines
        // in order (those before a broken line too).
        bufor_.clear();
        WynikOperacji wynik = Przetworz(kawalek);
        for (const LiniaArchiwum& l : bufor_) odbiorca(l);
        return wynik;
    }

private:
    WynikOperacji Przetworz(std::string_view kawalek);
    // One line ended by its CR (separator positions known when `sep` is given): the
    // header is skipped, every later line read into bufor_.
    WynikOperacji zakonczLinie(std::string_view tekst, const std::size_t* sep, int separatorow);
    // Appends the text without its LF characters, up to the length limit.
    void dopisz(std::string_view tekst);

    std::vector<LiniaArchiwum> bufor_;
    std::string linia_;
    std::string blad_;
    bool naglowekPominiety_ = false;
    bool zaDluga_ = false;
};

}  // namespace tamrisk
