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
#include "engine/rozpakowanie_w_tle.h"
#include "store/data_db.h"
#include "store/data_db_pair.h"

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
// Fills both headers slot by slot and leaves the mappings to the caller, which writes
// the headers in every case. data.db gets exactly what it always got (its header from
// the running values, which run across entries); the continuation gets the days after
// 2019, and its entry follows the instrument's own lines only.
WynikOperacji WypelnijBloki(const KontekstMagazynu& k, std::string_view archiwum, const ArchiwumZip& zip,
                            std::size_t wpisy, MapowaniePliku& mapa, typDataDbHeader& naglowek,
                            MapowaniePliku& mapaKont, typDataDbHeader& naglowekKont) {
    // Inflating is the part that cannot be made cheaper: the next entry is inflated on a
    // second core while this one is read and written.
    auto rozpakowanie = RozpakowanieWTle::Uruchom(archiwum, wpisy, kMaksBajtowWpisuNotowan);
    if (!rozpakowanie.ok()) return Blad{rozpakowanie.error()};
    BiezaceWartosci b;
    for (std::size_t e = 0; e < wpisy; ++e) {
        auto wpis = zip.Wpis(e);
        if (!wpis.ok()) return Blad{wpis.error()};
        typDataDbSlot& slot = naglowek.wpisy[e];
        slot.Nr = NumerZNazwyWpisu(wpis->nazwa);
        typDataDbSlot& slotKont = naglowekKont.wpisy[e];
        slotKont.Nr = slot.Nr;

        bool zapisana = false;  // the entry's first line from 1990 on has been seen
        BiezaceWartosci wlasne;  // the entry's own lines from 1990 on
        bool wKontynuacji = false;
        auto linia = [&](const LiniaArchiwum& l) {
            if (zapisana) b.Przesun();
            b.Ustaw(l.dzien, l.wartosc);
            if (l.dzien >= kPierwszyDzienMagazynu) {
                if (zapisana) wlasne.Przesun();
                wlasne.Ustaw(l.dzien, l.wartosc);
                if (!zapisana) {
                    slot.PierwszyDzien = DzienNaglowka(l.dzien);
                    zapisana = true;
                }
                if (l.dzien <= kOstatniDzienMagazynu) {
                    ZapiszWartosc(mapa, e, l.dzien, l.wartosc);
                } else {
                    if (!wKontynuacji) {
                        slotKont.PierwszyDzien = DzienNaglowka(l.dzien);
                        wKontynuacji = true;
                    }
                    // Past the continuation's last day there is no place either.
                    ZapiszWartosc(mapaKont, e, l.dzien, l.wartosc, kZakresKontynuacji);
                }
            }
        };
        CzytnikLiniiArchiwum czytnik;
        auto odczyt =
            (*rozpakowanie)->CzytajNastepny([&](std::string_view kawalek) { return czytnik.Dodaj(kawalek, linia); });
        if (!odczyt.ok()) return Blad{wpis->nazwa + ": " + odczyt.error()};

        UstawKoniecWpisu(slot, b);
        if (wKontynuacji) UstawKoniecWpisu(slotKont, wlasne);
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
        if (auto ec = DokonczZamianePary(plik->parent_path())) {
            return Blad{"niedokończona wymiana data.db i " + std::string(kNazwaKontynuacji) + ": " + ec.message()};
        }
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
        if (!odczyt.ok()) return odczyt;

        // A damaged continuation, or one of another data.db, is refused like a damaged
        // data.db: the pass then builds the pair anew.
        auto kont = std::make_unique<typDataDbHeader>();
        bool jest = false;
        if (auto w = CzytajKontynuacje(plik->parent_path() / std::string(kNazwaKontynuacji), naglowek, *kont, jest);
            !w.ok()) {
            return w;
        }
        if (jest) ScalNaglowki(naglowek, *kont);
        return Sukces();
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
        // A journal a killed replacement left behind names the files this build is
        // about to write: it is completed first, or dropped, since the pair is built
        // anew anyway.
        if (DokonczZamianePary(*katalog)) {
            std::error_code ec;
            std::filesystem::remove(*katalog / std::string(kNazwaDziennikaZamiany), ec);
        }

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
        auto utworzonaKont = MapowaniePliku::Utworz(nowy->sciezkaKontynuacji(), RozmiarPliku(wpisy));
        if (!utworzonaKont.ok()) return blad(utworzonaKont.error());
        std::optional<MapowaniePliku> mapaKont(std::move(*utworzonaKont));
        auto naglowekKont = std::make_unique<typDataDbHeader>();
        if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
        const std::int64_t start = k.tiki();

        WynikOperacji wynik = WypelnijBloki(k, archiwum, *zip, wpisy, *mapa, naglowek, *mapaKont, *naglowekKont);
        if (wynik.ok() && k.szczegolowy()) {
            k.log.ZapiszLog("Extract time " + std::to_string(k.tiki() - start) + "ms");
        }
        if (!wynik.ok()) blad(wynik.error());

        // The header is written in every case, as the format's writers always do; a
        // failed build's files are then dropped, so only a complete pair is ever renamed.
        auto naglowekZapisany = ZapiszNaglowekDoMapy(*mapa, naglowek);
        if (naglowekZapisany.ok()) naglowekZapisany = ZapiszNaglowekDoMapy(*mapaKont, *naglowekKont);
        if (wynik.ok() && !naglowekZapisany.ok()) {
            blad(naglowekZapisany.error());
            wynik = naglowekZapisany;
        }
        // No flush to the disk before the rename: the rename alone guarantees that a
        // killed process leaves the old or the new complete pair, and waiting for the
        // disk would double the build's time. Power loss is left to the file system
        // (ext4 starts writing a file out when it replaces another by rename).
        mapa.reset();
        mapaKont.reset();
        if (k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
        // The caller takes its index figures from the pair.
        ScalNaglowki(naglowek, *naglowekKont);
        if (!wynik.ok()) return false;
        if (auto ec = nowy->ZastapOryginal()) return blad("data.db: " + ec.message());
        return true;
    } catch (const std::exception& e) {
        return blad(e.what());
    }
}

}  // namespace tamrisk
