#pragma once

// Standing orders: the execution schedule and the rule that turns one execution into
// purchases. Nothing is written back: the purchases exist only in the replay.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/kwota.h"
#include "portfolio/log_wyceny.h"
#include "portfolio/pozycje.h"
#include "portfolio/zrodlo_portfela.h"

namespace tamrisk {

// Months one execution step advances for Freq 0..3; no value for any other Freq, which
// would never advance the day (such an order is skipped).
std::optional<int> MiesiaceCzestotliwosci(std::int64_t freq);

// The execution days of an order: from Start, while before Stop and not after `doDnia`,
// stepping calendar months (see DodajMiesiace). Empty for an unknown Freq.
std::vector<int> DniWykonania(const typZlecenieStale& zlecenie, int doDnia);

struct typSzczegolStalego {
    std::string nazwa;
    std::int32_t numer = 0;
    Kwota kwota;      // Wart x UDZIAL / 100, in the order's currency
    Kwota prowizja;   // percent
    int seria = 0;
    int pierwszyDzien = 0;
    int ostatniDzien = 0;
    std::string waluta;  // R6 of the instrument
    KursWaluty kurs;
};

struct typZlecStale {
    std::vector<typSzczegolStalego> linie;
    std::uint16_t numer = 0;
    int najwczesniejszyWspolnyDzien = 0;  // the latest first day over the lines
    KursWaluty kurs;                      // of the order currency Jed
};

// The standing-order cache of one computation.
class WykonawcaZlecen {
public:
    WykonawcaZlecen(DostepNotowan& notowania, ZrodloPortfela& zrodlo, Pozycje& pozycje)
        : notowania_(&notowania), zrodlo_(&zrodlo), pozycje_(&pozycje) {}

    // WykonajZlecenieStale: buys the order's lines on day w (or the days after it the
    // lines' quotations move it to). Any error ends the execution silently; purchases
    // already applied stay.
    void Wykonaj(std::int64_t nrZlecenia, const std::string& jed, int w, Kwota wart);

    // Decimal text with '.' and four decimals, right-aligned in ten characters, as the
    // purchases are handed over ("   19.8020").
    static std::string TekstIlosci(Kwota kwota);

private:
    const typZlecStale& Zlecenie(std::int64_t nrZlecenia, const std::string& jed, Kwota wart);

    DostepNotowan* notowania_;
    ZrodloPortfela* zrodlo_;
    Pozycje* pozycje_;
    std::vector<typZlecStale> pamiec_;
    typZlecStale niezapamietane_;
};

}  // namespace tamrisk
