#include "portfolio/trend.h"

#include <string>

namespace tamrisk {

Trend TrendZnaku(Kwota wartosc) {
    if (!wartosc.poprawna() || wartosc.surowa() == 0) return Trend::BezZmian;
    return wartosc.surowa() > 0 ? Trend::Wzrost : Trend::Spadek;
}

Trend TrendZR8(std::string_view r8) {
    const auto zmiana = Kwota::zTekstu(r8);
    if (!zmiana) return Trend::BezZmian;
    // raw = percent x 10000; percent x 100 truncated towards zero is raw / 100.
    const std::int64_t setne = zmiana->surowa() / 100;
    if (setne > 0) return Trend::Wzrost;
    if (setne < 0) return Trend::Spadek;
    return Trend::BezZmian;
}

}  // namespace tamrisk
