#include "portfolio/zakup_zlecenia.h"

#include <cstdint>
#include <limits>

#include "common/decimal_text.h"
#include "portfolio/ulamek.h"

namespace tamrisk {

WynikZakupu ZakupDokladny(const DaneZakupu& d) {
    const Ulamek r = Ulamek::Z(d.kurs);
    const Ulamek narzut = Ulamek::Calkowita(1) + Ulamek::Z(d.prowizja) / Ulamek::Calkowita(100);
    const Ulamek kwotaWZleceniu = r * Ulamek::Z(d.kwota);
    const Ulamek kursWalora = Ulamek::Z(d.kursWalora);
    WynikZakupu w;
    w.jednostki = (kwotaWZleceniu / (narzut * Ulamek::Z(d.cena))).NaKwote();
    w.szt = (Ulamek::Z(w.jednostki) / kursWalora).NaKwote();
    w.kwota = (kwotaWZleceniu / kursWalora).NaKwote();
    return w;
}

namespace {

constexpr std::int64_t kGranica = std::int64_t{1} << 40;

bool WGranicy(Kwota k) { return k.poprawna() && k.surowa() >= -kGranica && k.surowa() <= kGranica; }

// The rounded quotient when it fits an amount.
std::optional<Kwota> Iloraz(Int128 licznik, Int128 mianownik) {
    const Int128 q = DzielPolowyDoParzystej(licznik, mianownik);
    if (q < std::numeric_limits<std::int64_t>::min() || q > std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return Kwota::zSurowej(static_cast<std::int64_t>(q));
}

}  // namespace

std::optional<WynikZakupu> ZakupCalkowity(const DaneZakupu& d) {
    if (!WGranicy(d.kurs) || !WGranicy(d.kwota) || !WGranicy(d.prowizja) || !WGranicy(d.cena) ||
        !WGranicy(d.kursWalora)) {
        return std::nullopt;
    }
    // In raw amounts (x 10^4): units = R x amount x 10^6 / ((10^6 + commission) x P),
    // Szt = units x 10^4 / D, Kwota = R x amount / D. With every input at most 2^40 the
    // numerators stay under 2^101 and the denominators under 2^82.
    const Int128 rk = static_cast<Int128>(d.kurs.surowa()) * d.kwota.surowa();
    const Int128 mianownik = (1000000 + static_cast<Int128>(d.prowizja.surowa())) * d.cena.surowa();
    if (mianownik == 0 || d.kursWalora.surowa() == 0) return std::nullopt;
    const auto jednostki = Iloraz(rk * 1000000, mianownik);
    if (!jednostki) return std::nullopt;
    const auto szt = Iloraz(static_cast<Int128>(jednostki->surowa()) * Kwota::kSkala, d.kursWalora.surowa());
    const auto kwota = Iloraz(rk, d.kursWalora.surowa());
    if (!szt || !kwota) return std::nullopt;
    return WynikZakupu{*jednostki, *szt, *kwota};
}

WynikZakupu Zakup(const DaneZakupu& d) {
    if (auto w = ZakupCalkowity(d)) return *w;
    return ZakupDokladny(d);
}

}  // namespace tamrisk
