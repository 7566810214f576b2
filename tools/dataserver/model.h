#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tamrisk::dataserver {

// One archive line as the server knows it: its day, the value text exactly as written
// in the line (field 6, with the file's decimal separator) and where the line ends in
// the instrument's text, so an archive "as of today" is a plain prefix of that text.
struct Notowanie {
    int dzien = 0;
    std::string wartosc;
    std::int64_t wartoscX10000 = 0;
    std::size_t koniec = 0;
};

// A quoted instrument (rodzic == 0, Lp == PLK) or a child that shows its parent's
// figures (rodzic = the parent's Lp; no quotes, no archive). Texts are UTF-8 here and
// become Windows-1250 only on the wire.
struct Instrument {
    int lp = 0;
    int rodzic = 0;
    std::string tck;
    std::string zip;         // archive name (index column ZIP); empty for a child
    std::string kategoria;   // R4
    std::string jednostka;   // R6: "PLN", "pkt" or a currency code
    std::string nazwa;       // R1
    std::string pelnaNazwa;  // FN
    std::string tekst;       // archive entry text over the whole generated range
    std::vector<Notowanie> notowania;  // parsed from tekst, ascending days
};

struct Grupa {
    int lp = 0;
    std::string nazwa;      // folder name and request field value; plain ASCII
    std::string typ;        // G2
    std::string etykieta;   // G3
    int g7 = 0;             // 1 = last values carry 4 decimals
    std::string anFund;
    std::vector<Instrument> instrumenty;  // ascending Lp
};

// One row of the program files list.
struct PlikProgramu {
    std::string nazwa;
    std::string md;
    std::string zip;
    std::string wersja;
};

struct DanePrzykladowe {
    std::uint64_t ziarno = 0;
    int od = 0;
    int do_ = 0;
    int dzisiaj = 0;  // the server's "today" when none is given
    std::string rozmiar;
    std::vector<Grupa> grupy;
    std::vector<PlikProgramu> plikiProgramu;
    std::map<std::string, std::string> archiwaProgramu;  // ZIP name -> zip bytes
};

// Parses an archive entry text (header line, lines ended by CR, LF ignored, fields
// ended by ";", day in field 2 as YYYYMMDD, value in field 6).
Wynik<std::vector<Notowanie>> CzytajNotowania(std::string_view tekst);

const Grupa* ZnajdzGrupe(const DanePrzykladowe& dane, std::string_view nazwa);
const Instrument* ZnajdzInstrument(const Grupa& grupa, int lp);

}  // namespace tamrisk::dataserver
