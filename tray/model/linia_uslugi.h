#pragma once

// Reading the service's report lines: "@" KEY ":" REST, the SET and URL words, the
// "#"-lists and the balloon's address. Plain text in, plain values out; the link
// and the tray program decide what to do with them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk::tray {

enum class RodzajLinii {
    TylkoLog,  // not "@", no ":", a key other than SERVER, or an unknown REST
    Started,   // "STARTED": the service talks to us
    Pobieram,  // "POBIERAM": a download has started
    Pobralem,  // "POBRALEM": a download has finished
    Set,       // one setting: typ + wartosc
    Url,       // one message: typ + wartosc (the payload)
};

struct LiniaUslugi {
    RodzajLinii rodzaj = RodzajLinii::TylkoLog;
    int typ = 0;          // SET: -1 when not a number; URL: 1 when not a number
    std::string wartosc;  // SET: the one-word value; URL: the rest, blanks included
};

// KEY is compared without regard to case and only "SERVER" counts; REST is
// compared case-sensitively; "SET"/"URL" are recognised by REST's first three
// characters.
LiniaUslugi RozbierzLinie(std::string_view linia);

// A "#"-list: entries before each "#" that is not the first character of what is
// left; the list ends at the first empty entry, and text after the last "#" is
// ignored. No "#" at all gives an empty list.
std::vector<std::string> ListaHash(std::string_view tekst);

// URL type 4: the address (from the first "http://" up to the first "#", when the
// payload holds "http://") and the remaining "#"-list joined with single CRs.
struct Dymek {
    std::string adres;
    std::string tekst;
};
Dymek RozbierzDymek(std::string_view ladunek);

// A decimal integer as the service writes it (optional sign, digits, fits 32 bits).
bool CzytajLiczbe(std::string_view tekst, std::int32_t& wynik);

// SET 0: the last update day. A day count is kept modulo 65536; a day text
// ("2026-12-15", the form the service stores) gives that day; anything else is
// `dzisiaj`.
std::uint16_t DzienOstatniejAktualizacji(std::string_view wartosc, int dzisiaj);

// SET 5 and the proxy dialog's port: a number, else 8080.
int PortProxy(std::string_view wartosc);

}  // namespace tamrisk::tray
