/*
 * Formats amounts and doubles for display by first turning them into a digit string with a point
 * position, then rounding and laying out those digits by hand with the caller's separator. Kwota
 * values carry four implied decimals, and doubles are first cut to 15 significant digits. F2, G
 * and S1 choose the rounding and layout, and the public functions handle invalid amounts, NaN and
 * infinities before any conversion.
 */
#include "common/number_format.h"

#include "common/day.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tamrisk {
namespace {

// A decimal value 0.cyfry x 10^kropka (cyfry without leading or trailing zeros; empty is
// zero). Formatting works on these digits, so it never touches the C locale.
struct Dziesietna {
    bool ujemna = false;
    std::string cyfry;
    int kropka = 0;

    // Example: digits "00120" with kropka 3 lose two leading zeros, giving kropka 1, then the
    // trailing zero, leaving "12" x 10^1 = 1.2.
    void normalizuj() {
        const std::size_t pierwsza = cyfry.find_first_not_of('0');
        if (pierwsza == std::string::npos) {
            cyfry.clear();
            kropka = 0;
            return;
        }
        cyfry.erase(0, pierwsza);
        kropka -= static_cast<int>(pierwsza);
        cyfry.erase(cyfry.find_last_not_of('0') + 1);
    }

    // Keeps the first `zostaje` digits, rounding half away from zero.
    void zaokraglij(int zostaje) {
        if (zostaje >= static_cast<int>(cyfry.size())) return;
        // A negative count means the value lies wholly below half of the last kept place, so it
        // rounds to zero.
        if (zostaje < 0) {
            cyfry.clear();
            normalizuj();
            return;
        }
        const bool wGore = cyfry[static_cast<std::size_t>(zostaje)] >= '5';
        cyfry.resize(static_cast<std::size_t>(zostaje));
        if (wGore) {
            // Carry example: 9.95 to one decimal keeps "99", turns both nines to zeros and
            // prepends "1" with kropka 2, giving 10.
            int i = zostaje - 1;
            while (i >= 0 && cyfry[static_cast<std::size_t>(i)] == '9') cyfry[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++cyfry[static_cast<std::size_t>(i)];
            } else {
                cyfry.insert(cyfry.begin(), '1');
                ++kropka;
            }
        }
        normalizuj();
    }
    // kropka + miejsca is the count of digits before the cut: 1.2345 (kropka 1) to 2 decimals
    // keeps 3 digits.
    void doMiejscPoKropce(int miejsca) { zaokraglij(kropka + miejsca); }
    void doCyfrZnaczacych(int ile) { zaokraglij(ile); }

