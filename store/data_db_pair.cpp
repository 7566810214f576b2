/*
 * Treats data.db and its continuation as one store: it locates the continuation, reads it through
 * a mapping, checks it against data.db's header and folds the two headers into one view. Callers
 * read data.db's header first, then CzytajKontynuacje, and call ScalNaglowki only when the file
 * exists and passed the check. DokonczZamianePary replays a rename journal left by an interrupted
 * build or merge.
 */
#include "store/data_db_pair.h"

#include <fstream>
#include <sstream>
#include <string>

#include "store/data_db.h"
#include "store/mapowanie_pliku.h"

namespace tamrisk {

Wynik<std::filesystem::path> SciezkaKontynuacji(const std::filesystem::path& katalogDanych, std::string_view grupa) {
    auto katalog = KatalogGrupy(katalogDanych, grupa);
    if (!katalog.ok()) return Blad{katalog.error()};
    return *katalog / std::string(kNazwaKontynuacji);
}

WynikOperacji SprawdzKontynuacje(const typDataDbHeader& glowny, const typDataDbHeader& kont, std::uint64_t rozmiar) {
    const std::string nazwa(kNazwaKontynuacji);
    // Size is checked before the slots are compared, because with a short file `kont` has not been
    // read and its entries mean nothing.
    if (rozmiar < kRozmiarNaglowka) {
        return Blad{"uszkodzony plik " + nazwa + ": " + std::to_string(rozmiar) + " bajtów, krótszy niż nagłówek"};
    }
    const std::size_t sloty = LiczbaUzytychSlotow(glowny);
    // Both counts stop at the first free entry, so a continuation with one extra used slot also
    // fails here.
    if (LiczbaUzytychSlotow(kont) != sloty) {
        return Blad{"plik " + nazwa + " nie pasuje do data.db: " + std::to_string(LiczbaUzytychSlotow(kont)) +
                    " slotów zamiast " + std::to_string(sloty)};
    }
    for (std::size_t s = 0; s < sloty; ++s) {
        if (kont.wpisy[s].Nr != glowny.wpisy[s].Nr) {
            return Blad{"plik " + nazwa + " nie pasuje do data.db: slot " + std::to_string(s) + " ma numer " +
                        std::to_string(kont.wpisy[s].Nr) + " zamiast " + std::to_string(glowny.wpisy[s].Nr)};
        }
    }
    // Length is checked last. For example, 2 slots need 172032 + 2 × 43828 = 259688 bytes.
    if (rozmiar < RozmiarPliku(sloty)) {
        return Blad{"uszkodzony plik " + nazwa + ": " + std::to_string(rozmiar) + " bajtów, a " +
                    std::to_string(sloty) + " slotów wymaga " + std::to_string(RozmiarPliku(sloty))};
    }
    return Sukces();
}

WynikOperacji CzytajKontynuacje(const std::filesystem::path& plik, const typDataDbHeader& glowny,
                                typDataDbHeader& kont, bool& istnieje) {
    std::error_code ec;
    // With symlink_status, a link whose target is gone still counts as present, so it is not taken
    // for an absent file and an old store.
    istnieje = std::filesystem::exists(std::filesystem::symlink_status(plik, ec));
    if (!istnieje) return Sukces();
    auto mapa = MapowaniePliku::Otworz(plik, MapowaniePliku::Tryb::Odczyt, kRozmiarNaglowka);
    if (!mapa.ok()) return Blad{mapa.error()};
    const auto rozmiar = std::filesystem::file_size(plik, ec);
    if (ec) return Blad{plik.string() + ": " + ec.message()};
    // A file shorter than the header goes straight to the check, which rejects it on size alone
    // before `kont` is touched.
    if (rozmiar < kRozmiarNaglowka) return SprawdzKontynuacje(glowny, kont, rozmiar);
    if (auto w = CzytajNaglowekZMapy(*mapa, kont); !w.ok()) return w;
    return SprawdzKontynuacje(glowny, kont, rozmiar);
}

typDataDbSlot WpisPary(const typDataDbSlot& glowny, const typDataDbSlot& kont) {
    // A nonzero first day in the continuation means it holds a value for this instrument.
    if (kont.PierwszyDzien != 0) {
        typDataDbSlot w = kont;
        // Nr and the reserved bytes always come from data.db. The first day also comes from
        // data.db unless data.db has none, so the view spans both files.
        w.Nr = glowny.Nr;
        w.zarezerwowane = glowny.zarezerwowane;
        if (glowny.PierwszyDzien != 0) w.PierwszyDzien = glowny.PierwszyDzien;
        return w;
    }
    typDataDbSlot w = glowny;
    // For example, a data.db last day of 43835 with no continuation value is cut to 43830, the
    // last day a block holds.
    if (w.OstatniDzien > kOstatniDzienMagazynu) w.OstatniDzien = kOstatniDzienMagazynu;
    return w;
}

void ScalNaglowki(typDataDbHeader& glowny, const typDataDbHeader& kont) {
    const std::size_t sloty = LiczbaUzytychSlotow(glowny);
    // Only data.db's used slots are merged, and the entries after them stay as data.db has them.
    for (std::size_t s = 0; s < sloty; ++s) glowny.wpisy[s] = WpisPary(glowny.wpisy[s], kont.wpisy[s]);
}

std::error_code DokonczZamianePary(const std::filesystem::path& katalogGrupy) {
    namespace fs = std::filesystem;
    const fs::path dziennik = katalogGrupy / std::string(kNazwaDziennikaZamiany);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dziennik, ec))) return {};
    std::ifstream we(dziennik, std::ios::binary);
    if (!we) return std::make_error_code(std::errc::io_error);
    std::string linia;
    while (std::getline(we, linia)) {
        if (linia.empty()) continue;
        // Each line is "<from>\t<to>". A line without a tab gets an empty target, which fails the
        // check below.
        const auto tab = linia.find('\t');
        const std::string z = linia.substr(0, tab);
        const std::string na = tab == std::string::npos ? std::string() : linia.substr(tab + 1);
        // Only the pair's own files, directly in the group's folder.
        if (!ProstaNazwaPliku(z) || (na != kNazwaDataDb && na != kNazwaKontynuacji)) {
            // A bad line stops the replay with the journal kept. Renames already done stay done,
            // and the next call meets the journal again.
            return std::make_error_code(std::errc::invalid_argument);
        }
        // A missing source is skipped because that rename already happened, so the replay can run
        // any number of times.
        if (fs::exists(fs::symlink_status(katalogGrupy / z, ec))) {
            fs::rename(katalogGrupy / z, katalogGrupy / na, ec);
            if (ec) return ec;
        }
    }
    // The stream is closed before the journal is removed. The error from remove, if any, is the
    // result; otherwise it is success.
    we.close();
    fs::remove(dziennik, ec);
    return ec;
}

}  // namespace tamrisk
