/*
 * Checks names from the server before they become paths, builds a group's folder and data.db
 * paths, and moves the header and single values between a file mapping and their structs. The
 * header goes from mapping bytes through NaglowekZBajtow into the struct, and back through
 * NaglowekNaBajty. Every value access first derives its offset from the format rules, so a day or
 * slot with no place gives a failure instead of a read or write.
 */
#include "store/data_db.h"

#include <cctype>
#include <span>
#include <string>

namespace tamrisk {

bool ProstaNazwaPliku(std::string_view nazwa) {
    // Empty, "." and ".." would name the folder itself or its parent, not a file inside it.
    if (nazwa.empty() || nazwa == "." || nazwa == "..") return false;
    for (char c : nazwa) {
        if (c == '/' || c == '\0') return false;
    }
    return true;
}

bool NazwaArchiwumZip(std::string_view nazwa) {
    constexpr std::string_view kZip = ".zip";
    // Backslash is refused on top of the plain-name rules. A name that is only ".zip" is too short
    // to have a stem.
    if (!ProstaNazwaPliku(nazwa) || nazwa.find('\\') != std::string_view::npos || nazwa.size() <= kZip.size()) {
        return false;
    }
    const std::string_view koncowka = nazwa.substr(nazwa.size() - kZip.size());
    // Compares the last four characters with ".zip" after lowering their case, so "A.ZIP" passes
    // and "a.zipx" fails.
    for (std::size_t i = 0; i < kZip.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(koncowka[i])) != kZip[i]) return false;
    }
    return true;
}

Wynik<std::filesystem::path> KatalogGrupy(const std::filesystem::path& katalogDanych, std::string_view grupa) {
    if (!ProstaNazwaPliku(grupa)) return Blad{"Niedozwolona nazwa grupy: " + std::string(grupa)};
    // The check runs before the join, so a name such as "../x" never reaches a path outside Data/.
    return katalogDanych / "Data" / std::string(grupa);
}

Wynik<std::filesystem::path> SciezkaDataDb(const std::filesystem::path& katalogDanych, std::string_view grupa) {
    auto katalog = KatalogGrupy(katalogDanych, grupa);
    if (!katalog.ok()) return Blad{katalog.error()};
    return *katalog / "data.db";
}

WynikOperacji CzytajNaglowekZMapy(const MapowaniePliku& mapa, typDataDbHeader& naglowek) {
    std::string bajty(kRozmiarNaglowka, '\0');
    // Czytaj fails when the mapping is shorter than the header, and nothing is then parsed.
    if (!mapa.Czytaj(0, std::as_writable_bytes(std::span(bajty)))) {
        return Blad{"plik data.db krótszy niż nagłówek (" + std::to_string(mapa.rozmiar()) + " bajtów)"};
    }
    auto odczytany = NaglowekZBajtow(bajty);
    if (!odczytany.ok()) return Blad{odczytany.error()};
    // The caller's header is replaced only on success.
    naglowek = *odczytany;
    return Sukces();
}

WynikOperacji ZapiszNaglowekDoMapy(MapowaniePliku& mapa, const typDataDbHeader& naglowek) {
    const std::string bajty = NaglowekNaBajty(naglowek);
    if (!mapa.Zapisz(0, std::as_bytes(std::span(bajty)))) {
        return Blad{"nie zapisano nagłówka data.db (" + std::to_string(mapa.rozmiar()) + " bajtów)"};
    }
    return Sukces();
}

WynikOperacji SprawdzRozmiarDataDb(const typDataDbHeader& naglowek, std::uint64_t rozmiarPliku) {
    // A file shorter than the header fails before the slots are counted.
    if (rozmiarPliku < kRozmiarNaglowka) {
        return Blad{"uszkodzony plik data.db: " + std::to_string(rozmiarPliku) + " bajtów, krótszy niż nagłówek"};
    }
    const std::size_t sloty = LiczbaUzytychSlotow(naglowek);
    // For example, 3 used slots need 172032 + 3 × 43828 = 303516 bytes.
    if (rozmiarPliku < RozmiarPliku(sloty)) {
        return Blad{"uszkodzony plik data.db: " + std::to_string(rozmiarPliku) + " bajtów, a " +
                    std::to_string(sloty) + " slotów wymaga " + std::to_string(RozmiarPliku(sloty))};
    }
    return Sukces();
}

std::optional<std::uint32_t> CzytajWartosc(const MapowaniePliku& mapa, std::size_t slot, std::int64_t dzien,
                                           ZakresDni zakres) {
    const auto offset = OffsetWartosci(slot, dzien, zakres);
    std::uint32_t wartosc = 0;
    // Gives nothing both when the slot or day has no place and when the place lies past the
    // mapping's end.
    if (!offset || !mapa.CzytajU32(*offset, wartosc)) return std::nullopt;
    return wartosc;
}

bool WyzerujBlok(MapowaniePliku& mapa, std::size_t slot) {
    // OffsetBloku does not bound the slot itself, so this check keeps the offset inside the 4096
    // slots.
    if (slot >= kLiczbaSlotow) return false;
    return mapa.Wyzeruj(OffsetBloku(slot), kRozmiarBloku);
}

}  // namespace tamrisk
