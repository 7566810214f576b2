#include "engine/lista_dzienna.h"

#include "common/cp1250.h"
#include "common/day.h"
#include "engine/endpoints.h"

namespace tamrisk {

std::string PobierzDAT(KontekstSilnika& k, const std::string& grupa) {
    OdcinekLogu odcinek(k.log, "PobierzDAT", {}, k.mierzony());
    try {
        const std::string odpowiedz = k.klient.ZapytajSerwer(endpoint::kGetDat, endpoint::GetDat(Utf8NaCp1250(grupa)));
        k.LogujSz("PobierzDAT - Pobrałem : + KAT");
        const std::string uciete = UtnijDoEND(odpowiedz);
        if (!SprawdzMD5(uciete, 5, k.logSkrotu())) return "ERR";
        k.LogujSz("PobierzDAT - CRC OK : + KAT");
        return UsunLinieSkrotu(uciete);
    } catch (const std::exception&) {
        return "ERR";
    }
}

ListaDzienna CzytajListeDzienna(std::string_view payload) {
    ListaDzienna wynik;
    std::size_t numer = 0;
    std::size_t poczatek = 0;
    while (true) {
        const auto koniec = payload.find("\r\n", poczatek);
        if (koniec == std::string_view::npos) break;  // a last line without CR LF is not a line
        const std::string_view linia = payload.substr(poczatek, koniec - poczatek);
        poczatek = koniec + 2;
        ++numer;
        if (numer == 1) {
            wynik.pierwszyDzienDzienny = TekstNaDzien(linia);
            continue;
        }
        if (numer == 2) {
            wynik.ostatniDzienDzienny = TekstNaDzien(linia);
            continue;
        }
        // Line n of the list is column n of every get_prf.php day: an unreadable line
        // keeps its place with no instrument, so the columns after it stay their own.
        DzienInstrumentu d;
        d.linia = Cp1250NaUtf8(linia);
        const auto sr1 = linia.find(';');
        const auto sr2 = sr1 == std::string_view::npos ? sr1 : linia.find(';', sr1 + 1);
        if (sr2 != std::string_view::npos) {
            const std::string_view pierwsze = linia.substr(0, sr1);
            d.nr = LiczbaLubZero(pierwsze.substr(0, pierwsze.find('.')));
            d.dzien = TekstNaDzien(linia.substr(sr1 + 1, sr2 - sr1 - 1));
        }
        wynik.instrumenty.push_back(std::move(d));
    }
    return wynik;
}

}  // namespace tamrisk
