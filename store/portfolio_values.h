#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/kwota.h"

namespace tamrisk {

// How values are written in portfele.db. Every column is text; these helpers turn the texts
// into numbers the way the readers of each column expect. Amounts are fixed-point: value × 10000
// in a signed 64-bit integer (the raw value of common/kwota.h), rounded to the nearest 0.0001
// with halves to the even neighbour, as Kwota rounds.

inline constexpr std::int64_t kSkalaKwoty = 10000;

// Amounts of API_PORTFEL (Szt, Kwota, Prowizja): '.' or ',' as decimal separator, no thousands
// separator, optional sign and exponent, blanks around the number allowed ("  19.8020" is how
// standing-order purchases are handed over). Empty or anything else is not a number.
// Plain texts are read inline: a portfolio's replay reads thousands of them, and an
// optional handed back from another translation unit costs more than the reading; the
// rest go to KwotaZTekstuOgolnie, which reads every text the same way.
std::optional<std::int64_t> KwotaZTekstuOgolnie(std::string_view tekst);
// The same into `wynik`; false (and `wynik` untouched) when not a number.
inline bool KwotaZTekstu(std::string_view tekst, std::int64_t& wynik) {
    if (Kwota::zProstegoTekstu(tekst, wynik)) return true;
    const auto ogolnie = KwotaZTekstuOgolnie(tekst);
    if (ogolnie) wynik = *ogolnie;
    return ogolnie.has_value();
}
inline std::optional<std::int64_t> KwotaZTekstu(std::string_view tekst) {
    std::int64_t wynik = 0;
    if (!KwotaZTekstu(tekst, wynik)) return std::nullopt;
    return wynik;
}

// Amounts of the standing-order tables (Wart, Udzial, Prow): '.' only. Reading stops at the first
// character that cannot continue the number, so "0,00" is 0 and "33,5" is 33; a text that does
// not start with a number is 0.
std::int64_t KwotaDoPrzecinka(std::string_view tekst);

// A whole decimal number (day numbers, instrument numbers, switches such as R5 or Freq);
// optional sign, nothing else. Out of range or not a number gives no value. Up to 18 plain
// digits (the day numbers and ids stored) are read inline, as amounts are; the rest go to
// LiczbaZTekstuOgolnie, which reads every text the same way.
std::optional<std::int64_t> LiczbaZTekstuOgolnie(std::string_view tekst);
// The same into `wynik`; false (and `wynik` untouched) when not a number.
inline bool LiczbaZTekstu(std::string_view tekst, std::int64_t& wynik) {
    if (!tekst.empty() && tekst.size() <= 18) {
        std::int64_t wartosc = 0;
        std::size_t i = 0;
        for (; i < tekst.size() && tekst[i] >= '0' && tekst[i] <= '9'; ++i) wartosc = wartosc * 10 + (tekst[i] - '0');
        if (i == tekst.size()) {
            wynik = wartosc;
            return true;
        }
    }
    const auto ogolnie = LiczbaZTekstuOgolnie(tekst);
    if (ogolnie) wynik = *ogolnie;
    return ogolnie.has_value();
}
inline std::optional<std::int64_t> LiczbaZTekstu(std::string_view tekst) {
    std::int64_t wynik = 0;
    if (!LiczbaZTekstu(tekst, wynik)) return std::nullopt;
    return wynik;
}

// Flags: only "1" means yes.
inline bool FlagaZTekstu(std::string_view tekst) { return tekst == "1"; }

// "zł" and the empty text both mean the Polish zloty and become "PLN"; others stay as written.
std::string WalutaPortfela(std::string_view tekst);

// True for a currency that needs a rate series: anything but PLN, "zł", empty or "pkt".
bool WalutaObca(std::string_view tekst);

// A day number as stored: decimal digits without separators ("37053").
std::string DzienDoBazy(std::int64_t dzien);

}  // namespace tamrisk
