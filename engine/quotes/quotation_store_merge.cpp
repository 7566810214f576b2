#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/day.h"
#include "engine/archiwum_zip.h"
#include "engine/quotes/archive_lines.h"
#include "engine/quotes/private/quotation_store_detail.h"
#include "engine/quotes/private/zastepczy_data_db.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db.h"
#include "store/data_db_pair.h"

namespace tamrisk {

namespace {

using namespace magazyn;

// `typArchiveIndex`: where each archive entry goes.
struct PozycjaIndeksu {
    std::size_t Slot = 0;
    std::int32_t Nr = 0;
    bool Nowy = false;
    bool znaleziona = false;  // matched a slot or a free place; otherwise the entry is skipped
};

struct typArchiveIndex {
    std::size_t Count = 0;
    std::size_t NewCount = 0;
    std::size_t ExistCount = 0;
    std::vector<PozycjaIndeksu> Pozycje;
};

// Finds each entry's slot. An entry whose name gives no instrument number (0 or less)
// is skipped: written into a slot it would leave a free entry in the middle of the
// used ones, and readers stop at the first free entry.
typArchiveIndex ZbudujIndeks(const KontekstMagazynu& k, const ArchiwumZip& zip, const typDataDbHeader& naglowek,
                             std::size_t pierwszyWolny) {
    typArchiveIndex indeks;
    indeks.ExistCount = pierwszyWolny;
    const std::size_t wpisy = zip.LiczbaWpisow();
    indeks.Pozycje.resize(wpisy);
    // New instruments take the free slots in turn; there are only so many.
    std::size_t wolne = kLiczbaSlotow - pierwszyWolny;
    for (std::size_t e = 0; e < wpisy; ++e) {
        auto wpis = zip.Wpis(e);
        const std::string nazwa = wpis.ok() ? wpis->nazwa : std::string();
        const RozbiorNazwyWpisu rozbior = RozbierzNazweWpisu(nazwa);
        k.log.ZapiszLog(nazwa + " " + std::string(rozbior.poUkosniku) + " " + std::string(rozbior.cyfry) + " " +
                        std::to_string(rozbior.numer));
        PozycjaIndeksu& p = indeks.Pozycje[e];
        p.Nr = rozbior.numer;
        if (p.Nr < 1) continue;
        // The used slots and one past them; a full file is searched whole.
        const std::size_t granica = std::min(pierwszyWolny + 2, kLiczbaSlotow);
        for (std::size_t s = 0; s < granica; ++s) {
            if (naglowek.wpisy[s].Nr < 1) {
                if (wolne == 0) break;
                --wolne;
                p.Nowy = true;
                p.znaleziona = true;
                ++indeks.NewCount;
                ++indeks.Count;
                break;
            }
            if (naglowek.wpisy[s].Nr == p.Nr) {
                p.Slot = s;
                p.znaleziona = true;
                ++indeks.Count;
                break;
            }
        }
    }
    return indeks;
}

// The continuation being merged along with data.db, when the store has one.
struct Kontynuacja {
    MapowaniePliku* mapa = nullptr;
    typDataDbHeader* naglowek = nullptr;
};

// Reads every entry into its slot. Fails on the first broken entry. An instrument's
// days after 2019 go into its slot of the continuation, whose block and entry are
// rewritten with data.db's.
WynikOperacji ScalWpisy(const KontekstMagazynu& k, const ArchiwumZip& zip, typArchiveIndex& indeks,
                        MapowaniePliku& mapa, typDataDbHeader& naglowek, Kontynuacja kont) {
    BiezaceWartosci b;
    for (std::size_t e = 0; e < indeks.Pozycje.size(); ++e) {
        const PozycjaIndeksu& p = indeks.Pozycje[e];
        if (!p.znaleziona) continue;
        std::optional<std::size_t> slot;  // taken at the entry's first line
        std::size_t nrLinii = 0;
        BiezaceWartosci wlasne;  // the entry's own lines from 1990 on
        std::size_t nrWlasnych = 0;
        bool wKontynuacji = false;
        auto linia = [&](const LiniaArchiwum& l) {
            if (!slot) {
                if (p.Nowy) {
                    slot = indeks.ExistCount++;
                    k.log.ZapiszLog("#### New num: " + std::to_string(*slot));
                    naglowek.wpisy[*slot].Nr = p.Nr;
                } else {
                    slot = p.Slot;
                }
                // Also a new slot's block: the file may have carried bytes past its
                // last block, and a new block must start all zero.
                WyzerujBlok(mapa, *slot);
                naglowek.wpisy[*slot].PierwszyDzien = DzienNaglowka(l.dzien);
                if (kont.mapa != nullptr) {
                    WyzerujBlok(*kont.mapa, *slot);
                    kont.naglowek->wpisy[*slot] = typDataDbSlot{};
                    kont.naglowek->wpisy[*slot].Nr = p.Nr;
                }
            }
            if (nrLinii++ > 0) b.Przesun();
            b.Ustaw(l.dzien, l.wartosc);
            if (l.dzien >= kPierwszyDzienMagazynu) ZapiszWartosc(mapa, *slot, l.dzien, l.wartosc);
            if (kont.mapa != nullptr && l.dzien >= kPierwszyDzienMagazynu) {
                if (nrWlasnych++ > 0) wlasne.Przesun();
                wlasne.Ustaw(l.dzien, l.wartosc);
                if (l.dzien > kOstatniDzienMagazynu) {
                    if (!wKontynuacji) {
                        kont.naglowek->wpisy[*slot].PierwszyDzien = DzienNaglowka(l.dzien);
                        wKontynuacji = true;
                    }
                    ZapiszWartosc(*kont.mapa, *slot, l.dzien, l.wartosc, kZakresKontynuacji);
                }
            }
        };
        CzytnikLiniiArchiwum czytnik;
        auto odczyt = zip.CzytajWpis(
            e, [&](std::string_view kawalek) { return czytnik.Dodaj(kawalek, linia); }, kMaksBajtowWpisuNotowan);
        if (!odczyt.ok()) {
            auto wpis = zip.Wpis(e);
            return Blad{(wpis.ok() ? wpis->nazwa : std::to_string(e)) + ": " + odczyt.error()};
        }
        // An entry without a single line leaves its slot as it was.
        if (slot) {
            UstawKoniecWpisu(naglowek.wpisy[*slot], b);
            if (wKontynuacji) UstawKoniecWpisu(kont.naglowek->wpisy[*slot], wlasne);
            LogujKoniecWpisu(k, b);
        }
    }
    return Sukces();
}

}  // namespace

bool AktualizujOLD(const KontekstMagazynu& k, std::string_view grupa, std::string_view archiwum,
                   typDataDbHeader& naglowek) {
    OdcinekLogu odcinek(k.log, "AktualizujOLD", {}, k.mierzony(), k.tiki);
    auto blad = [&](const std::string& tekst) {
        k.log.ZapiszLog("EXCEPT Line 4304: " + tekst);
        return false;
    };
    // The merge works on a copy beside the store, renamed over it only when complete:
    // a process killed mid-merge (the service ends a pass it cannot stop within 3 s)
    // must not leave a half-rewritten block in the only store there is.
    try {
        auto plik = SciezkaDataDb(k.katalogDanych, grupa);
        if (!plik.ok()) return blad(plik.error());
        if (auto ec = DokonczZamianePary(plik->parent_path())) {
            return blad("niedokończona wymiana data.db i " + std::string(kNazwaKontynuacji) + ": " + ec.message());
        }
        std::error_code ec;
        const auto rozmiar = std::filesystem::file_size(*plik, ec);
        if (ec) return blad(plik->string() + ": " + ec.message());
        if (!UtworzKatalog(k.katalogDanych / "Temp")) {
            if (k.pokazBlad) k.pokazBlad("Cant create directory");
            return false;
        }
        auto zip = ArchiwumZip::ZPamieci(archiwum);
        if (!zip.ok()) return blad(zip.error());
        // As in a build: no store holds more, and the entry index is kept in memory.
        if (zip->LiczbaWpisow() > kLiczbaSlotow) {
            return blad("archiwum ma " + std::to_string(zip->LiczbaWpisow()) + " wpisów, plik mieści " +
                        std::to_string(kLiczbaSlotow));
        }

        auto nowy = ZastepczyDataDb::Utworz(*plik);
        if (!nowy.ok()) return blad(nowy.error());
        if (!std::filesystem::copy_file(*plik, nowy->sciezka(), std::filesystem::copy_options::overwrite_existing,
                                        ec) ||
            ec) {
            return blad(plik->string() + ": " + ec.message());
        }
        // A store from before the continuation is merged as it always was; it gets its
        // continuation at its next full build.
        const std::filesystem::path plikKont = plik->parent_path() / std::string(kNazwaKontynuacji);
        const bool zKontynuacja = std::filesystem::exists(std::filesystem::symlink_status(plikKont, ec));
        std::size_t rozmiarKont = 0;
        if (zKontynuacja) {
            rozmiarKont = static_cast<std::size_t>(std::filesystem::file_size(plikKont, ec));
            if (ec) return blad(plikKont.string() + ": " + ec.message());
            if (!std::filesystem::copy_file(plikKont, nowy->sciezkaKontynuacji(),
                                            std::filesystem::copy_options::overwrite_existing, ec) ||
                ec) {
                return blad(plikKont.string() + ": " + ec.message());
            }
        }
        auto otwarta = MapowaniePliku::Otworz(nowy->sciezka(), MapowaniePliku::Tryb::Zapis, rozmiar);
        if (!otwarta.ok()) return blad(otwarta.error());
        std::optional<MapowaniePliku> mapa(std::move(*otwarta));
        std::optional<MapowaniePliku> mapaKont;
        if (zKontynuacja) {
            auto otwartaKont =
                MapowaniePliku::Otworz(nowy->sciezkaKontynuacji(), MapowaniePliku::Tryb::Zapis, rozmiarKont);
            if (!otwartaKont.ok()) return blad(otwartaKont.error());
            mapaKont.emplace(std::move(*otwartaKont));
        }
        auto naglowekKont = std::make_unique<typDataDbHeader>();
        if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
        const std::int64_t start = k.tiki();

        // Until the header has been read there is nothing to write back.
        bool naglowekWczytany = false;
        auto praca = [&]() -> WynikOperacji {
            if (auto w = CzytajNaglowekZMapy(*mapa, naglowek); !w.ok()) return w;
            if (auto w = SprawdzRozmiarDataDb(naglowek, mapa->rozmiar()); !w.ok()) return w;
            if (mapaKont) {
                if (auto w = CzytajNaglowekZMapy(*mapaKont, *naglowekKont); !w.ok()) {
                    return Blad{std::string(kNazwaKontynuacji) + ": " + w.error()};
                }
                if (auto w = SprawdzKontynuacje(naglowek, *naglowekKont, mapaKont->rozmiar()); !w.ok()) return w;
            }
            naglowekWczytany = true;

            const std::size_t pierwszyWolny = LiczbaUzytychSlotow(naglowek);
            typArchiveIndex indeks = ZbudujIndeks(k, *zip, naglowek, pierwszyWolny);
            k.log.ZapiszLog("ArchiveIndex.Count: " + std::to_string(indeks.Count));
            k.log.ZapiszLog("ArchiveIndex.NewCount: " + std::to_string(indeks.NewCount));
            k.log.ZapiszLog("ArchiveIndex.ExistCount: " + std::to_string(indeks.ExistCount) + " " +
                            std::to_string(OffsetBloku(indeks.ExistCount)));
            if (k.szczegolowy()) {
                for (const auto& p : indeks.Pozycje) {
                    k.log.ZapiszLog(std::to_string(p.Slot) + " " + std::to_string(p.Nr) + " " +
                                    (p.Nowy ? "True" : "False"));
                }
            }
            if (indeks.NewCount > 0) {
                // Grown by one block per new instrument, and at least to the end of the
                // last new block.
                const std::size_t nowyRozmiar = std::max<std::size_t>(
                    mapa->rozmiar() + indeks.NewCount * kRozmiarBloku,
                    RozmiarPliku(indeks.ExistCount + indeks.NewCount));
                mapa.reset();
                if (k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
                auto wieksza = MapowaniePliku::Otworz(nowy->sciezka(), MapowaniePliku::Tryb::Zapis, nowyRozmiar);
                if (!wieksza.ok()) return Blad{wieksza.error()};
                mapa.emplace(std::move(*wieksza));
                if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
                if (mapaKont) {
                    const std::size_t nowyRozmiarKont = std::max<std::size_t>(
                        mapaKont->rozmiar() + indeks.NewCount * kRozmiarBloku,
                        RozmiarPliku(indeks.ExistCount + indeks.NewCount));
                    mapaKont.reset();
                    auto wiekszaKont = MapowaniePliku::Otworz(nowy->sciezkaKontynuacji(),
                                                              MapowaniePliku::Tryb::Zapis, nowyRozmiarKont);
                    if (!wiekszaKont.ok()) return Blad{wiekszaKont.error()};
                    mapaKont.emplace(std::move(*wiekszaKont));
                }
            }
            Kontynuacja kont;
            if (mapaKont) kont = Kontynuacja{&*mapaKont, naglowekKont.get()};
            return ScalWpisy(k, *zip, indeks, *mapa, naglowek, kont);
        };
        WynikOperacji wynik = praca();
        if (wynik.ok() && k.szczegolowy()) {
            k.log.ZapiszLog("Extract time " + std::to_string(k.tiki() - start) + "ms");
        }
        if (!wynik.ok()) blad(wynik.error());
        if (mapa && naglowekWczytany) {
            if (auto w = ZapiszNaglowekDoMapy(*mapa, naglowek); !w.ok() && wynik.ok()) {
                blad(w.error());
                wynik = w;
            }
        }
        if (mapaKont && naglowekWczytany) {
            if (auto w = ZapiszNaglowekDoMapy(*mapaKont, *naglowekKont); !w.ok() && wynik.ok()) {
                blad(w.error());
                wynik = w;
            }
        }
        const bool bylaMapa = mapa.has_value();
        mapa.reset();
        mapaKont.reset();
        // The caller takes its index figures from the pair.
        if (zKontynuacja && naglowekWczytany) ScalNaglowki(naglowek, *naglowekKont);
        if (bylaMapa && k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
        // As with a fresh build, no flush before the rename (see ZbudujDataDb).
        if (!wynik.ok()) return false;
        if (auto bladZamiany = nowy->ZastapOryginal()) return blad("data.db: " + bladZamiany.message());
        return true;
    } catch (const std::exception& e) {
        return blad(e.what());
    }
}

}  // namespace tamrisk
