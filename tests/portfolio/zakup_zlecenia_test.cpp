#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "portfolio/ulamek.h"
#include "portfolio/zakup_zlecenia.h"
#include "tests/portfolio/pomoc.h"

namespace tamrisk {
namespace {

using test::K;

// The exact computation's result, or nothing when it throws.
std::optional<WynikZakupu> Dokladny(const DaneZakupu& d) {
    try {
        return ZakupDokladny(d);
    } catch (const BladObliczen&) {
        return std::nullopt;
    }
}

std::string Opis(const DaneZakupu& d) {
    return "R=" + std::to_string(d.kurs.surowa()) + " kwota=" + std::to_string(d.kwota.surowa()) +
           " prowizja=" + std::to_string(d.prowizja.surowa()) + " P=" + std::to_string(d.cena.surowa()) +
           " D=" + std::to_string(d.kursWalora.surowa());
}

// Where the integer path gives a result it is the exact one; where the exact one
// throws, the integer path gives nothing; and Zakup matches the exact one throughout.
void Porownaj(const DaneZakupu& d, int& calkowitych) {
    const auto dokladny = Dokladny(d);
    const auto calkowity = ZakupCalkowity(d);
    if (calkowity) {
        ++calkowitych;
        ASSERT_TRUE(dokladny.has_value()) << Opis(d);
        EXPECT_EQ(*calkowity, *dokladny) << Opis(d);
    }
    if (dokladny) {
        EXPECT_EQ(Zakup(d), *dokladny) << Opis(d);
    } else {
        EXPECT_THROW(Zakup(d), BladObliczen) << Opis(d);
    }
}

TEST(ZakupZlecenia, ZnanePrzypadki) {
    // 200 PLN at 1% commission and price 10: 200 / (1.01 x 10) = 19.80198.. -> 19.802.
    const DaneZakupu pln{K("1"), K("200"), K("1"), K("10"), K("1")};
    const WynikZakupu w = Zakup(pln);
    EXPECT_EQ(w.jednostki, K("19.802"));
    EXPECT_EQ(w.szt, K("19.802"));
    EXPECT_EQ(w.kwota, K("200"));
    // A fund in EUR bought for an order in PLN: Szt and Kwota in the fund's currency.
    const DaneZakupu eur{K("1"), K("100"), K("0"), K("25"), K("4")};
    EXPECT_EQ(Zakup(eur), (WynikZakupu{K("4"), K("1"), K("25")}));
    // Halves to even at the last place: 0.0001 x 0.5 = 0.00005 -> 0.0000; 0.0003 / 2 -> 0.0002.
    EXPECT_EQ(Zakup(DaneZakupu{K("0.5"), K("0.0001"), K("0"), K("1"), K("1")}).kwota, K("0"));
    EXPECT_EQ(Zakup(DaneZakupu{K("1"), K("0.0003"), K("0"), K("1"), K("2")}).kwota, K("0.0002"));
    EXPECT_EQ(Zakup(DaneZakupu{K("-1"), K("0.0003"), K("0"), K("1"), K("2")}).kwota, K("-0.0002"));
}

TEST(ZakupZlecenia, BledyJakWDokladnym) {
    const struct {
        const char* nazwa;
        DaneZakupu dane;
    } przypadki[] = {
        {"price 0", {K("1"), K("200"), K("1"), K("0"), K("1")}},
        {"rate 0", {K("1"), K("200"), K("1"), K("10"), K("0")}},
        {"commission -100%", {K("1"), K("200"), K("-100"), K("10"), K("1")}},
        {"invalid price", {K("1"), K("200"), K("1"), Kwota::bledna(), K("1")}},
        {"invalid rate", {Kwota::bledna(), K("200"), K("1"), K("10"), K("1")}},
        {"units out of range", {K("900000000"), K("900000000"), K("0"), K("0.0001"), K("1")}},
    };
    for (const auto& p : przypadki) {
        EXPECT_FALSE(ZakupCalkowity(p.dane).has_value()) << p.nazwa;
        EXPECT_THROW(ZakupDokladny(p.dane), BladObliczen) << p.nazwa;
        EXPECT_THROW(Zakup(p.dane), BladObliczen) << p.nazwa;
    }
}

// Random inputs from several scales, the bounds of the integer path and the amount's
// limits among them; the generator is seeded, so a failure repeats.
TEST(ZakupZlecenia, CalkowityRownyDokladnemuNaLosowych) {
    std::mt19937_64 los(20240518);
    constexpr std::int64_t kGranica = std::int64_t{1} << 40;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const std::int64_t krance[] = {0, 1, -1, 2, 5, 10000, -10000, 1000000, -1000000, -999999, kGranica, -kGranica,
                                   kGranica + 1, -kGranica - 1, kGranica - 1, kMax, kMin, kMax - 1, kMin + 1};
    auto liczba = [&]() -> std::int64_t {
        switch (los() % 6) {
            case 0: return krance[los() % std::size(krance)];
            case 1: return static_cast<std::int64_t>(los() % 100000);         // small, as most quotations
            case 2: return static_cast<std::int64_t>(los() % 20000000) - 10000000;
            case 3: return static_cast<std::int64_t>(los() % (2 * kGranica + 1)) - kGranica;  // the whole fast range
            case 4: return static_cast<std::int64_t>(los() >> (los() % 64));  // every magnitude
            default: return -static_cast<std::int64_t>(los() >> (1 + los() % 63));
        }
    };
    int calkowitych = 0;
    constexpr int kPrzypadki = 200000;
    for (int i = 0; i < kPrzypadki; ++i) {
        DaneZakupu d{Kwota::zSurowej(liczba()), Kwota::zSurowej(liczba()), Kwota::zSurowej(liczba()),
                     Kwota::zSurowej(liczba()), Kwota::zSurowej(liczba())};
        // Commissions as the orders hold them (a few percent) most of the time.
        if (los() % 2 == 0) d.prowizja = Kwota::zSurowej(static_cast<std::int64_t>(los() % 100000));
        if (los() % 50 == 0) d.cena = Kwota::bledna();
        Porownaj(d, calkowitych);
        if (HasFatalFailure() || HasFailure()) break;
    }
    // Most cases must have gone through the integer path, or the test proves little.
    EXPECT_GT(calkowitych, kPrzypadki / 20);
}

}  // namespace
}  // namespace tamrisk
