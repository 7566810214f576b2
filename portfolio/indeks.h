#pragma once

// The instrument index as the valuation sees it: the rows of settings.db's Indeks
// kept in memory, and `AllFunds` built from them with the G7 rule.
//
// Single-value questions about one instrument (its currency R6, group GRP, last date
// R10, change R8, link G7) are answered from the same snapshot the index was loaded
// from, so every question of one computation sees one consistent table.
//
// Threading: owned by the tray program's main thread.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/result.h"
#include "portfolio/log_wyceny.h"

namespace tamrisk {

class Baza;

// One Indeks row, columns as text.
struct WierszIndeksu {
    std::string lp, r1, grp, plk, g2, g3, g7, r4, r6, r7, r8, r9, r10;
};

// One entry of AllFunds.
struct typFundusz {
    std::string nazwa;         // R1
    std::string plk;           // PLK
    std::int32_t numer = 0;    // Lp, 0 when not a number
    std::string g3;
    std::string grupa;         // GRP
    std::int32_t numerG7 = 0;  // G7, 0 when empty or not a number
    std::string g2;
    std::string pierwszaData;  // R9, or the linked instrument's (G7 rule)
    std::string ostatniaData;  // R10, or the linked instrument's (G7 rule)
};

struct DatyIndeksu {
    std::string pierwsza;
    std::string ostatnia;
};

class IndeksInstrumentow {
public:
    // Wczytaj_Caly_Indeks over rows already read, in ascending Lp.
    void Wczytaj(std::vector<WierszIndeksu> wiersze);

    // Wczytaj_Caly_Indeks from the settings database. A failing query empties the index
    // and writes "EXCEPT: " + the message to the log.
    void Wczytaj(Baza& ustawienia, const LogWyceny& log);

    const std::vector<typFundusz>& AllFunds() const { return allFunds_; }

    // First and last date of the first AllFunds entry with this number; both empty for 0
    // or an unknown number.
    DatyIndeksu DaneIndeksu(std::int32_t numer) const;

    // The first Indeks row whose Lp equals the number; null when there is none.
    const WierszIndeksu* Wiersz(std::int64_t numer) const;

    // R6 and GRP of the instrument; empty when there is no row.
    std::string WalutaWalora(std::int64_t numer) const;
    std::string GrupaWalora(std::int64_t numer) const;

private:
    std::vector<WierszIndeksu> wiersze_;
    std::unordered_map<std::int64_t, std::size_t> poLp_;
    std::vector<typFundusz> allFunds_;
};

// All Indeks rows with the columns above, ordered by Lp.
Wynik<std::vector<WierszIndeksu>> CzytajWierszeIndeksu(Baza& ustawienia);

// NumerWaluty: the instrument number of a currency's rate series; 0 for "PLN", "pkt",
// "zł" and every code without a series.
std::int32_t NumerWaluty(std::string_view kod);

}  // namespace tamrisk
