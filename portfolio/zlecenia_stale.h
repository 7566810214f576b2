#pragma once

// Standing orders: the execution schedule and the rule that turns one execution into
// purchases. Nothing is written back: the purchases exist only in the replay.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/kwota.h"
#include "portfolio/log_wyceny.h"
#include "portfolio/pozycje.h"
#include "portfolio/ulamek.h"
#include "portfolio/zrodlo_portfela.h"

namespace tamrisk {

// Months one execution step advances for Freq 0..3; no value for any other Freq, which
// would never advance the day (such an order is skipped).
std::optional<int> MiesiaceCzestotliwosci(std::int64_t freq);

// The execution days of an order: from Start, while before Stop and not after `doDnia`,
// stepping calendar months (see DodajMiesiace). Empty for an unknown Freq.
std::vector<int> DniWykonania(const typZlecenieStale& zlecenie, int doDnia);
// The same from the order's Start, Stop and Freq already read as numbers.
std::vector<int> DniWykonania(std::int64_t dzienStartu, std::int64_t dzienKonca, std::int64_t czestotliwosc,
                              int doDnia);

// One line of a standing order with its numbers read.
struct SzczegolPrzygotowany {
    std::string nazwa;
    std::int32_t numer = 0;  // ID; 0 when not a number or outside 32 bits
    Kwota udzial;            // percent of Wart
    Kwota prowizja;          // percent

    static SzczegolPrzygotowany Z(const typSzczegolZlecenia& wiersz);
};

// The lines of standing orders, read from the source and decoded once per order for as
// long as this object lives. A failed read is not kept: the next request reads again.
class SzczegolyZlecen {
public:
    explicit SzczegolyZlecen(ZrodloPortfela& zrodlo) : zrodlo_(&zrodlo) {}

    // Throws BladObliczen when the source fails. The reference stays valid while this
    // object lives.
    const std::vector<SzczegolPrzygotowany>& Linie(std::int64_t nrZlecenia);

private:
    ZrodloPortfela* zrodlo_;
    std::map<std::int64_t, std::vector<SzczegolPrzygotowany>> linie_;
};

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

// The standing-order cache of one computation. Not copied: it may point at its own
// line reader.
class WykonawcaZlecen {
public:
    // Lines read through `szczegoly`, which may serve several computations.
    WykonawcaZlecen(DostepNotowan& notowania, SzczegolyZlecen& szczegoly, Pozycje& pozycje)
        : notowania_(&notowania), szczegoly_(&szczegoly), pozycje_(&pozycje) {}
    // Lines read from `zrodlo` for this executor alone.
    WykonawcaZlecen(DostepNotowan& notowania, ZrodloPortfela& zrodlo, Pozycje& pozycje)
        : notowania_(&notowania), wlasneSzczegoly_(std::in_place, zrodlo), szczegoly_(&*wlasneSzczegoly_),
          pozycje_(&pozycje) {}
    WykonawcaZlecen(const WykonawcaZlecen&) = delete;
    WykonawcaZlecen& operator=(const WykonawcaZlecen&) = delete;

    // WykonajZlecenieStale: buys the order's lines on day w (or the days after it the
    // lines' quotations move it to). Any error ends the execution silently; purchases
    // already applied stay.
    void Wykonaj(std::int64_t nrZlecenia, const std::string& jed, int w, Kwota wart);

    // Decimal text with '.' and four decimals, right-aligned in ten characters, as the
    // purchases are handed over ("   19.8020"). It reads back to the same amount, so the
    // replay hands the amounts over as numbers.
    static std::string TekstIlosci(Kwota kwota);

private:
    const typZlecStale& Zlecenie(std::int64_t nrZlecenia, const std::string& jed, Kwota wart);

    DostepNotowan* notowania_;
    std::optional<SzczegolyZlecen> wlasneSzczegoly_;
    SzczegolyZlecen* szczegoly_;
    Pozycje* pozycje_;
    std::vector<typZlecStale> pamiec_;
    typZlecStale niezapamietane_;
};

}  // namespace tamrisk
