#pragma once

// One group of a pass (`PobierzDaneNew`): the instrument list from the index, the
// server's days, the local header, the download list, then the route that brings
// the group's data.db up to date.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/day.h"
#include "engine/kontekst_silnika.h"
#include "engine/lista_dzienna.h"
#include "store/data_db_header.h"

namespace tamrisk {

// One instrument of the group being processed.
struct DaneArray {
    std::int32_t Nr = 0;
    std::int32_t Rodzic = 0;
    std::string PlikZip;
    Dzien DataArch = 0;
    Dzien OdDniaSerw = 0;
    Dzien DataSerw = 0;
    Dzien OdDniaLokal = 0;
    Dzien DataLokal = 0;
};

// What the per-group procedure knows when it reaches its route.
struct StanGrupy {
    std::string grupa;
    std::string g3;
    bool nowyIndeks = true;
    std::vector<DaneArray> instrumenty;
    std::vector<std::size_t> doPobrania;  // indexes into `instrumenty`
    ListaDzienna listaDzienna;
    std::vector<std::string>* zaktualizowane = nullptr;  // the pass's "Zaktualizowano :;" list
};

// How the per-group procedure (or its route) ended: its report to the pass, or one
// of its finish texts, which the procedure logs as "EXCEPT Line 4889: " + text.
struct WynikGrupy {
    bool sukces = true;                   // the procedure's report to the pass
    std::optional<std::string> koniec;    // the finish text, when it ended with one
};

// The procedure ends with finish text `tekst`.
inline WynikGrupy KoniecGrupy(std::string tekst) { return {true, std::move(tekst)}; }

// The quotation-store side of a pass. The pass driver reads the group's header and
// takes its routes through this interface, so the archive download, the store
// builder and the incremental route plug in without touching the driver.
class TrasyDanych {
public:
    virtual ~TrasyDanych() = default;

    // `CzytajNaglowek`: the header of Data/<group>/data.db. The default reads the file;
    // a failure is logged as "EXCEPT Line 3692: " + group + " " + message by the caller.
    virtual Wynik<typDataDbHeader> CzytajNaglowek(KontekstSilnika& k, const std::string& grupa);

    // `PobierzWszystkieDane`: download archive `rodzaj` ("full" or an archive name) of the
    // group and build (`swieze`) or merge its data.db. The default has no archive code
    // and fails.
    virtual bool PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa,
                                      bool swieze);

    // The route once the download list is known. The default is the full route: with a
    // new index off the index must be downloaded first, then the full archive; it ends
    // with a finish text. The service's incremental and archive-merge routes override it.
    // Returns the procedure's success report, or the finish text it ends with.
    virtual WynikGrupy Trasa(KontekstSilnika& k, StanGrupy& stan);
};

// The instrument with number `nr`, appended when it is not in the list yet.
DaneArray& InstrumentONumerze(std::vector<DaneArray>& lista, std::int32_t nr);

// A day number as the 16-bit fields hold it: outside 0..65535 is clamped.
Dzien DoDnia(int dzien);

// `PobierzDaneNew` for one group.
WynikGrupy PobierzDaneNew(KontekstSilnika& k, TrasyDanych& trasy, const std::string& grupa, const std::string& g3,
                          bool nowyIndeks, std::vector<std::string>& zaktualizowane);

// Whether a finish text reports that the group's data arrived.
bool KoniecUdany(const std::string& tekst);

}  // namespace tamrisk
