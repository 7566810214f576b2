// How the texts of portfele.db turn into numbers, per column family.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/kwota.h"
#include "store/portfolio_values.h"

namespace tamrisk {
namespace {

// One input text and the amount it should read as, scaled by 10000 (four decimal places kept), or
// nullopt where the text must be rejected.
struct PrzypadekKwoty {
    std::string tekst;
    std::optional<std::int64_t> oczekiwana;  // × 10000
};

TEST(WartosciPortfeli, KwotyOperacjiPrzyjmujaKropkeIPrzecinek) {
    // Rounding happens at the fifth decimal. "1.23456" is 12345.6 units and rounds up to 12346.
    // "1.23445" is exactly 12344.5 and goes to the even 12344. "1.23435" is 12343.5 and also goes
    // to 12344.
    const std::vector<PrzypadekKwoty> przypadki = {
        {"0,00", 0},
        {"1353.3835", 13533835},
        {"5000,00", 50000000},
        {"10000", 100000000},
        {"  19.8020", 198020},  // standing-order purchases arrive right-aligned in ten characters
        {"-2,5", -25000},
        {"1.23456", 12346},
        {"1.23445", 12344},  // a true half goes to the even neighbour
        {"1.23435", 12344},
        {".5", 5000},
        {"5.", 50000},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"1 000", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12,5 zł", std::nullopt},
        {".", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& p : przypadki) {
        EXPECT_EQ(KwotaZTekstu(p.tekst), p.oczekiwana) << "'" << p.tekst << "'";
        // The same value as the shared fixed-point reader wherever both read a number.
        if (p.oczekiwana) {
            // Compared only for texts that have an expected value, so the shared reader is never
            // asked about the rejected texts.
            EXPECT_EQ(Kwota::zTekstu(p.tekst)->surowa(), *p.oczekiwana) << "'" << p.tekst << "'";
        }
    }
}

// KwotaDoPrzecinka stops at the first comma and never fails. "33,5" reads as 33, so 330000. Empty
// or unreadable text gives 0, ",5" gives 0 because nothing precedes the comma, and "1e2" reads as
// 100.
TEST(WartosciPortfeli, KwotyZlecenStalychCzytaneDoPrzecinka) {
    const std::vector<std::pair<std::string, std::int64_t>> przypadki = {
        {"0,00", 0},
        {"0", 0},
        {"50", 500000},
        {"50.00", 500000},
        {"33,5", 330000},  // the fraction after ',' is lost
        {"200", 2000000},
        {"12.5x", 125000},
        {" 20", 200000},
        {"1e2", 1000000},
        {"", 0},
        {"abc", 0},
        {",5", 0},
    };
    for (const auto& [tekst, oczekiwana] : przypadki) {
        EXPECT_EQ(KwotaDoPrzecinka(tekst), oczekiwana) << "'" << tekst << "'";
    }
}

// Per these cases, only an optional sign followed by digits is accepted, with no surrounding
// spaces. A value too large to hold gives nullopt rather than wrapping.
TEST(WartosciPortfeli, LiczbyCalkowite) {
    EXPECT_EQ(LiczbaZTekstu("44196"), 44196);
    EXPECT_EQ(LiczbaZTekstu("-1"), -1);
    EXPECT_EQ(LiczbaZTekstu("+7"), 7);
    EXPECT_EQ(LiczbaZTekstu("30000001"), 30000001);
    for (const char* nie : {"", "+", "+-1", "1.0", "1,0", " 1", "1 ", "x1", "99999999999999999999"}) {
        EXPECT_EQ(LiczbaZTekstu(nie), std::nullopt) << "'" << nie << "'";
    }
}

TEST(WartosciPortfeli, WalutaIFlagi) {
    // Empty and "zł" both normalise to PLN; any other text, even "pkt", is kept as it is.
    EXPECT_EQ(WalutaPortfela(""), "PLN");
    EXPECT_EQ(WalutaPortfela("zł"), "PLN");
    EXPECT_EQ(WalutaPortfela("PLN"), "PLN");
    EXPECT_EQ(WalutaPortfela("EUR"), "EUR");
    EXPECT_EQ(WalutaPortfela("pkt"), "pkt");
    // "pkt" is not foreign even though WalutaPortfela keeps it as "pkt".
    EXPECT_FALSE(WalutaObca(""));
    EXPECT_FALSE(WalutaObca("zł"));
    EXPECT_FALSE(WalutaObca("PLN"));
    EXPECT_FALSE(WalutaObca("pkt"));
    EXPECT_TRUE(WalutaObca("USD"));

    // Among these cases only the exact text "1" counts as set.
    EXPECT_TRUE(FlagaZTekstu("1"));
    for (const char* nie : {"", "0", "01", "true", " 1"}) EXPECT_FALSE(FlagaZTekstu(nie)) << "'" << nie << "'";

    EXPECT_EQ(DzienDoBazy(37053), "37053");
}

}  // namespace
}  // namespace tamrisk