    bool zero() const { return cyfry.empty(); }
    char cyfra(int pozycja) const {  // digit at 0-based position from the first digit
        return pozycja >= 0 && pozycja < static_cast<int>(cyfry.size()) ? cyfry[static_cast<std::size_t>(pozycja)]
                                                                          : '0';
    }
};

Dziesietna ZKwoty(Kwota kwota) {
    Dziesietna d;
    const std::int64_t surowa = kwota.surowa();
    d.ujemna = surowa < 0;
    // Negating in unsigned arithmetic gives the magnitude even of the most negative int64, which
    // has no positive counterpart.
    const std::uint64_t modul = d.ujemna ? 0 - static_cast<std::uint64_t>(surowa) : static_cast<std::uint64_t>(surowa);
    d.cyfry = std::to_string(modul);
    // The raw value has four implied decimals: raw 12345 gives kropka 1, that is 1.2345.
    d.kropka = static_cast<int>(d.cyfry.size()) - 4;
    d.normalizuj();
    return d;
}

// A double through 15 significant digits first, as the desktop has always shown
// numbers: 1.005 (binary 1.00499999...) is 1.005 to the reader and rounds to 1.01.
Dziesietna ZLiczby(double liczba) {
    Dziesietna d;
    d.ujemna = std::signbit(liczba);
    char bufor[64];
    // Precision 14 in scientific form gives 15 significant digits: 1.005 becomes
    // "1.00500000000000e+00", which is digits "1005" after trimming, with kropka 1.
    const auto [koniec, blad] = std::to_chars(bufor, bufor + sizeof bufor, std::fabs(liczba),
                                              std::chars_format::scientific, 14);
    if (blad != std::errc{}) return d;
    const std::string_view tekst(bufor, static_cast<std::size_t>(koniec - bufor));
    const std::size_t e = tekst.find('e');
    for (const char c : tekst.substr(0, e)) {
        if (c != '.') d.cyfry += c;
    }
    int wykladnik = 0;
    std::string_view w = tekst.substr(e + 1);
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    std::from_chars(w.data(), w.data() + w.size(), wykladnik);
    d.kropka = wykladnik + 1;
    d.normalizuj();
    return d;
}

std::string Znak(const Dziesietna& d) { return d.ujemna && !d.zero() ? "-" : ""; }

// Fixed notation with exactly `miejsca` decimals; the value is already rounded.
std::string Stala(const Dziesietna& d, int miejsca, const std::string& separator) {
    std::string wynik = Znak(d);
    // kropka <= 0 means there are no integer digits, so a lone "0" precedes the separator; a
    // positive kropka past the stored digits pads with zeros, e.g. "12" at kropka 4 gives 1200.
    if (d.kropka <= 0) {
        wynik += '0';
    } else {
        for (int i = 0; i < d.kropka; ++i) wynik += d.cyfra(i);
    }
    if (miejsca > 0) {
        wynik += separator;
        for (int i = 0; i < miejsca; ++i) wynik += d.cyfra(d.kropka + i);
    }
    return wynik;
}

// d[.ddd]E[-]x; the value is already rounded to its significant digits.
std::string Wykladnicza(const Dziesietna& d, const std::string& separator) {
    std::string wynik = Znak(d);
    wynik += d.cyfra(0);
    if (d.cyfry.size() > 1) {
        wynik += separator;
        wynik += d.cyfry.substr(1);
    }
    wynik += 'E';
    // The exponent is kropka - 1: digits "15" at kropka 21 print as 1.5E20.
    wynik += std::to_string(d.kropka - 1);
    return wynik;
}

// Shortest fixed notation: no trailing zeros, a decimal point only when needed.
std::string Ogolna(const Dziesietna& d, const std::string& separator) {
    // The decimals needed are the digits past the point, e.g. "1005" at kropka 1 needs 3.
    const int miejsca = std::max(0, static_cast<int>(d.cyfry.size()) - d.kropka);
    return Stala(d, miejsca, separator);
}

bool NieLiczba(double liczba, std::string& tekst) {
    if (std::isnan(liczba)) {
        tekst = "NAN";
        return true;
    }
    if (std::isinf(liczba)) {
        tekst = liczba < 0 ? "-INF" : "INF";
        return true;
    }
    return false;
}

std::string F2(Dziesietna d, const std::string& separator) {
    // A kropka above 10 means more than 10 integer digits.
    if (d.kropka > 10) {
        d.doCyfrZnaczacych(10);
        return Wykladnicza(d, separator);
    }
    d.doMiejscPoKropce(2);
    return Stala(d, 2, separator);
}

std::string G(Dziesietna d, const std::string& separator) {
    d.doCyfrZnaczacych(15);
    if (d.zero()) return "0";
    // 0.00001 is 0.1 x 10^-4, kropka -4, and stays fixed; 0.000001 has kropka -5 and goes to
    // exponent form.
    if (d.kropka > 15 || d.kropka < -4) return Wykladnicza(d, separator);
    return Ogolna(d, separator);
}

std::string S1(Dziesietna d) {
    d.doMiejscPoKropce(1);
    std::string wynik = Stala(d, 1, ".");
    // Left-pads with blanks to width 4; wider results are left as they are.
    if (wynik.size() < 4) wynik.insert(0, 4 - wynik.size(), ' ');
    return wynik;
}

}  // namespace

std::string FormatF2(Kwota kwota, const FormatyLokalne& formaty) {
    return kwota.poprawna() ? F2(ZKwoty(kwota), formaty.separatorDziesietny) : "NAN";
}

std::string FormatF2(double liczba, const FormatyLokalne& formaty) {
    std::string tekst;
    return NieLiczba(liczba, tekst) ? tekst : F2(ZLiczby(liczba), formaty.separatorDziesietny);
}

std::string FormatG(Kwota kwota, const FormatyLokalne& formaty) {
    return kwota.poprawna() ? G(ZKwoty(kwota), formaty.separatorDziesietny) : "NAN";
}

std::string FormatG(double liczba, const FormatyLokalne& formaty) {
    std::string tekst;
    return NieLiczba(liczba, tekst) ? tekst : G(ZLiczby(liczba), formaty.separatorDziesietny);
}

std::string FormatS1(Kwota kwota) { return kwota.poprawna() ? S1(ZKwoty(kwota)) : " NAN"; }

std::string FormatS1(double liczba) {
    std::string tekst;
    // NAN and INF get one leading blank to fill 4 characters; -INF already fills them.
    if (NieLiczba(liczba, tekst)) return tekst.size() < 4 ? std::string(4 - tekst.size(), ' ') + tekst : tekst;
    return S1(ZLiczby(liczba));
}

std::string FormatYMD(int dzien) {
    const DataKalendarzowa data = DataZDnia(dzien);
    char bufor[32];
    std::snprintf(bufor, sizeof bufor, "%04d-%02d-%02d", data.rok, data.miesiac, data.dzien);
    return bufor;
}

}  // namespace tamrisk
