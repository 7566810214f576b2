#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "tools/dataserver/model.h"

namespace tamrisk::dataserver {

struct OpcjeGeneratora {
    std::uint64_t ziarno = 1;
    std::optional<int> od;   // default 2016-01-01 (small) or 1990-01-01 (large)
    std::optional<int> do_;  // default 2019-12-31
    std::string rozmiar = "small";  // "small" or "large"
};

// The whole sample data set, built in memory. Deterministic: the same options give the
// same data, byte for byte. Each instrument draws from its own stream (seed and Lp), so
// adding instruments or groups never changes the others.
//
// Instrument numbers (Lp = PLK), fixed so portfolio templates can name them:
//   Fundusze      1001-1020 funds (2 decimals, "," in the archive lines); 1021 a new fund whose
//                 first quote is 5 days after the default "today"; 1022 a fund whose quotes stop
//                 at 60 % of the range; children 1101-1103 (G7 = 1001, 1002, 1003).
//   FunduszeZagr  10000001-10000008 foreign funds in EUR (odd) and USD (even), G7 = 1, 4 decimals.
//   Akcje         3001-3012 shares.   Indeksy 4001-4004 indices in "pkt".
//   Waluty        the fixed currency numbers 50000001-50000024 (19 codes), G7 = 1, 4 decimals;
//                 LTL (50000013) and LVL (50000014) stop at their real end dates (2014-12-31,
//                 2013-12-31), or at the middle of the range when that is later.
//   large only:   FunduszeWszystkie 100001-101024 funds.
Wynik<DanePrzykladowe> Generuj(const OpcjeGeneratora& opcje);

}  // namespace tamrisk::dataserver
