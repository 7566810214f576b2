/*
 * Helpers for SQL text: binding plain strings as parameters, and escaping LIKE wildcards.
 */
#include "engine/private/sql_text.h"

#include <vector>

namespace tamrisk {

WynikOperacji WykonajZTekstami(Baza& baza, std::string_view sql, std::span<const std::string> teksty) {
    std::vector<ParametrSQL> parametry(teksty.begin(), teksty.end());
    return baza.Wykonaj(sql, ListaParametrowSQL(parametry));
}

std::string WzorzecDoslowny(std::string_view tekst) {
    std::string wynik;
    for (char c : tekst) {
        // A backslash goes before each %, _ and backslash: "a_b%" becomes "a\_b\%".
        if (c == '%' || c == '_' || c == '\\') wynik.push_back('\\');
        wynik.push_back(c);
    }
    return wynik;
}

}  // namespace tamrisk
