#include "common/number_format.h"

#include "common/day.h"

namespace tamrisk {

std::string FormatF2(Kwota, const FormatyLokalne&) { return {}; }
std::string FormatF2(double, const FormatyLokalne&) { return {}; }
std::string FormatG(Kwota, const FormatyLokalne&) { return {}; }
std::string FormatG(double, const FormatyLokalne&) { return {}; }
std::string FormatS1(Kwota) { return {}; }
std::string FormatS1(double) { return {}; }
std::string FormatYMD(int dzien) { return DzienNaTekst(dzien); }

}  // namespace tamrisk
