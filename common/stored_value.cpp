#include "common/stored_value.h"

namespace tamrisk {

Wynik<std::uint32_t> WartoscSkladowana(double) { return Blad{"not implemented"}; }
Wynik<std::uint32_t> WartoscSkladowanaZTekstu(std::string_view) { return Blad{"not implemented"}; }
double LiczbaZWartosci(std::uint32_t wartosc) { return wartosc / 10000.0; }

}  // namespace tamrisk
