#include "store/portfolio_values.h"

#include <charconv>
#include <limits>

namespace tamrisk {
namespace {

bool CzyBialy(char c) { return c == ' ' || c == '\t'; }

std::string_view Przytnij(std::string_view tekst) {
    while (!tekst.empty() && CzyBialy(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && CzyBialy(tekst.back())) tekst.remove_suffix(1);
    return tekst;
}

bool CzyCyfra(char c) { return c >= '0' && c <= '9'; }

// Reads [sign] digits [sep digits] from the start of `tekst`, where sep is '.' or, when
// `przecinek` is set, ','. Returns the fixed-point value and how many characters it used
// (0 when no digit was found). Fails only on overflow.
struct Odczyt {
    std::int64_t wartosc = 0;
    std::size_t zuzyte = 0;
    bool przepelnienie = false;
};

Odczyt CzytajPoczatek(std::string_view tekst, bool przecinek) {
    Odczyt wynik;
    std::size_t i = 0;
    bool ujemna = false;
    if (i < tekst.size() && (tekst[i] == '+' || tekst[i] == '-')) {
        ujemna = tekst[i] == '-';
        ++i;
    }
    // Whole part kept small enough that scaling and rounding cannot overflow.
    constexpr std::int64_t kMaxCalosc = std::numeric_limits<std::int64_t>::max() / kSkalaKwoty / 10 - 1;
    std::int64_t calosc = 0;
    bool cyfry = false;
    while (i < tekst.size() && CzyCyfra(tekst[i])) {
        if (calosc > kMaxCalosc) {
            wynik.przepelnienie = true;
            return wynik;
        }
        calosc = calosc * 10 + (tekst[i] - '0');
        cyfry = true;
        ++i;
    }
    // Fraction: four places kept; the rest rounds half to even, like every other amount.
    std::int64_t ulamek = 0;
    int miejsca = 0;
    int piata = 0;           // the fifth decimal
    bool dalszeNiezero = false;  // any non-zero digit after the fifth
    if (i < tekst.size() && (tekst[i] == '.' || (przecinek && tekst[i] == ','))) {
        std::size_t j = i + 1;
        while (j < tekst.size() && CzyCyfra(tekst[j])) {
            const int cyfra = tekst[j] - '0';
            if (miejsca < 4) {
                ulamek = ulamek * 10 + cyfra;
            } else if (miejsca == 4) {
                piata = cyfra;
            } else if (cyfra != 0) {
                dalszeNiezero = true;
            }
            ++miejsca;
            cyfry = true;
            ++j;
        }
        // A separator with no digit on either side is not part of the number.
        if (cyfry) i = j;
    }
    if (!cyfry) return wynik;
    for (int m = miejsca; m < 4; ++m) ulamek *= 10;
    std::int64_t wartosc = calosc * kSkalaKwoty + ulamek;
    if (piata > 5 || (piata == 5 && (dalszeNiezero || wartosc % 2 != 0))) ++wartosc;
    wynik.wartosc = ujemna ? -wartosc : wartosc;
    wynik.zuzyte = i;
    return wynik;
}

}  // namespace

std::optional<std::int64_t> KwotaZTekstu(std::string_view tekst) {
    tekst = Przytnij(tekst);
    const Odczyt odczyt = CzytajPoczatek(tekst, true);
    if (odczyt.przepelnienie || odczyt.zuzyte == 0 || odczyt.zuzyte != tekst.size()) return std::nullopt;
    return odczyt.wartosc;
}

std::int64_t KwotaDoPrzecinka(std::string_view tekst) {
    while (!tekst.empty() && CzyBialy(tekst.front())) tekst.remove_prefix(1);
    const Odczyt odczyt = CzytajPoczatek(tekst, false);
    return odczyt.przepelnienie ? 0 : odczyt.wartosc;
}

std::optional<std::int64_t> LiczbaZTekstu(std::string_view tekst) {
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
