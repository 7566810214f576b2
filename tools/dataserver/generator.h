#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/result.h"
#include "tools/dataserver/model.h"

namespace tamrisk::dataserver {

// The default first day of a small data set: the first session day of 2000, before every
// operation and standing order of the portfolio templates (2001-2009).
inline constexpr int kDomyslnyPoczatek = 36528;  // 2000-01-03
// The default last day: four weeks after the default "today", 2026-12-10 (a Thursday, so
// the next day brings quotes), so that an incremental update can still be shown by
// advancing the day.
inline constexpr int kDomyslnyKoniec = 46394;  // 2027-01-07
// In a small data set the instruments outside the templates are quoted only over the last
// this many calendar years of the range (from 1 January), which keeps the data, the
// archives and the tests built on them small.
inline constexpr int kLataKrotkiejHistorii = 4;

struct OpcjeGeneratora {
    std::uint64_t ziarno = 1;
    std::optional<int> od;   // default kDomyslnyPoczatek (small) or 1990-01-01 (large)
    std::optional<int> do_;  // default kDomyslnyKoniec
    std::string rozmiar = "small";  // "small" or "large"
};

// The whole sample data set, built in memory. Deterministic: the same options give the
// same data, byte for byte. Each instrument draws from its own stream (seed and Lp), so
// adding instruments or groups never changes the others.
//
// Instrument numbers (Lp = PLK), fixed so portfolio templates can name them. "Long" series
// start at the first day of the range; "short" ones (small size only) at 1 January of the
// fourth year before the range's end (2024-01-01 by default), or the first day when later.
//   Fundusze      1001-1020 funds (2 decimals, "," in the archive lines); 1001-1007 (the PRZY
//                 template's) long, the others short; 1015-1020 start later; 1021 a new fund
//                 whose first quote is 5 days after the default "today"; 1022 a fund whose
//                 quotes stop at 60 % of the short range; children 1101-1103 (G7 = 1001, 1002,
//                 1003).
//   FunduszeZagr  10000001-10000008 foreign funds in EUR (odd) and USD (even), G7 = 1,
//                 4 decimals, short.
//   Akcje         3001-3012 shares, short.   Indeksy 4001-4004 indices in "pkt", short.
//   Waluty        the fixed currency numbers 50000001-50000024 (19 codes), G7 = 1, 4 decimals,
//                 long; LTL (50000013) and LVL (50000014) stop at their real end dates
//                 (2014-12-31, 2013-12-31), or at the middle of the range when those lie
//                 before it.
//   FunduszeSpec  30000001-30000008 funds with eight-digit numbers priced in PLN, 2 decimals,
//                 long; 30000001-30000007 are the PRZN template's.
//   large only:   FunduszeWszystkie 100001-101024 funds; in a large set every series is long.
Wynik<DanePrzykladowe> Generuj(const OpcjeGeneratora& opcje);

}  // namespace tamrisk::dataserver
