/*
 * Updates one group. PobierzDaneNew prepares a StanGrupy and runs PobierzDaneGrupy, which fills
 * the instrument list from the full index (downloaded or read from the database). It stamps each
 * instrument with its server day from get_dat.php and its local days from the store header, then
 * picks instruments to fetch and hands off to the TrasyDanych route. Instruments are matched by
 * number, and a number not yet seen gets a blank entry. Every finish text, including an
 * exception's message, sets the next pass to one hour.
 */
#include "engine/pobierz_dane_new.h"

#include <algorithm>
#include <unordered_map>

#include "engine/index_sync.h"
#include "engine/opoznienia.h"

namespace tamrisk {

// Negative days become 0 and days above 65535 become 65535, so a bad day text stays in range.
Dzien DoDnia(int dzien) { return static_cast<Dzien>(std::clamp(dzien, 0, 65535)); }

// This is a linear search: an unknown number is appended, and the returned reference is to the new
// last element.
DaneArray& InstrumentONumerze(std::vector<DaneArray>& lista, std::int32_t nr) {
    for (auto& d : lista)
        if (d.Nr == nr) return d;
    lista.push_back(DaneArray{});
    lista.back().Nr = nr;
    return lista.back();
}

bool KoniecUdany(const std::string& tekst) {
    // Only these three finish texts count as success; any other text, including an exception
    // message, means failure.
    return tekst == "Pobrałem Wszystkie" || tekst == "pobrałem Full" || tekst == "Pobrałem Zip-y";
}

Wynik<typDataDbHeader> TrasyDanych::CzytajNaglowek(KontekstSilnika& k, const std::string& grupa) {
    return CzytajNaglowekPliku(k.katalogGrupy(grupa) / "data.db");
}

bool TrasyDanych::PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa,
                                       bool /*swieze*/) {
    // The bare route has no archive code, so it always logs and reports failure.
    k.Loguj("EXCEPT Line 4425: " + grupa + " bo " + "archive download not available in this build (" + rodzaj + ")");
    return false;
}

