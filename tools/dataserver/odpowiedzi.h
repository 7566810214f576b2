#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "tools/dataserver/awarie.h"
#include "tools/dataserver/model.h"

namespace tamrisk::dataserver {

// Row format of table payloads: every field followed by ";", the row ended by LF CR.
std::string Wiersz(const std::vector<std::string>& pola);
// Text reply envelope: upper-case MD5 of the payload, LF, CR, the payload, "<END>".
std::string Koperta(std::string_view tresc);
// Value x 10000 as text with "," and the given number of decimals (rounded half away from zero).
std::string TekstWartosci(std::int64_t wartoscX10000, int miejsca);

// The group as the server shows it on day `dzis`: an instrument exists from its first
// quote on, its last day is its last quote on or before `dzis`; a child exists while its
// parent does.
const Notowanie* OstatnieDo(const Instrument& i, int dzis);
std::vector<const Instrument*> InstrumentyNaDzien(const Grupa& g, int dzis);
// The quoted instruments of InstrumentyNaDzien: the server instrument list of get_dat/get_prf.
std::vector<const Instrument*> NotowaneNaDzien(const Grupa& g, int dzis);

// First day get_prf.php serves announced by get_dat.php: 30 days before today, not before the data.
int PierwszyDzienDzienny(const DanePrzykladowe& d, int dzis);

// Payloads (Windows-1250 bytes, without the envelope). The fault modes that change the
// content itself (msg, bez-wierszy, dubel-grupy, krotkie-wiersze) are applied here;
// everything else is applied to the finished reply by the server.
std::string TrescListyInwestycji(const DanePrzykladowe& d, int dzis, Awaria a);
std::string TrescIndeksu(const DanePrzykladowe& d, std::string_view grupa, int dzis, Awaria a);
std::string TrescListyPlikow(const DanePrzykladowe& d, Awaria a);
std::string TrescDat(const DanePrzykladowe& d, std::string_view grupa, int dzis, Awaria a);
std::string TrescPrf(const DanePrzykladowe& d, std::string_view grupa, int dzis, int dzien, Awaria a);

// Quotation archives as of `dzis`. `rodzaj` is "full" (every instrument of the group, entries
// "<group>/<Lp>.txt") or an instrument's ZIP name (one entry "<Lp>.txt"). An unknown group or
// name gives an error. The zip fault modes add their extra entry here.
Wynik<std::string> ArchiwumNotowan(const DanePrzykladowe& d, std::string_view grupa, std::string_view rodzaj,
                                   int dzis, Awaria a);
// A program-file archive by the FILE field (the ZIP name up to its first ".").
Wynik<std::string> ArchiwumProgramu(const DanePrzykladowe& d, std::string_view plik, Awaria a);

}  // namespace tamrisk::dataserver
