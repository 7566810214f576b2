/*
 * Picks and runs the download route for one quotation group on the store side: the base class's
 * route in full mode, the incremental day-range route when the group's download list is empty, or
 * else the archive route. The archive route fetches the listed instruments' archives or the full
 * archive. It then processes the group once more through PobierzDaneNew, and powtorzenie_ keeps
 * that second pass from nesting.
 */
#include "engine/quotes/trasy_magazynu.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/day.h"
#include "engine/index_sync.h"
#include "engine/quotes/incremental.h"
#include "engine/quotes/private/pobierz_wszystkie_dane.h"
#include "engine/quotes/quotation_store.h"

namespace tamrisk {

int DzienDzisiaj(const CzasLokalny& teraz) { return DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien); }

// Nearest whole day, ties to the even day, plus one: even day 45000 at exactly noon gives 45001,
// and one millisecond later gives 45002; odd day 45001 at noon gives 45003.
int DzienT(const CzasLokalny& teraz) {
    const int dzien = DzienDzisiaj(teraz);
    const long long ms = ((teraz.godzina * 60LL + teraz.minuta) * 60 + teraz.sekunda) * 1000 + teraz.milisekunda;
    constexpr long long polowa = 12LL * 3600 * 1000;
    int zaokraglony = dzien;
    if (ms > polowa || (ms == polowa && dzien % 2 != 0)) zaokraglony = dzien + 1;
    return zaokraglony + 1;
}

TrasyMagazynu::TrasyMagazynu(bool trybPelny, ZegarLokalny zegar) : trybPelny_(trybPelny), zegar_(std::move(zegar)) {}

Wynik<typDataDbHeader> TrasyMagazynu::CzytajNaglowek(KontekstSilnika& k, const std::string& grupa) {
    // The driver logs a failure itself ("EXCEPT Line 3692: " + group + " " + message).
    auto naglowek = std::make_unique<typDataDbHeader>();
    auto wynik = CzytajNaglowekDataDb(KontekstMagazynuSilnika(k), grupa, *naglowek);
    if (!wynik.ok()) return Blad{wynik.error()};
    // Copied into the result only after a successful read.
    return *naglowek;
}

bool TrasyMagazynu::PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa,
                                         bool swieze) {
    auto naglowek = std::make_unique<typDataDbHeader>();
    return tamrisk::PobierzWszystkieDane(k, rodzaj, grupa, swieze, *naglowek, zegar_);
}

WynikGrupy TrasyMagazynu::Trasa(KontekstSilnika& k, StanGrupy& stan) {
    if (trybPelny_) return TrasyDanych::Trasa(k, stan);
    if (stan.doPobrania.empty()) return {TrasaPrzyrostowa(k, stan), std::nullopt};
    return TrasaArchiwow(k, stan);
}

bool TrasyMagazynu::TrasaPrzyrostowa(KontekstSilnika& k, StanGrupy& stan) {
    const CzasLokalny teraz = zegar_();
    const int T = DzienT(teraz);
    const int pierwszy = stan.listaDzienna.pierwszyDzienDzienny;
    int L = T;
    for (const DaneArray& d : stan.instrumenty) {
        // An instrument counts when the server has a newer positive date no later than T and its
        // positive local date lies after the first daily day; L becomes the oldest such local
        // date.
        if (d.DataSerw > d.DataLokal && d.DataSerw <= T && pierwszy < d.DataLokal && d.DataLokal > 0 &&
            d.DataSerw > 0) {
            L = std::min<int>(L, d.DataLokal);
        }
    }
    // No qualifying instrument leaves L at T, so there is nothing to fetch and the route succeeds.
    if (L >= T) return true;

    std::vector<std::int32_t> listaSerwera;
    listaSerwera.reserve(stan.listaDzienna.instrumenty.size());
    for (const auto& d : stan.listaDzienna.instrumenty) listaSerwera.push_back(d.nr);
    const int ostatni = stan.listaDzienna.ostatniDzienDzienny;
    const int pobrany = PobierzPrzyrostowo(k, L, ostatni, stan.grupa, listaSerwera, DzienDzisiaj(teraz));
    // Success only when the download reached the server's last daily day; that day is then
    // recorded as "g3;[day]" when an update list is present.
    if (pobrany == ostatni) {
        k.LogujSz("Pobrałem przyrostowo tyle ile było na serwerze : " + DzienNaTekst(pobrany));
        if (stan.zaktualizowane) stan.zaktualizowane->push_back(stan.g3 + ";[" + DzienNaTekst(ostatni) + "]");
        return true;
    }
    k.LogujSz("Pobrałem przyrostowo tylko do dnia : " + DzienNaTekst(pobrany));
    return false;
}

WynikGrupy TrasyMagazynu::TrasaArchiwow(KontekstSilnika& k, StanGrupy& stan) {
    // Without a new index the full index is fetched first; its lines are not used here.
    if (!stan.nowyIndeks) {
        std::vector<std::string> linie;
        if (!PobierzIdxFull(k, stan.grupa, linie)) return KoniecGrupy("Nie pobrałem Indexu Pełnego");
    }
    std::vector<std::string> archiwa;
    for (std::size_t i : stan.doPobrania) {
        const std::string& nazwa = stan.instrumenty.at(i).PlikZip;
        if (!nazwa.empty() && std::find(archiwa.begin(), archiwa.end(), nazwa) == archiwa.end()) {
            archiwa.push_back(nazwa);
        }
    }
    // More than 4 distinct archives become one fresh full-archive download; 6 instruments sharing
    // 2 zips fetch just those 2.
    if (archiwa.size() > 4) {
        if (!PobierzWszystkieDane(k, "full", stan.grupa, true)) return KoniecGrupy("Nie pobrałem danych Full");
    } else {
        for (const std::string& nazwa : archiwa) {
            if (!PobierzWszystkieDane(k, nazwa, stan.grupa, false)) {
                return KoniecGrupy("Nie pobrałem danych :" + nazwa);
            }
        }
    }
    // PobierzDaneNew gets *this, so a nested visit to this route sees powtorzenie_ at 1 and takes
    // the else branch; Koniec restores the counter at scope exit, also on an exception.
    if (powtorzenie_ == 0 && stan.zaktualizowane != nullptr) {
        ++powtorzenie_;
        struct Koniec {
            int& licznik;
            ~Koniec() { --licznik; }
        } koniec{powtorzenie_};
        PobierzDaneNew(k, *this, stan.grupa, stan.g3, true, *stan.zaktualizowane);
    } else {
        k.LogujSz("Pobrałem Zip-y, bez kolejnego przebiegu grupy " + stan.grupa);
    }
    return KoniecGrupy("Pobrałem Zip-y");
}

}  // namespace tamrisk
