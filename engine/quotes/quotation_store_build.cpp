#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "common/day.h"
#include "common/number_format.h"
#include "engine/archiwum_zip.h"
#include "engine/quotes/archive_lines.h"
#include "engine/quotes/private/quotation_store_detail.h"
#include "engine/quotes/private/zastepczy_data_db.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db.h"

namespace tamrisk {

namespace magazyn {

std::uint16_t DzienNaglowka(std::int64_t dzien) {
    if (dzien < 0) return 0;
    if (dzien > 0xFFFF) return 0xFFFF;
    return static_cast<std::uint16_t>(dzien);
}

void UstawKoniecWpisu(typDataDbSlot& wpis, const BiezaceWartosci& b) {
    wpis.OstatniDzien = DzienNaglowka(b.ostatniDzien);
    wpis.PoprzedniDzien = DzienNaglowka(b.poprzedniDzien);
    wpis.OstatniaWartosc = b.ostatnia;
    wpis.PoprzedniaWartosc = b.poprzednia;
    wpis.Zmiana = ObliczZmiane(b.ostatnia, b.poprzednia);
}

std::string WartoscDoLogu(std::int64_t wartoscRazy10000, const FormatyLokalne& formaty) {
    return FormatG(static_cast<double>(wartoscRazy10000) / 10000.0, formaty);
}

void LogujKoniecWpisu(const KontekstMagazynu& k, const BiezaceWartosci& b) {
    k.log.ZapiszLog("#>>> " + DzienNaTekst(static_cast<int>(b.poprzedniDzien)) + " " +
                    WartoscDoLogu(b.poprzednia, k.formaty));
    k.log.ZapiszLog("#>>> " + DzienNaTekst(static_cast<int>(b.ostatniDzien)) + " " +
                    WartoscDoLogu(b.ostatnia, k.formaty));
}

bool UtworzKatalog(const std::filesystem::path& katalog) {
    std::error_code ec;
    if (std::filesystem::is_directory(katalog, ec)) return true;
    std::filesystem::create_directories(katalog, ec);
    return std::filesystem::is_directory(katalog, ec);
}

}  // namespace magazyn

namespace {

using namespace magazyn;

// The part of the build that may fail; the caller logs a failure and cleans up.
// Fills `naglowek` slot by slot and leaves the mapping to the caller, which writes
// the header in every case.
WynikOperacji WypelnijBloki(const KontekstMagazynu& k, const ArchiwumZip& zip, std::size_t wpisy,
                            MapowaniePliku& mapa, typDataDbHeader& naglowek) {
    BiezaceWartosci b;
    for (std::size_t e = 0; e < wpisy; ++e) {
        auto wpis = zip.Wpis(e);
        if (!wpis.ok()) return Blad{wpis.error()};
        typDataDbSlot& slot = naglowek.wpisy[e];
        slot.Nr = NumerZNazwyWpisu(wpis->nazwa);

        bool zapisana = false;  // the entry's first line from 1990 on has been seen
        auto linia = [&](const LiniaArchiwum& l) {
            if (zapisana) b.Przesun();
            b.Ustaw(l.dzien, l.wartosc);
            if (l.dzien >= kPierwszyDzienMagazynu) {
                if (!zapisana) {
                    slot.PierwszyDzien = DzienNaglowka(l.dzien);
                    zapisana = true;
                }
                // Days after the store's last day have no place: nothing is written.
                ZapiszWartosc(mapa, e, l.dzien, l.wartosc);
            }
        };
        CzytnikLiniiArchiwum czytnik;
        auto odczyt = zip.CzytajWpis(
            e, [&](std::string_view kawalek) { return czytnik.Dodaj(kawalek, linia); }, kMaksBajtowWpisuNotowan);
        if (!odczyt.ok()) return Blad{wpis->nazwa + ": " + odczyt.error()};

        UstawKoniecWpisu(slot, b);
        LogujKoniecWpisu(k, b);
        if (k.szczegolowy()) {
            k.log.ZapiszLog("Zapis daty " + std::to_string(e) + " " +
                            DzienNaTekst(static_cast<int>(b.poprzedniDzien)));
        }
    }
    return Sukces();
}

}  // namespace

WynikOperacji CzytajNaglowekDataDb(const KontekstMagazynu& k, std::string_view grupa, typDataDbHeader& naglowek) {
    try {
        auto plik = SciezkaDataDb(k.katalogDanych, grupa);
        if (!plik.ok()) return Blad{plik.error()};
        auto otwarta = MapowaniePliku::Otworz(*plik, MapowaniePliku::Tryb::Odczyt, kRozmiarNaglowka);
        if (!otwarta.ok()) return Blad{otwarta.error()};
        std::optional<MapowaniePliku> mapa(std::move(*otwarta));
        if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
        std::error_code ec;
        const auto rozmiar = std::filesystem::file_size(*plik, ec);
        WynikOperacji odczyt = ec ? WynikOperacji(Blad{ec.message()})
                               : rozmiar < kRozmiarNaglowka ? SprawdzRozmiarDataDb(naglowek, rozmiar)
                                                            : CzytajNaglowekZMapy(*mapa, naglowek);
        if (odczyt.ok()) odczyt = SprawdzRozmiarDataDb(naglowek, rozmiar);
        mapa.reset();  // closed before the closing log line
        if (k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
        return odczyt;
    } catch (const std::exception& e) {
        return Blad{e.what()};
    }
}

bool CzytajNaglowek(const KontekstMagazynu& k, std::string_view grupa, typDataDbHeader& naglowek) {
    auto wynik = CzytajNaglowekDataDb(k, grupa, naglowek);
    if (!wynik.ok()) k.log.ZapiszLog("EXCEPT Line 3692: " + std::string(grupa) + " " + wynik.error());
    return wynik.ok();
}

bool ZbudujDataDb(const KontekstMagazynu& k, std::string_view grupa, std::string_view archiwum,
                  typDataDbHeader& naglowek) {
    auto blad = [&](const std::string& tekst) {
        k.log.ZapiszLog("EXCEPT Line 3972: " + tekst);
        return false;
    };
    try {
        auto katalog = KatalogGrupy(k.katalogDanych, grupa);
        if (!katalog.ok()) return blad(katalog.error());
        if (!UtworzKatalog(*katalog) || !UtworzKatalog(k.katalogDanych / "Temp")) {
            if (k.pokazBlad) k.pokazBlad("Cant create directory");
            return false;
        }
        naglowek = typDataDbHeader{};

        auto zip = ArchiwumZip::ZPamieci(archiwum);
        if (!zip.ok()) return blad(zip.error());
        const std::size_t wpisy = zip->LiczbaWpisow();
        if (wpisy > kLiczbaSlotow) {
            return blad("archiwum ma " + std::to_string(wpisy) + " wpisów, plik mieści " +
                        std::to_string(kLiczbaSlotow));
        }

        // An archive naming no instrument would replace the store with an empty one.
        bool zNumerem = false;
        for (std::size_t e = 0; e < wpisy && !zNumerem; ++e) {
            auto wpis = zip->Wpis(e);
            zNumerem = wpis.ok() && NumerZNazwyWpisu(wpis->nazwa) > 0;
        }
        if (!zNumerem) return blad("Archiwum bez notowań: żaden wpis nie nosi numeru instrumentu");

        auto nowy = ZastepczyDataDb::Utworz(*katalog / "data.db");
        if (!nowy.ok()) return blad(nowy.error());
        auto utworzona = MapowaniePliku::Utworz(nowy->sciezka(), RozmiarPliku(wpisy));
        if (!utworzona.ok()) return blad(utworzona.error());
        std::optional<MapowaniePliku> mapa(std::move(*utworzona));
        if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
        const std::int64_t start = k.tiki();

        WynikOperacji wynik = WypelnijBloki(k, *zip, wpisy, *mapa, naglowek);
        if (wynik.ok() && k.szczegolowy()) {
            k.log.ZapiszLog("Extract time " + std::to_string(k.tiki() - start) + "ms");
        }
        if (!wynik.ok()) blad(wynik.error());

        // The header is written in every case, as the format's writers always do; a
        // failed build's file is then dropped, so only a complete one is ever renamed.
        auto naglowekZapisany = ZapiszNaglowekDoMapy(*mapa, naglowek);
        if (wynik.ok() && !naglowekZapisany.ok()) {
            blad(naglowekZapisany.error());
            wynik = naglowekZapisany;
        }
        // No flush to the disk before the rename: the rename alone guarantees that a
        // killed process leaves the old or the new complete file, and waiting for the
        // disk would double the build's time. Power loss is left to the file system
        // (ext4 starts writing a file out when it replaces another by rename).
        mapa.reset();
        if (k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
        if (!wynik.ok()) return false;
        if (auto ec = nowy->ZastapOryginal()) return blad("data.db: " + ec.message());
        return true;
    } catch (const std::exception& e) {
        return blad(e.what());
    }
}

}  // namespace tamrisk
