#include "engine/quotes/incremental.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>

#include "common/cp1250.h"
#include "common/day.h"
#include "common/stored_value.h"
#include "engine/endpoints.h"
#include "engine/envelope.h"
#include "engine/index_sync.h"
#include "engine/opoznienia.h"
#include "engine/quotes/private/quotation_store_detail.h"
#include "store/data_db.h"
#include "store/data_db_pair.h"

namespace tamrisk {

namespace {

using namespace magazyn;

// YYYYMMDD of a day, as get_prf.php takes it.
std::string DzienBezKresek(int dzien) {
    std::string tekst = DzienNaTekst(dzien);
    tekst.erase(std::remove(tekst.begin(), tekst.end(), '-'), tekst.end());
    return tekst;
}

// Brings one instrument's slot up to date from its fetched values (one per day from
// OdDnia). When none of them is a value the header entry is left alone.
void DopiszInstrument(const KontekstMagazynu& k, MapowaniePliku& mapa, typDataDbHeader& naglowek, std::size_t slot,
                      const typPobrane& pobrane, std::size_t kolumna) {
    typDataDbSlot wpis = naglowek.wpisy[slot];
    const auto poczatek = OffsetWartosci(slot, pobrane.OdDnia);
    if (!poczatek || !mapa.Miesci(*poczatek, 4)) k.log.ZapiszLog(std::string(38, '!'));

    std::size_t niezerowych = 0;
    for (std::size_t wiersz = 1; wiersz < pobrane.Wartosci.size(); ++wiersz) {
        const auto& wartosci = pobrane.Wartosci[wiersz];
        const std::uint32_t v = kolumna < wartosci.size() ? wartosci[kolumna] : 0;
        const std::int64_t dzien = static_cast<std::int64_t>(pobrane.OdDnia) + static_cast<std::int64_t>(wiersz) - 1;
        // A 0 overwrites what was stored; a day outside the block's span is not written.
        ZapiszWartosc(mapa, slot, dzien, v);
        if (v == 0) continue;
        if (niezerowych++ > 0) {
            wpis.PoprzedniDzien = wpis.OstatniDzien;
            wpis.PoprzedniaWartosc = wpis.OstatniaWartosc;
        }
        wpis.OstatniaWartosc = v;
        wpis.OstatniDzien = DzienNaglowka(dzien);
    }
    if (niezerowych == 0) return;  // nothing new: the stored entry stays as it was
    if (niezerowych == 1) {
        k.log.ZapiszLog("### - Pobralem jeden dzien " + DzienNaTekst(pobrane.DoDnia));
        // The previous value is the newest stored one before the new day; the search
        // starts inside the block whatever the header's day says. With none there is
        // no previous value: the header's old figures belong to other days.
        wpis.PoprzedniaWartosc = 0;
        wpis.PoprzedniDzien = 0;
        const std::int64_t od = std::min<std::int64_t>(static_cast<std::int64_t>(wpis.OstatniDzien) - 1,
                                                       kOstatniDzienMagazynu);
        for (std::int64_t dzien = od; dzien >= kPierwszyDzienMagazynu; --dzien) {
            k.log.ZapiszLog(DzienNaTekst(static_cast<int>(dzien)));
            const auto v = CzytajWartosc(mapa, slot, dzien);
            if (!v) break;  // the block ends before this day: the file is too short
            if (*v == 0) continue;
            wpis.PoprzedniaWartosc = *v;
            wpis.PoprzedniDzien = DzienNaglowka(dzien);
            if (k.szczegolowy()) {
                k.log.ZapiszLog(DzienNaTekst(static_cast<int>(dzien)) + " " +
                                WartoscDoLogu(wpis.PoprzedniaWartosc, k.formaty) + " " +
                                WartoscDoLogu(wpis.OstatniaWartosc, k.formaty));
            }
            break;
        }
    }
    wpis.Zmiana = ObliczZmiane(wpis.OstatniaWartosc, wpis.PoprzedniaWartosc);
    naglowek.wpisy[slot] = wpis;
}

// Brings one instrument's continuation slot up to date: the fetched days after 2019 are
// written (a 0 overwrites what was stored), and when one of them holds a value the
// entry takes the newest as its last value and the value before it, fetched or stored
// in either file, as the previous one. Without such a value the entry stays as it was.
void DopiszKontynuacje(MapowaniePliku& mapaKont, typDataDbHeader& naglowekKont, const MapowaniePliku& mapa,
                       std::size_t slot, const typPobrane& pobrane, std::size_t kolumna) {
    struct Dzien {
        std::int64_t dzien = 0;
        std::uint32_t wartosc = 0;
    };
    std::optional<Dzien> ostatnia;
    std::optional<Dzien> poprzednia;
    std::int64_t pierwszyNowy = 0;
    for (std::size_t wiersz = 1; wiersz < pobrane.Wartosci.size(); ++wiersz) {
        const auto& wartosci = pobrane.Wartosci[wiersz];
        const std::uint32_t v = kolumna < wartosci.size() ? wartosci[kolumna] : 0;
        const std::int64_t dzien = static_cast<std::int64_t>(pobrane.OdDnia) + static_cast<std::int64_t>(wiersz) - 1;
        ZapiszWartosc(mapaKont, slot, dzien, v, kZakresKontynuacji);
        if (v == 0) continue;
        if (kZakresKontynuacji.Zawiera(dzien) && pierwszyNowy == 0) pierwszyNowy = dzien;
        poprzednia = ostatnia;
        ostatnia = Dzien{dzien, v};
    }
    if (pierwszyNowy == 0) return;

    typDataDbSlot wpis = naglowekKont.wpisy[slot];
    if (wpis.PierwszyDzien == 0 || wpis.PierwszyDzien > pierwszyNowy) wpis.PierwszyDzien = DzienNaglowka(pierwszyNowy);
    wpis.OstatniDzien = DzienNaglowka(ostatnia->dzien);
    wpis.OstatniaWartosc = ostatnia->wartosc;
    if (!poprzednia) {
        for (std::int64_t dzien = ostatnia->dzien - 1; dzien >= kPierwszyDzienMagazynu; --dzien) {
            const auto v = dzien > kOstatniDzienMagazynu ? CzytajWartosc(mapaKont, slot, dzien, kZakresKontynuacji)
                                                          : CzytajWartosc(mapa, slot, dzien);
            if (!v) break;
            if (*v == 0) continue;
            poprzednia = Dzien{dzien, *v};
            break;
        }
    }
    wpis.PoprzedniaWartosc = poprzednia ? poprzednia->wartosc : 0;
    wpis.PoprzedniDzien = poprzednia ? DzienNaglowka(poprzednia->dzien) : 0;
    wpis.Zmiana = ObliczZmiane(wpis.OstatniaWartosc, wpis.PoprzedniaWartosc);
    naglowekKont.wpisy[slot] = wpis;
}

WynikOperacji Dopisz(const KontekstMagazynu& k, const typPobrane& pobrane, std::string_view grupa,
                     const std::function<void(const typDataDbHeader&)>& poZapisie) {
    auto plik = SciezkaDataDb(k.katalogDanych, grupa);
    if (!plik.ok()) return Blad{plik.error()};
    auto blokada = ZajmijMagazyn(plik->parent_path(), k.czasNaBlokade);
    if (!blokada.ok()) return Blad{blokada.error()};
    if (auto ec = DokonczZamianePary(plik->parent_path())) {
        return Blad{"niedokończona wymiana data.db i " + std::string(kNazwaKontynuacji) + ": " + ec.message()};
    }
    std::error_code ec;
    const auto rozmiar = std::filesystem::file_size(*plik, ec);
    if (ec) return Blad{plik->string() + ": " + ec.message()};
    auto otwarta = MapowaniePliku::Otworz(*plik, MapowaniePliku::Tryb::Zapis, rozmiar);
    if (!otwarta.ok()) return Blad{otwarta.error()};
    std::optional<MapowaniePliku> mapa(std::move(*otwarta));
    if (k.szczegolowy()) k.log.ZapiszLog(kOtwarcieMapy);
    struct Zamknij {
        const KontekstMagazynu& k;
        std::optional<MapowaniePliku>& mapa;
        ~Zamknij() {
            mapa.reset();
            if (k.szczegolowy()) k.log.ZapiszLog(kZamkniecieMapy);
        }
    } zamknij{k, mapa};

    auto naglowek = std::make_unique<typDataDbHeader>();
    if (auto w = CzytajNaglowekZMapy(*mapa, *naglowek); !w.ok()) return w;
    if (auto w = SprawdzRozmiarDataDb(*naglowek, mapa->rozmiar()); !w.ok()) return w;

    // The continuation, when the store has one, is checked before anything is written:
    // a damaged one refuses the whole append, and the next pass builds the pair anew.
    const std::filesystem::path plikKont = plik->parent_path() / std::string(kNazwaKontynuacji);
    std::optional<MapowaniePliku> mapaKont;
    auto naglowekKont = std::make_unique<typDataDbHeader>();
    if (std::filesystem::exists(std::filesystem::symlink_status(plikKont, ec))) {
        auto otwartaKont = MapowaniePliku::OtworzCaly(plikKont, MapowaniePliku::Tryb::Zapis);
        if (!otwartaKont.ok()) return Blad{otwartaKont.error()};
        mapaKont.emplace(std::move(*otwartaKont));
        if (auto w = CzytajNaglowekZMapy(*mapaKont, *naglowekKont); !w.ok()) {
            return Blad{std::string(kNazwaKontynuacji) + ": " + w.error()};
        }
        if (auto w = SprawdzKontynuacje(*naglowek, *naglowekKont, mapaKont->rozmiar()); !w.ok()) return w;
    }

    if (!pobrane.Wartosci.empty()) {
        // The first slot of each number, over all 4096 entries.
        std::unordered_map<std::int32_t, std::size_t> sloty;
        for (std::size_t s = kLiczbaSlotow; s-- > 0;) sloty[naglowek->wpisy[s].Nr] = s;
        const auto& numery = pobrane.Wartosci[0];
        for (std::size_t i = 0; i < numery.size(); ++i) {
            const auto nr = static_cast<std::int32_t>(numery[i]);
            if (nr < 1) continue;  // 0 or less marks a free slot, never an instrument
            const auto it = sloty.find(nr);
            if (it == sloty.end()) continue;
            DopiszInstrument(k, *mapa, *naglowek, it->second, pobrane, i);
            if (mapaKont) DopiszKontynuacje(*mapaKont, *naglowekKont, *mapa, it->second, pobrane, i);
        }
    }
    // data.db first: a kill before the continuation's header leaves that header behind,
    // and the pass then fetches the days again.
    if (auto w = ZapiszNaglowekDoMapy(*mapa, *naglowek); !w.ok()) return w;
    if (mapaKont) {
        if (auto w = ZapiszNaglowekDoMapy(*mapaKont, *naglowekKont); !w.ok()) return w;
        ScalNaglowki(*naglowek, *naglowekKont);
    }
    if (poZapisie) poZapisie(*naglowek);
    return Sukces();
}

}  // namespace

KontekstMagazynu KontekstMagazynuSilnika(KontekstSilnika& k) {
    KontekstMagazynu m{k.log, k.katalogDanych, k.formaty, [&k](const std::string& tekst) {
                           k.Loguj(tekst);
                           k.host.PokazBlad(tekst);
                       }};
    m.czasNaBlokade = k.czasNaMagazyn;
    return m;
}

std::string PobierzPRF(KontekstSilnika& k, const std::string& grupa, int dzien) {
    if (k.mierzony()) k.Loguj("<P>PobierzPRF");
    std::string wynik = "ERR";
    try {
        const std::string ymd = DzienBezKresek(dzien);
        const std::string odpowiedz =
            UtnijDoEND(k.klient.ZapytajSerwer(endpoint::kGetPrf, endpoint::GetPrf(Utf8NaCp1250(grupa), ymd)));
        if (SprawdzMD5(odpowiedz, 4, k.logSkrotu())) {
            k.LogujSz("Pobralem Plik PRF " + grupa + " " + ymd);
            wynik = UsunLinieSkrotu(odpowiedz);
        } else {
            k.LogujSz("PRF ERROR : \r" + WycinekDoLogu(odpowiedz));
        }
    } catch (const std::exception& e) {
        k.Loguj(std::string("EXCEPT Line 2548: ") + e.what());
        wynik = "ERR";
    }
    if (k.mierzony()) k.Loguj("</P>PobierzPRF");
    return wynik;
}

Wynik<std::vector<std::uint32_t>> CzytajDzienPRF(std::string_view payload, std::size_t instrumentow) {
    std::vector<std::uint32_t> wartosci;
    wartosci.reserve(instrumentow);
    for (std::size_t i = 0; i < instrumentow; ++i) {
        const std::size_t cr = payload.find('\r');
        std::string_view linia = payload.substr(0, cr);
        payload = cr == std::string_view::npos ? std::string_view{} : payload.substr(std::min(cr + 2, payload.size()));
        if (linia.empty() || linia == "E") {
            wartosci.push_back(0);
            continue;
        }
        std::string tekst(linia.substr(0, linia.find(';')));
        if (const auto przecinek = tekst.find(','); przecinek != std::string::npos) tekst[przecinek] = '.';
        auto v = WartoscSkladowanaZTekstu(tekst);
        if (!v.ok()) return Blad{"Błędna wartość w linii " + std::to_string(i + 1) + ": " + v.error()};
        wartosci.push_back(*v);
    }
    return wartosci;
}

int PobierzPrzyrostowo(KontekstSilnika& k, int L, int D, const std::string& grupa,
                       const std::vector<std::int32_t>& listaSerwera, int dzisiaj) {
    if (k.mierzony()) k.Loguj("<P>Pobierz Przyrostowo");
    int wynik = 0;
    typPobrane pobrane;
    if (D <= dzisiaj) {
        k.LogujSz("Pobieram róznicowo od " + DzienNaTekst(L) + " do " + DzienNaTekst(D));
        pobrane.OdDnia = static_cast<std::uint16_t>(std::clamp(L + 1, 0, 65535));
        for (int d = L + 1; d <= D && d <= 65535; ++d) {
            const std::string payload = PobierzPRF(k, grupa, d);
            if (payload == "ERR") break;
            // A day whose reply cannot be read is not kept at all: half a day of
            // values would be written as zeros for the instruments after the fault.
            auto dzien = CzytajDzienPRF(payload, listaSerwera.size());
            if (!dzien.ok()) {
                k.Loguj("Pobierz Przyrostowo " + grupa + " " + DzienNaTekst(d) + ": " + dzien.error());
                k.opoznienieNastepnego = 180000;
                break;
            }
            if (pobrane.Wartosci.empty()) {
                pobrane.Wartosci.emplace_back();
                for (auto nr : listaSerwera) pobrane.Wartosci[0].push_back(static_cast<std::uint32_t>(nr));
            }
            pobrane.Wartosci.push_back(std::move(*dzien));
            pobrane.DoDnia = static_cast<std::uint16_t>(d);
            wynik = d;
            k.opoznienieNastepnego = Ms(kNastepnyPrzebieg);
        }
    }
    // Days that never reached the store were not fetched as far as the route is concerned.
    if (!DopiszDoPliku(k, pobrane, grupa)) wynik = 0;
    if (k.mierzony()) k.Loguj("</P>Pobierz Przyrostowo");
    return wynik;
}

bool DopiszDoPlikuMagazynu(const KontekstMagazynu& k, const typPobrane& pobrane, std::string_view grupa,
                           const std::function<void(const typDataDbHeader&)>& poZapisie) {
    OdcinekLogu odcinek(k.log, "DopiszDoPliku", {}, k.mierzony(), k.tiki);
    try {
        auto w = Dopisz(k, pobrane, grupa, poZapisie);
        if (!w.ok()) k.log.ZapiszLog("EXCEPT Line 4495: " + w.error());
        return w.ok();
    } catch (const std::exception& e) {
        k.log.ZapiszLog(std::string("EXCEPT Line 4495: ") + e.what());
        return false;
    }
}

bool DopiszDoPliku(KontekstSilnika& k, const typPobrane& pobrane, const std::string& grupa) {
    return DopiszDoPlikuMagazynu(KontekstMagazynuSilnika(k), pobrane, grupa,
                                 [&](const typDataDbHeader& naglowek) { ZapiszIndexNew(k, naglowek, grupa); });
}

}  // namespace tamrisk
