#include "engine/sql_text.h"

#include <memory>

#include <sqlcipher/sqlite3.h>

namespace tamrisk {

WynikOperacji WykonajZTekstami(Baza& baza, std::string_view sql, std::span<const std::string> teksty) {
    if (!baza.Otwarta()) return Blad{"database not open"};
    sqlite3_stmt* surowa = nullptr;
    if (sqlite3_prepare_v2(baza.Uchwyt(), sql.data(), static_cast<int>(sql.size()), &surowa, nullptr) != SQLITE_OK)
        return Blad{sqlite3_errmsg(baza.Uchwyt())};
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> st(surowa, &sqlite3_finalize);
    int i = 1;
    for (const auto& t : teksty) {
        if (sqlite3_bind_text(st.get(), i++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            return Blad{sqlite3_errmsg(baza.Uchwyt())};
    }
    int kod;
    while ((kod = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (kod != SQLITE_DONE) return Blad{sqlite3_errmsg(baza.Uchwyt())};
    return Sukces();
}

std::string WzorzecDoslowny(std::string_view tekst) {
    std::string wynik;
    for (char c : tekst) {
        if (c == '%' || c == '_' || c == '\\') wynik.push_back('\\');
        wynik.push_back(c);
    }
    return wynik;
}

}  // namespace tamrisk
