/*
 * Reads the central directory of a zip archive held in memory without trusting its stored counts
 * or offsets, and checks entry names. ZnajdzKatalog searches backward from the end for the end
 * record whose comment ends exactly at the last byte. When a field there is saturated, it follows
 * the ZIP64 locator to the ZIP64 end record. CzytajKatalogCentralny then walks the announced
 * records, bounds-checking each one and copying the name bytes with NULs intact. SprawdzNazweWpisu
 * works on its own and turns one name into checked path components.
 */
#include "engine/program_files/safe_extract_names.h"

#include <algorithm>
#include <cstring>

namespace tamrisk {
namespace {

constexpr std::uint32_t kSygnaturaKonca = 0x06054b50;
constexpr std::uint32_t kSygnaturaLokalizatoraZip64 = 0x07064b50;
constexpr std::uint32_t kSygnaturaKoncaZip64 = 0x06064b50;
constexpr std::uint32_t kSygnaturaWpisu = 0x02014b50;
constexpr std::size_t kRozmiarKonca = 22;
constexpr std::size_t kRozmiarLokalizatoraZip64 = 20;
constexpr std::size_t kRozmiarKoncaZip64 = 56;
constexpr std::size_t kRozmiarWpisu = 46;
// This is the largest comment a 16-bit length can announce, so the end record starts at most this
// many bytes before its last possible position.
constexpr std::size_t kMaksKomentarz = 0xFFFF;

// Little-endian reads; the caller has checked the bounds.
std::uint16_t le16(std::span<const std::byte> d, std::size_t at) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(d[at]) |
                                      (std::to_integer<unsigned>(d[at + 1]) << 8));
}
std::uint32_t le32(std::span<const std::byte> d, std::size_t at) {
    return static_cast<std::uint32_t>(le16(d, at)) | (static_cast<std::uint32_t>(le16(d, at + 2)) << 16);
}
std::uint64_t le64(std::span<const std::byte> d, std::size_t at) {
    return static_cast<std::uint64_t>(le32(d, at)) | (static_cast<std::uint64_t>(le32(d, at + 4)) << 32);
}

struct KatalogCentralny {
    std::uint64_t liczbaWpisow = 0;
    std::uint64_t poczatek = 0;
    std::uint64_t rozmiar = 0;
};

Wynik<KatalogCentralny> ZnajdzKatalog(std::span<const std::byte> d) {
    if (d.size() < kRozmiarKonca) return Blad{"archiwum jest za krótkie"};
    // The end record sits at the end, followed only by its comment.
    const std::size_t najdalej = d.size() - kRozmiarKonca;
    const std::size_t najblizej = najdalej > kMaksKomentarz ? najdalej - kMaksKomentarz : 0;
    // The index starts one past najdalej and is decremented before use, so positions najdalej down
    // to najblizej are tried without unsigned wraparound; a 22-byte archive is tried only at 0.
    for (std::size_t at = najdalej + 1; at-- > najblizej;) {
        if (le32(d, at) != kSygnaturaKonca) continue;
        // Requiring record plus comment to end at d.size() skips a signature that occurs by chance
        // inside the comment or the data.
        if (at + kRozmiarKonca + le16(d, at + 20) != d.size()) continue;  // not the real end
        // Reads the total entry count at offset 10, the start at 16 and the size at 12, in the
        // order the struct declares its fields.
        KatalogCentralny k{le16(d, at + 10), le32(d, at + 16), le32(d, at + 12)};
        // An all-ones field means that the real value is stored in the ZIP64 end record.
        const bool zip64 = k.liczbaWpisow == 0xFFFF || k.poczatek == 0xFFFFFFFF || k.rozmiar == 0xFFFFFFFF;
        if (!zip64) return k;
        if (at < kRozmiarLokalizatoraZip64 || le32(d, at - kRozmiarLokalizatoraZip64) != kSygnaturaLokalizatoraZip64) {
            return Blad{"brak lokalizatora ZIP64"};
        }
        const std::uint64_t koniec64 = le64(d, at - kRozmiarLokalizatoraZip64 + 8);
        // Comparing before subtracting avoids underflow, and the 56-byte minimum keeps the reads
        // up to p+55 inside the archive.
        if (koniec64 > d.size() || d.size() - koniec64 < kRozmiarKoncaZip64 ||
            le32(d, static_cast<std::size_t>(koniec64)) != kSygnaturaKoncaZip64) {
            return Blad{"uszkodzony rekord końca ZIP64"};
        }
        const auto p = static_cast<std::size_t>(koniec64);
        // In the ZIP64 end record, the entry count is at offset 32, the size at 40 and the start
        // at 48.
        return KatalogCentralny{le64(d, p + 32), le64(d, p + 48), le64(d, p + 40)};
    }
    return Blad{"brak rekordu końca archiwum zip"};
}

}  // namespace

