#pragma once

// ObliczStanPortfela: the state of one portfolio on one day. Replays the portfolio's
// operations in date order, interleaved with the executions of its standing orders,
// into one position per instrument, values every position with the quotations and sums
// the portfolio. All amounts in PLN.
//
// Reads the portfolio source and the quote access (filling its cache; the caller
// empties it); writes nothing. Runs on the caller's thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/kwota.h"
#include "portfolio/log_wyceny.h"
#include "portfolio/notowania.h"
#include "portfolio/przygotowany_portfel.h"
#include "portfolio/zrodlo_portfela.h"

namespace tamrisk {

struct typStatsPort {
    Kwota udzial;               // percent of the portfolio value
    std::int32_t numer = 0;
    std::string nazwa;
    std::string ostatniaData;   // last-quotation date, year-month-day
    Kwota jednostki;
    Kwota cena;                 // PLN per unit on the valuation day
    Kwota wartosc;              // PLN
    Kwota sredniaCena;          // while units remain, else 0
    Kwota zysk;                 // PLN
    Kwota zyskProcent;
    std::string zmiana;         // R8 with '.' as decimal separator
    int poprzedniDzien = 0;     // the last quotation day before the day asked
    bool posiadany = false;     // at least one whole unit held
};

struct typWynikPortfela {
    std::vector<typStatsPort> statystyki;
    int ostatniIndeks = -1;
    std::string nazwa;
    Kwota zysk;
    Kwota zyskProcent;
    Kwota wartosc;
    Kwota gotowka;
    int najwczesniejszaOstatniaData = 0;  // among held instruments, at most today
    int dzienZadany = 0;
    int najwczesniejszyPoprzedniDzien = 0;  // at most today
    std::string waluta;
    // Empty when the computation ran to its end; otherwise the error that ended it (the
    // fields keep whatever had been filled in by then).
    std::string blad;
};

struct KontekstWyceny {
    int dzisiaj = 0;  // today's day number
    LogWyceny log;
};

// `dzien` below 1 asks for today, lowered to the latest day for which every
// instrument has data. `wynik` is overwritten.
void ObliczStanPortfela(DostepNotowan& notowania, ZrodloPortfela& zrodlo, std::string_view waluta,
                        std::int64_t portfel, int dzien, typWynikPortfela& wynik, const KontekstWyceny& kontekst);

// The same on a portfolio's records read once for several computations (the same
// results as reading them afresh).
void ObliczStanPortfela(DostepNotowan& notowania, PrzygotowanyPortfel& portfel, std::string_view waluta, int dzien,
                        typWynikPortfela& wynik, const KontekstWyceny& kontekst);

// Today as a day number, from the local calendar date.
int DzisiajLokalnie();

}  // namespace tamrisk
