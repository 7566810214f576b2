#pragma once

// A portfolio valued the way the summary values it: first for today, then on the
// earliest last-quotation day m of its held instruments (replacing the first result),
// then on the quotation day before m; the change compares the last two.

#include <cstdint>
#include <optional>

#include "common/kwota.h"
#include "portfolio/stan_portfela.h"

namespace tamrisk {

struct WycenaPortfela {
    typWynikPortfela biezacy;    // on the data day m
    typWynikPortfela poprzedni;  // on the quotation day before m
    int dzienDanych = 0;         // m
    // (current - previous) x 100 / previous; no value when the previous value is 0.
    std::optional<Kwota> zmiana;
    // On the day of the last alert, when asked for (the summary's schedule 4).
    std::optional<typWynikPortfela> ostatniAlert;
};

// Three computations; the quote series cache is emptied afterwards, as after each
// portfolio of the summary.
// With `dzienOstatniegoAlertu`, a fourth computation on that day (0 = today lowered to
// the instruments' last dates) fills `ostatniAlert`.
WycenaPortfela WycenPortfel(DostepNotowan& notowania, ZrodloPortfela& zrodlo, std::int64_t portfel,
                            const KontekstWyceny& kontekst, std::optional<int> dzienOstatniegoAlertu = std::nullopt);

}  // namespace tamrisk