Wynik<std::vector<SurowyWpisZip>> CzytajKatalogCentralny(std::span<const std::byte> d,
                                                         std::uint64_t maksWpisow) {
    auto katalog = ZnajdzKatalog(d);
    if (!katalog) return Blad{katalog.error()};
    const KatalogCentralny k = *katalog;
    // The count is checked before reserve, so a forged count cannot force a huge allocation.
    if (k.liczbaWpisow > maksWpisow) {
        return Blad{"archiwum ma za dużo wpisów (" + std::to_string(k.liczbaWpisow) + ")"};
    }
    // The check uses subtraction, so poczatek + rozmiar can never overflow.
    if (k.poczatek > d.size() || k.rozmiar > d.size() - k.poczatek) {
        return Blad{"katalog centralny wychodzi poza archiwum"};
    }
    std::vector<SurowyWpisZip> wpisy;
    wpisy.reserve(static_cast<std::size_t>(k.liczbaWpisow));
    std::size_t at = static_cast<std::size_t>(k.poczatek);
    const std::size_t koniec = at + static_cast<std::size_t>(k.rozmiar);
    for (std::uint64_t i = 0; i < k.liczbaWpisow; ++i) {
        // koniec - at cannot underflow, because at only advances by lengths already checked to
        // fit; the fixed reads below all lie within the 46 checked bytes.
        if (koniec - at < kRozmiarWpisu || le32(d, at) != kSygnaturaWpisu) {
            return Blad{"uszkodzony wpis katalogu centralnego nr " + std::to_string(i)};
        }
        const std::size_t dlugoscNazwy = le16(d, at + 28);
        // Extra-field length plus comment length; these bytes are skipped and never read.
        const std::size_t dlugoscReszty = std::size_t{le16(d, at + 30)} + le16(d, at + 32);
        if (koniec - at - kRozmiarWpisu < dlugoscNazwy + dlugoscReszty) {
            return Blad{"wpis katalogu centralnego nr " + std::to_string(i) + " jest ucięty"};
        }
        SurowyWpisZip w;
        // The high byte of "version made by" identifies the creator system.
        w.systemTworcy = static_cast<std::uint8_t>(le16(d, at + 4) >> 8);
        w.flagi = le16(d, at + 8);
        w.crc = le32(d, at + 16);
        w.atrybutyZewnetrzne = le32(d, at + 38);
        const auto* nazwa = reinterpret_cast<const char*>(d.data() + at + kRozmiarWpisu);
        w.nazwa.assign(nazwa, dlugoscNazwy);
        wpisy.push_back(std::move(w));
        at += kRozmiarWpisu + dlugoscNazwy + dlugoscReszty;
    }
    return wpisy;
}

Wynik<SciezkaWpisu> SprawdzNazweWpisu(std::string_view nazwa) {
    // NUL bytes are shown as "?" so that the quoted name is not cut short in the message.
    const auto odmowa = [&](const std::string& powod) {
        std::string pokaz(nazwa);
        std::replace(pokaz.begin(), pokaz.end(), '\0', '?');
        return Blad{"niedozwolona nazwa wpisu \"" + pokaz + "\": " + powod};
    };
    if (nazwa.empty()) return odmowa("pusta nazwa");
    if (nazwa.find('\0') != std::string_view::npos) return odmowa("bajt NUL");
    if (nazwa.find('\\') != std::string_view::npos) return odmowa("ukośnik wsteczny");
    if (nazwa.front() == '/') return odmowa("ścieżka bezwzględna");
    if (nazwa.size() >= 2 && nazwa[1] == ':' &&
        ((nazwa[0] >= 'A' && nazwa[0] <= 'Z') || (nazwa[0] >= 'a' && nazwa[0] <= 'z'))) {
        return odmowa("litera dysku");
    }
    SciezkaWpisu wynik;
    // Only one trailing slash is removed: "a/" becomes folder ["a"], while "a//" leaves an empty
    // component that the loop below refuses.
    if (nazwa.back() == '/') {
        wynik.folder = true;
        nazwa.remove_suffix(1);
    }
    std::size_t poczatek = 0;
    while (true) {
        // When no slash is left, find gives npos, and min clamps it to the end. For "a/b", the
        // first pass yields "a" (koniec 1) and the second yields "b" (koniec 3), then the loop
        // stops.
        const std::size_t koniec = std::min(nazwa.find('/', poczatek), nazwa.size());
        const std::string_view skladnik = nazwa.substr(poczatek, koniec - poczatek);
        if (skladnik.empty()) return odmowa("pusty element ścieżki");
        if (skladnik == "." || skladnik == "..") return odmowa("element \"" + std::string(skladnik) + "\"");
        wynik.skladniki.emplace_back(skladnik);
        if (koniec == nazwa.size()) break;
        poczatek = koniec + 1;
    }
    return wynik;
}

}  // namespace tamrisk
