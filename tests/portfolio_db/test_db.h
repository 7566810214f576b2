#pragma once

// Small helpers shared by the portfele.db tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/database.h"

namespace tamrisk::test {

// Runs a statement that must work (fixture set-up).
inline void Wykonaj(Baza& baza, const std::string& sql, ParametrySQL parametry = {}) {
    auto w = baza.Wykonaj(sql, parametry);
    ASSERT_TRUE(w.ok()) << sql << ": " << w.error();
}

// One column of every row of a query, as text.
inline std::vector<std::string> Kolumna(Baza& baza, const std::string& sql, const std::string& kolumna) {
    std::vector<std::string> wynik;
    auto tabela = baza.Zapytanie(sql);
    EXPECT_TRUE(tabela.ok()) << sql << ": " << tabela.error();
    if (!tabela) return wynik;
    for (tabela->Pierwszy(); !tabela->Eof(); tabela->Nastepny()) wynik.push_back(tabela->Pole(kolumna));
    return wynik;
}

}  // namespace tamrisk::test
