#pragma once

// One portfolio's records as the computations replay them: read from the source once and
// with every number decoded once, so that the summary's three computations of a portfolio
// (today, the data day, the day before) neither query the source nor convert the same
// texts three times.
//
// The source selects by day as text (Data or Start not after the day's text). Records read
// for one day serve every day whose text does not sort after it: the rows such a day
// selects are among them, in the same order. A day whose text sorts after reads the source
// again. Whatever the source fails to give is not kept: the next request reads again.
// The replays of the computations are shared too (see PamiecOdtworzen).
//
// The operation rows stay the source's (see ZrodloPortfela::Operacje): the records point
// at them, so nothing else may call the source's Operacje while this object is in use.
// Runs on the caller's thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/kwota.h"
#include "portfolio/klucz_tekstu.h"
#include "portfolio/pamiec_odtworzen.h"
#include "portfolio/pozycje.h"
#include "portfolio/zlecenia_stale.h"
#include "portfolio/zrodlo_portfela.h"

namespace tamrisk {

// An API_PORTFEL row with its numbers read.
struct OperacjaPrzygotowana {
    const typOperacjaPortfela* wiersz = nullptr;
    std::optional<std::int64_t> dzien;     // Data; no value when not a number
    std::optional<LiczbyOperacji> liczby;  // no value: a text the rule cannot read
    KluczTekstu data;                      // Data, for selecting by day as text

    OperacjaPrzygotowana() = default;
    // Reads the row's numbers straight into the members, with no copy of them between.
    explicit OperacjaPrzygotowana(const typOperacjaPortfela& wiersz);
    static OperacjaPrzygotowana Z(const typOperacjaPortfela& wiersz) { return OperacjaPrzygotowana(wiersz); }

    // The operation rule on this row (Pozycje::Zastosuj on the row): false when Data is
    // not a day, a number cannot be read or the rule fails.
    bool Zastosuj(Pozycje& pozycje) const;
};

// An API_ZLEC_STALE row with its numbers read.
struct ZleceniePrzygotowane {
    typZlecenieStale wiersz;
    std::int64_t dzienStartu = 0;
    std::int64_t dzienKonca = 0;
    std::int64_t czestotliwosc = 0;
    Kwota wartosc;

    static ZleceniePrzygotowane Z(typZlecenieStale wiersz);
};

class PrzygotowanyPortfel {
public:
    PrzygotowanyPortfel(ZrodloPortfela& zrodlo, std::int64_t portfel)
        : zrodlo_(&zrodlo), portfel_(portfel), szczegoly_(zrodlo) {}
    PrzygotowanyPortfel(const PrzygotowanyPortfel&) = delete;
    PrzygotowanyPortfel& operator=(const PrzygotowanyPortfel&) = delete;

    // The name the results carry: "[user] name", or the name alone for User "-1".
    // Throws BladObliczen when the source fails.
    const std::string& Nazwa();

    // Operations with Data not after `dzien` (as text), by Data then NRId. Throws
    // BladObliczen when the source fails. Valid until the next call that reads the source.
    std::vector<const OperacjaPrzygotowana*> Operacje(int dzien);

    // Standing orders with Start not after `dzien` (as text), in the source's order. The
    // same throwing and validity.
    std::vector<const ZleceniePrzygotowane*> ZleceniaStale(int dzien);

    // The lines of the standing orders.
    SzczegolyZlecen& Szczegoly() { return szczegoly_; }

    // The replays of this portfolio's records; forgotten whenever the records are read again.
    PamiecOdtworzen& Odtworzenia() { return odtworzenia_; }

private:
    ZrodloPortfela* zrodlo_;
    std::int64_t portfel_;
    std::optional<std::string> nazwa_;
    std::optional<std::string> operacjeDo_;  // the day text the operations were read for
    std::vector<OperacjaPrzygotowana> operacje_;
    std::string najpozniejszaData_;  // the greatest Data text among operacje_
    std::optional<std::string> zleceniaDo_;
    std::vector<ZleceniePrzygotowane> zlecenia_;
    SzczegolyZlecen szczegoly_;
    PamiecOdtworzen odtworzenia_;
};

}  // namespace tamrisk
