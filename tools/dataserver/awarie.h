#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk::dataserver {

// The seven endpoints under /Mody/PRO/.
enum class Koncowka {
    LstInw,      // LstInw_portfele.php
    LstIdx,      // LstIdx_portfele.php
    LstFiles,    // LstFiles_portfele.php
    GetZip,      // get_zip.php
    GetZipDane,  // get_zip_dane.php
    GetPrf,      // get_prf.php
    GetDat,      // get_dat.php
};

inline constexpr Koncowka kWszystkieKoncowki[] = {Koncowka::LstInw, Koncowka::LstIdx,     Koncowka::LstFiles,
                                                  Koncowka::GetZip, Koncowka::GetZipDane, Koncowka::GetPrf,
                                                  Koncowka::GetDat};

// File name of the endpoint, e.g. "get_dat.php".
std::string_view NazwaKoncowki(Koncowka k);
// Accepts the file name, without ".php", or without "_portfele.php" ("LstIdx"); letter case ignored.
std::optional<Koncowka> KoncowkaZNazwy(std::string_view nazwa);
bool KoncowkaArchiwum(Koncowka k);

// Ways a reply can go wrong, for exercising the client's failure paths.
enum class Awaria {
    Brak,
    BrakEnd,         // "brak-end": envelope without "<END>"
    ZlySkrot,        // "zly-skrot": digest line that matches nothing
    SkrotBezDwoch,   // "skrot-bez-2": digest of the payload less its last two characters
    Msg,             // "msg": a "MSG" message instead of the data
    Http500,         // "http-500": status 500, body still looks like an envelope
    Cisza,           // "cisza": no byte for the stall time (default 12 s), then the normal reply
    Urwane,          // "urwane": full Content-Length announced, half the body sent, connection closed
    Pusta,           // "pusta": status 200 with an empty body
    ZipPusty,        // "zip-pusty": 0-byte archive
    ZipUszkodzony,   // "zip-uszkodzony": the archive cut in half (no central directory)
    ZipKropki,       // "zip-kropki": an extra first entry named "../poza_folderem.txt"
    ZipAbsolutna,    // "zip-absolutna": an extra first entry named "/tmp/tamrisk_poza_folderem.txt"
    ZipDowiazanie,   // "zip-dowiazanie": an extra first entry that is a symbolic link to /etc/passwd
    BezWierszy,      // "bez-wierszy": the header line (or date lines) with no table rows
    DubelGrupy,      // "dubel-grupy": the investment list names one group twice
    KrotkieWiersze,  // "krotkie-wiersze": some index rows carry fewer than 30 fields
    LiniaNieczytelna,  // "linia-nieczytelna": get_dat's second instrument line without its fields
    Przekierowanie,  // "przekierowanie": 307 to the same endpoint under /przekierowane/
};

std::string_view NazwaAwarii(Awaria a);
std::optional<Awaria> AwariaZNazwy(std::string_view nazwa);
// Every fault with its name, "brak" excluded (for help texts and tests).
std::vector<Awaria> WszystkieAwarie();
// Whether the fault means something for the endpoint; arming it elsewhere is refused.
bool AwariaPasuje(Awaria a, Koncowka k);

}  // namespace tamrisk::dataserver