namespace {

// InstrumentONumerze over a number index built once: the lines of a large reply are
// matched in constant time each, not by a search through the whole list (which made
// a long get_dat or index reply cost time by the square of its length). The list
// must change only through this object while it is in use.
class InstrumentyPoNumerze {
public:
    explicit InstrumentyPoNumerze(std::vector<DaneArray>& lista) : lista_(lista) {
        // try_emplace keeps the first position of a repeated number, the same entry the linear
        // search would find.
        for (std::size_t i = 0; i < lista_.size(); ++i) pozycje_.try_emplace(lista_[i].Nr, i);
    }
    DaneArray& operator()(std::int32_t nr) {
        // The current size is the candidate position, used only for a new number: nr 4 on a list
        // of three entries gets position 3 and a new element.
        const auto [it, nowy] = pozycje_.try_emplace(nr, lista_.size());
        if (nowy) {
            lista_.push_back(DaneArray{});
            lista_.back().Nr = nr;
        }
        // The reference points into the vector, so it holds only until a later new number grows
        // it.
        return lista_[it->second];
    }

private:
    std::vector<DaneArray>& lista_;
    std::unordered_map<std::int32_t, std::size_t> pozycje_;
};

// Turns index list lines "PLK;DO;ZIP;OD;G7;" into the instrument list.
void InstrumentyZListy(const std::vector<std::string>& linie, std::vector<DaneArray>& instrumenty) {
    InstrumentyPoNumerze instrument(instrumenty);
    for (const auto& linia : linie) {
        std::vector<std::string> pola;
        std::size_t p = 0;
        // At most five ';'-terminated fields are taken, and text after the last ';' is dropped.
        // resize turns missing fields into empty strings, which LiczbaLubZero reads as 0.
        while (pola.size() < 5) {
            const auto s = linia.find(';', p);
            if (s == std::string::npos) break;
            pola.push_back(linia.substr(p, s - p));
            p = s + 1;
        }
        pola.resize(5);
        // A repeated number overwrites the earlier line's fields on the same entry.
        auto& d = instrument(LiczbaLubZero(pola[0]));
        d.DataArch = DoDnia(TekstNaDzien(pola[1]));
        d.PlikZip = pola[2];
        d.OdDniaSerw = DoDnia(TekstNaDzien(pola[3]));
        d.Rodzic = LiczbaLubZero(pola[4]);
    }
}

bool GetZIPIdx(KontekstSilnika& k, StanGrupy& stan) {
    OdcinekLogu odcinek(k.log, "GetZIPIdx", {}, k.mierzony());
    std::vector<std::string> linie;
    if (!PobierzIdxFull(k, stan.grupa, linie)) return false;
    InstrumentyZListy(linie, stan.instrumenty);
    return true;
}

void ZbudujListePobran(KontekstSilnika& k, StanGrupy& stan) {
    const int pierwszy = stan.listaDzienna.pierwszyDzienDzienny;
    const auto& lista = stan.instrumenty;
    // Queues the list position, not the instrument number, and logs the list size minus one.
    auto dodaj = [&](std::size_t i) {
        stan.doPobrania.push_back(i);
        k.LogujSz("Nowa Inwestycja, Nr petli :" + std::to_string(i) +
                  " IloscDanych : " + std::to_string(static_cast<long long>(lista.size()) - 1) + " " +
                  std::to_string(lista[i].Nr));
    };
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const DaneArray& d = lista[i];
        // For an instrument with no local last day: with no parent and an archive day it is
        // queued. With Rodzic 12 and an Indeks row of Lp 12 it is skipped. With Rodzic 12 absent
        // from that list and an archive day set, it is queued. Otherwise it is only logged.
        if (d.DataLokal == 0) {
            const bool rodzicZnany =
                d.Rodzic != 0 && std::any_of(k.listaIndeksu.begin(), k.listaIndeksu.end(),
                                             [&](const AllFunds& f) { return f.Lp == d.Rodzic; });
            if (d.Rodzic == 0 && d.DataArch != 0) {
                dodaj(i);
            } else if (rodzicZnany) {
                k.LogujSz("Jest Rodzic");
            } else if (d.Rodzic != 0 && d.DataArch != 0) {
                dodaj(i);
            } else {
                k.LogujSz(std::to_string(d.Nr) + " " + DzienNaTekst(d.DataArch) + " " + DzienNaTekst(d.DataLokal));
            }
        }
        // This second test can queue the same position again. A parentless instrument is queued
        // when its local data ends before the daily list's first day and the server has newer
        // data, or when its local first day differs from the server's. Both cases apply only when
        // the archive day is after the daily list's first day.
        if (d.Rodzic == 0 && ((d.DataLokal < pierwszy && d.DataLokal < d.DataSerw && pierwszy < d.DataArch) ||
                              (d.OdDniaLokal != d.OdDniaSerw && pierwszy < d.DataArch))) {
            k.LogujSz("Nazwa : " + std::to_string(d.Nr) + " Lokalne : " + DzienNaTekst(d.DataLokal) +
                      " Data na serwerze : " + DzienNaTekst(d.DataSerw) + " Data arch na : " + DzienNaTekst(d.DataArch) +
                      " Od dnia na serw : " + DzienNaTekst(d.OdDniaSerw) + " Od dnia lokal : " +
                      DzienNaTekst(d.OdDniaLokal) + " Jednostki Od : " + DzienNaTekst(pierwszy));
            stan.doPobrania.push_back(i);
            k.LogujSz("Do Listy pobran : " + std::to_string(d.Nr));
        }
    }
    k.LogujSz("Get.Count : " + std::to_string(stan.doPobrania.size()));
    for (std::size_t i = 0; i < stan.doPobrania.size(); ++i)
        k.LogujSz("Get.Count[" + std::to_string(i) + "]=" + std::to_string(stan.doPobrania[i]));
}

}  // namespace

WynikGrupy TrasyDanych::Trasa(KontekstSilnika& k, StanGrupy& stan) {
    // With a new index the list was already downloaded by PobierzDaneGrupy; otherwise it is
    // fetched here before the archive attempt.
    if (!stan.nowyIndeks && !GetZIPIdx(k, stan)) return KoniecGrupy("Nie pobrałem Indexu Pełnego");
    if (PobierzWszystkieDane(k, "full", stan.grupa, true)) return KoniecGrupy("pobrałem Full");
    return KoniecGrupy("Nie pobrałem danych Full");
}

