#include "store/portfolio_values.h"

#include <charconv>

#include "common/kwota.h"

namespace tamrisk {
namespace {

bool CzyBialy(char c) { return c == ' ' || c == '\t'; }

std::string_view Przytnij(std::string_view tekst) {
    while (!tekst.empty() && CzyBialy(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && CzyBialy(tekst.back())) tekst.remove_suffix(1);
    return tekst;
}

bool CzyCyfra(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the start of `tekst`: [sign] digits [. digits] [e [sign] digits],
// with at least one digit before the exponent; 0 when there is none. ',' ends it.
std::size_t DlugoscLiczby(std::string_view tekst) {
    std::size_t i = 0;
    if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) ++i;
    std::size_t cyfry = 0;
    while (i < tekst.size() && CzyCyfra(tekst[i])) ++i, ++cyfry;
    if (i < tekst.size() && tekst[i] == '.') {
        std::size_t j = i + 1;
        while (j < tekst.size() && CzyCyfra(tekst[j])) ++j, ++cyfry;
        if (cyfry > 0) i = j;
    }
    if (cyfry == 0) return 0;
    if (i < tekst.size() && (tekst[i] == 'e' || tekst[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < tekst.size() && (tekst[j] == '+' || tekst[j] == '-')) ++j;
        const std::size_t poczatek = j;
        while (j < tekst.size() && CzyCyfra(tekst[j])) ++j;
        if (j > poczatek) i = j;
    }
    return i;
}

}  // namespace

std::optional<std::int64_t> KwotaZTekstuOgolnie(std::string_view tekst) {
    // The shared reader takes a blank text as 0; here it is not a number, as for the
    // conversion these columns were written for.
    if (Przytnij(tekst).empty()) return std::nullopt;
    const Wynik<Kwota> kwota = Kwota::zTekstu(tekst);
    if (!kwota) return std::nullopt;
    return kwota->surowa();
}

std::int64_t KwotaDoPrzecinka(std::string_view tekst) {
    while (!tekst.empty() && CzyBialy(tekst.front())) tekst.remove_prefix(1);
    const std::size_t dlugosc = DlugoscLiczby(tekst);
    if (dlugosc == 0) return 0;
    const Wynik<Kwota> kwota = Kwota::zTekstu(tekst.substr(0, dlugosc));
    return kwota ? kwota->surowa() : 0;
}

std::optional<std::int64_t> LiczbaZTekstuOgolnie(std::string_view tekst) {
    if (!tekst.empty() && tekst.front() == '+') {
        tekst.remove_prefix(1);
        if (!tekst.empty() && tekst.front() == '-') return std::nullopt;
    }
    if (tekst.empty()) return std::nullopt;
    std::int64_t wartosc = 0;
    const auto [koniec, blad] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), wartosc);
    if (blad != std::errc{} || koniec != tekst.data() + tekst.size()) return std::nullopt;
    return wartosc;
}

std::string WalutaPortfela(std::string_view tekst) {
    if (tekst.empty() || tekst == "zł") return "PLN";
    return std::string(tekst);
}

bool WalutaObca(std::string_view tekst) {
    return !(tekst.empty() || tekst == "PLN" || tekst == "zł" || tekst == "pkt");
}

std::string DzienDoBazy(std::int64_t dzien) { return std::to_string(dzien); }

}  // namespace tamrisk
