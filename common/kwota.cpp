#include "common/kwota.h"

namespace tamrisk {

Kwota Kwota::zCalkowitej(std::int64_t liczba) { return zSurowej(liczba * kSkala); }
Kwota Kwota::zLiczby(long double liczba) { return zSurowej(static_cast<std::int64_t>(liczba * kSkala)); }
Wynik<Kwota> Kwota::zTekstu(std::string_view) { return Blad{"not implemented"}; }
long double Kwota::naLiczbe() const { return static_cast<long double>(surowa()) / kSkala; }
Wynik<Kwota> Kwota::sprawdz() const { return *this; }
Kwota operator+(Kwota a, Kwota b) { return Kwota::zSurowej(a.surowa() + b.surowa()); }
Kwota operator-(Kwota a, Kwota b) { return Kwota::zSurowej(a.surowa() - b.surowa()); }
Kwota operator-(Kwota a) { return Kwota::zSurowej(-a.surowa()); }
Kwota operator*(Kwota a, Kwota b) { return Kwota::zSurowej(a.surowa() * b.surowa() / Kwota::kSkala); }
Kwota operator/(Kwota a, Kwota b) { return Kwota::zSurowej(a.surowa() * Kwota::kSkala / b.surowa()); }
Kwota operator*(Kwota a, std::int64_t n) { return Kwota::zSurowej(a.surowa() * n); }
Kwota operator/(Kwota a, std::int64_t n) { return Kwota::zSurowej(a.surowa() / n); }
Kwota MnozDziel(Kwota a, Kwota b, Kwota c) { return a * b / c; }

}  // namespace tamrisk