namespace {

// The body of `PobierzDaneNew`, from the index to the route's end.
WynikGrupy PobierzDaneGrupy(KontekstSilnika& k, TrasyDanych& trasy, StanGrupy& stan) {
    const std::string& grupa = stan.grupa;
    // nowyIndeks picks the index source: the full index from the server, or the lines stored in
    // the database.
    if (stan.nowyIndeks) {
        if (!GetZIPIdx(k, stan)) return KoniecGrupy("Odp ZIP - CRC Error");
    } else {
        std::vector<std::string> linie;
        WczytajIndexZBazy(k, grupa, linie);
        k.LogujSz("Wyszedł z procedury WczytajIndexZBazy");
        InstrumentyZListy(linie, stan.instrumenty);
    }

    const std::string dat = PobierzDAT(k, grupa);
    // PobierzDAT returns the literal "ERR" both for a failed request and for a failed digest
    // check.
    if (dat == "ERR") {
        k.LogujSz("CRC Error - Pobieranie DAT");
        return KoniecGrupy("CRC Error - Pobieranie DAT");
    }
    stan.listaDzienna = CzytajListeDzienna(dat);
    // Server days are stamped after the index, so a get_dat.php number missing from the index gets
    // a fresh entry, and an unreadable line lands on the entry numbered 0.
    InstrumentyPoNumerze instrument(stan.instrumenty);
    for (const auto& d : stan.listaDzienna.instrumenty) {
        k.LogujSz("Index_Z_Serwera : " + d.linia);
        instrument(d.nr).DataSerw = DoDnia(d.dzien);
    }

    auto naglowek = trasy.CzytajNaglowek(k, grupa);
    // Without a readable store header the whole archive is requested, and this path returns a
    // finish text either way.
    if (!naglowek) {
        k.Loguj("EXCEPT Line 3692: " + grupa + " " + naglowek.error());
        k.LogujSz("Pobieram wszystkie dane do : " + stan.g3);
        if (trasy.PobierzWszystkieDane(k, "full", grupa, true)) {
            k.opoznienieNastepnego = Ms(kPoPelnymArchiwum);
            return KoniecGrupy("Pobrałem Wszystkie");
        }
        return KoniecGrupy("Nie pobrałem wszystkich danych");
    }

    // The header is saved as the new index only when the index came from the server.
    if (stan.nowyIndeks) ZapiszIndexNew(k, *naglowek, grupa);
    for (const auto& wpis : naglowek->wpisy) {
        // Header entries end at the first number of 0 or less; entries after it are ignored.
        if (wpis.Nr <= 0) break;
        k.LogujSz(std::to_string(wpis.Nr));
        auto& d = instrument(wpis.Nr);
        d.OdDniaLokal = wpis.PierwszyDzien;
        d.DataLokal = wpis.OstatniDzien;
    }

    ZbudujListePobran(k, stan);
    return trasy.Trasa(k, stan);
}

}  // namespace

WynikGrupy PobierzDaneNew(KontekstSilnika& k, TrasyDanych& trasy, const std::string& grupa, const std::string& g3,
                          bool nowyIndeks, std::vector<std::string>& zaktualizowane) {
    const std::int64_t start = TikiMs();
    if (k.mierzony()) k.Loguj("<P>Pobierz Dane New: " + grupa + " NewZIP : " + (nowyIndeks ? "-1" : "0"));
    StanGrupy stan;
    stan.grupa = grupa;
    stan.g3 = g3;
    stan.nowyIndeks = nowyIndeks;
    stan.zaktualizowane = &zaktualizowane;
    WynikGrupy wynik;
    try {
        // An exception's message becomes the finish text, so it is logged and sets the delay like
        // any other.
        wynik = PobierzDaneGrupy(k, trasy, stan);
    } catch (const std::exception& e) {
        // What fails unforeseen (the database, memory) ends the group like a finish text.
        wynik = KoniecGrupy(e.what());
    }
    // Any finish text, successful or not, sets the next pass to one hour, replacing a delay the
    // group set earlier.
    if (wynik.koniec) {
        k.Loguj("EXCEPT Line 4889: " + *wynik.koniec);
        k.opoznienieNastepnego = Ms(kPoKomunikacieKonca);
    }
    if (k.mierzony())
        k.Loguj("</P>Pobierz Dane New : " + std::to_string(TikiMs() - start) + "ms " + grupa +
                " NewZIP : " + (nowyIndeks ? "True" : "False"));
    return wynik;
}

}  // namespace tamrisk
