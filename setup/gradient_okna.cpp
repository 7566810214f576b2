/*
 * Computes each gradient band's blue value and pixel rows with integer arithmetic only.
 */
#include "setup/gradient_okna.h"

namespace tamrisk {

int NiebieskiPasma(int i) {
    // (50 * 300 + 205 * i) / 300 in integers, rounded half to even.
    const int licznik = 50 * kPasmaGradientu + 205 * i;
    const int calosc = licznik / kPasmaGradientu;
    const int reszta = licznik % kPasmaGradientu;
    // Band 1: 15205 / 300 is 50 with remainder 205, and 410 > 300 rounds up to 51.
    if (2 * reszta > kPasmaGradientu) return calosc + 1;
    if (2 * reszta == kPasmaGradientu) return calosc % 2 == 0 ? calosc : calosc + 1;
    return calosc;
}

ZakresPasma Pasmo(int i, int wysokosc) {
    // The 64-bit product keeps i * wysokosc from overflowing int.
    return {static_cast<int>(static_cast<std::int64_t>(i) * wysokosc / kPasmaGradientu),
            static_cast<int>(static_cast<std::int64_t>(i + 1) * wysokosc / kPasmaGradientu)};
}

}  // namespace tamrisk
