/*
 * Maps the data server's endpoints and fault modes to their names and back through two fixed
 * tables scanned in order. Name lookups ignore letter case. An endpoint name is also accepted
 * without ".php" or without "_portfele.php". AwariaPasuje decides which faults can be armed on
 * which endpoint: the get_zip endpoints take the archive faults, and the others take the envelope
 * faults.
 */
#include "tools/dataserver/awarie.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tamrisk::dataserver {

namespace {

// Lists each of the seven endpoints once; NazwaKoncowki and KoncowkaZNazwy search it.
constexpr std::array<std::pair<Koncowka, std::string_view>, 7> kKoncowki{{
    {Koncowka::LstInw, "LstInw_portfele.php"},
    {Koncowka::LstIdx, "LstIdx_portfele.php"},
    {Koncowka::LstFiles, "LstFiles_portfele.php"},
    {Koncowka::GetZip, "get_zip.php"},
    {Koncowka::GetZipDane, "get_zip_dane.php"},
    {Koncowka::GetPrf, "get_prf.php"},
    {Koncowka::GetDat, "get_dat.php"},
}};

// Lists each of the nineteen faults once. The table order is the order WszystkieAwarie returns.
constexpr std::array<std::pair<Awaria, std::string_view>, 19> kAwarie{{
    {Awaria::Brak, "brak"},
    {Awaria::BrakEnd, "brak-end"},
    {Awaria::ZlySkrot, "zly-skrot"},
    {Awaria::SkrotBezDwoch, "skrot-bez-2"},
    {Awaria::Msg, "msg"},
    {Awaria::Http500, "http-500"},
    {Awaria::Cisza, "cisza"},
    {Awaria::Urwane, "urwane"},
    {Awaria::Pusta, "pusta"},
    {Awaria::ZipPusty, "zip-pusty"},
    {Awaria::ZipUszkodzony, "zip-uszkodzony"},
    {Awaria::ZipKropki, "zip-kropki"},
    {Awaria::ZipAbsolutna, "zip-absolutna"},
    {Awaria::ZipDowiazanie, "zip-dowiazanie"},
    {Awaria::BezWierszy, "bez-wierszy"},
    {Awaria::DubelGrupy, "dubel-grupy"},
    {Awaria::KrotkieWiersze, "krotkie-wiersze"},
    {Awaria::LiniaNieczytelna, "linia-nieczytelna"},
    {Awaria::Przekierowanie, "przekierowanie"},
}};

bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    // The size check comes first, so std::equal never reads past the end of b. The unsigned char
    // cast keeps tolower away from negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view NazwaKoncowki(Koncowka k) {
    for (const auto& [kk, nazwa] : kKoncowki) {
        if (kk == k) return nazwa;
    }
    // An empty view for any value not in the table.
    return {};
}

std::optional<Koncowka> KoncowkaZNazwy(std::string_view nazwa) {
    for (const auto& [k, pelna] : kKoncowki) {
        const std::string_view bezPhp = pelna.substr(0, pelna.size() - 4);
        // Example: "LstIdx_portfele.php" gives bezPhp "LstIdx_portfele" and krotka "LstIdx". For
        // "get_zip.php", find returns npos, so krotka equals bezPhp "get_zip".
        const std::string_view krotka = bezPhp.substr(0, bezPhp.find("_portfele"));
        // Each form must match the whole input, so "get_zip" never matches the get_zip_dane entry.
        if (RowneBezWielkosci(nazwa, pelna) || RowneBezWielkosci(nazwa, bezPhp) || RowneBezWielkosci(nazwa, krotka)) {
            return k;
        }
    }
    return std::nullopt;
}

bool KoncowkaArchiwum(Koncowka k) { return k == Koncowka::GetZip || k == Koncowka::GetZipDane; }

std::string_view NazwaAwarii(Awaria a) {
    for (const auto& [aa, nazwa] : kAwarie) {
        if (aa == a) return nazwa;
    }
    return {};
}

std::optional<Awaria> AwariaZNazwy(std::string_view nazwa) {
    for (const auto& [a, n] : kAwarie) {
        if (RowneBezWielkosci(nazwa, n)) return a;
    }
    return std::nullopt;
}

std::vector<Awaria> WszystkieAwarie() {
    std::vector<Awaria> wynik;
    for (const auto& [a, n] : kAwarie) {
        // Leaves out only Brak, so 18 faults remain, in table order.
        if (a != Awaria::Brak) wynik.push_back(a);
    }
    return wynik;
}

bool AwariaPasuje(Awaria a, Koncowka k) {
    const bool archiwum = KoncowkaArchiwum(k);
    switch (a) {
        case Awaria::Brak:
        case Awaria::Http500:
        case Awaria::Cisza:
        case Awaria::Urwane:
        case Awaria::Pusta:
        case Awaria::Przekierowanie:
            // These faults concern the HTTP exchange itself, so they fit every endpoint.
            return true;
        case Awaria::BrakEnd:
        case Awaria::ZlySkrot:
        case Awaria::SkrotBezDwoch:
        case Awaria::Msg:
            // Envelope and digest faults fit only endpoints that do not send an archive.
            return !archiwum;
        case Awaria::ZipPusty:
        case Awaria::ZipUszkodzony:
        case Awaria::ZipKropki:
        case Awaria::ZipAbsolutna:
        case Awaria::ZipDowiazanie:
            return archiwum;
        case Awaria::BezWierszy:
            // Only the list endpoints and get_dat carry table rows; get_prf and the archive
            // endpoints are excluded.
            return k == Koncowka::LstInw || k == Koncowka::LstIdx || k == Koncowka::LstFiles || k == Koncowka::GetDat;
        case Awaria::DubelGrupy:
            return k == Koncowka::LstInw;
        case Awaria::KrotkieWiersze:
            return k == Koncowka::LstIdx;
        case Awaria::LiniaNieczytelna:
            return k == Koncowka::GetDat;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

}  // namespace tamrisk::dataserver
