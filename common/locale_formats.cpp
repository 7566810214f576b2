#include "common/locale_formats.h"

#include "common/day.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>
#include <memory>

namespace tamrisk {
namespace {

struct ZwolnijLocale {
    void operator()(locale_t l) const { freelocale(l); }
};
using LocalePtr = std::unique_ptr<std::remove_pointer_t<locale_t>, ZwolnijLocale>;

std::string Pole(nl_item pole, locale_t loc, const char* domyslne) {
    const char* tekst = nl_langinfo_l(pole, loc);
    return (tekst && *tekst) ? std::string(tekst) : std::string(domyslne);
}

// The environment's locale for one category (others "C"); "C" when it is not installed.
LocalePtr Kategoria(int maska) {
    LocalePtr loc(newlocale(maska, "", static_cast<locale_t>(0)));
    if (!loc) loc.reset(newlocale(maska, "C", static_cast<locale_t>(0)));
    return loc;
}

std::tm NaTm(const CzasLokalny& czas) {
    std::tm tm{};
    tm.tm_year = czas.rok - 1900;
    tm.tm_mon = czas.miesiac - 1;
    tm.tm_mday = czas.dzien;
    tm.tm_hour = czas.godzina;
    tm.tm_min = czas.minuta;
    tm.tm_sec = czas.sekunda;
    tm.tm_isdst = -1;
    // Weekday and day of the year for patterns that name them (%a, %j); day 0 was a Saturday.
    const int dzien = DzienZDaty(czas.rok, czas.miesiac, czas.dzien);
    tm.tm_wday = ((dzien + 6) % 7 + 7) % 7;
    tm.tm_yday = dzien - DzienZDaty(czas.rok, 1, 1);
    return tm;
}

// strftime in the C locale, so the result never depends on setlocale calls elsewhere.
std::string Formatuj(const CzasLokalny& czas, const std::string& wzorzec) {
    if (wzorzec.empty()) return {};
    static const LocalePtr kLocaleC(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0)));
    const std::tm tm = NaTm(czas);
    std::string bufor(64 + wzorzec.size() * 8, '\0');
    const std::size_t n = kLocaleC ? strftime_l(bufor.data(), bufor.size(), wzorzec.c_str(), &tm, kLocaleC.get())
                                   : std::strftime(bufor.data(), bufor.size(), wzorzec.c_str(), &tm);
    bufor.resize(n);
    return bufor;
}

}  // namespace

FormatyLokalne FormatyLokalne::zProcesu() {
    // Each category on its own: a missing LC_TIME locale must not lose LC_NUMERIC.
    FormatyLokalne f;
    if (LocalePtr liczby = Kategoria(LC_NUMERIC_MASK)) {
        f.separatorDziesietny = Pole(RADIXCHAR, liczby.get(), ".");
    }
    if (LocalePtr czas = Kategoria(LC_TIME_MASK)) {
        f.dlugiFormatCzasu = Pole(T_FMT, czas.get(), "%H:%M:%S");
        f.krotkiFormatDaty = Pole(D_FMT, czas.get(), "%m/%d/%y");
    }
    return f;
}

FormatyLokalne FormatyLokalne::polskie() { return FormatyLokalne{",", "%H:%M:%S", "%d.%m.%Y"}; }

std::string FormatujCzasDlugi(const CzasLokalny& czas, const FormatyLokalne& formaty) {
    return Formatuj(czas, formaty.dlugiFormatCzasu);
}

std::string FormatujDateKrotka(const CzasLokalny& czas, const FormatyLokalne& formaty) {
    return Formatuj(czas, formaty.krotkiFormatDaty);
}

}  // namespace tamrisk
