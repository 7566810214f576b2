#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tamrisk {

// The layout of portfele.db. The main application reads this file too, so the tables, their
// order and every declared length are part of a file format shared with it: change nothing here
// without changing both programs.

struct KolumnaPortfeli {
    std::string_view nazwa;
    int dlugosc;  // declared varchar length; SQLite does not enforce it
};

struct TabelaPortfeli {
    std::string_view nazwa;
    std::span<const KolumnaPortfeli> kolumny;  // after the key column NRId
};

// The fifteen tables in their creation order.
std::span<const TabelaPortfeli> TabelePortfeli();

// "CREATE TABLE <name> ([NRId] INTEGER PRIMARY KEY, [col] varchar(n) NOT NULL default "", ...)"
std::string PolecenieTworzenia(const TabelaPortfeli& tabela);

inline constexpr int kRozmiarStronyPortfeli = 1024;

}  // namespace tamrisk
