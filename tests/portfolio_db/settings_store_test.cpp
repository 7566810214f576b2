// The tray program's settings store over the real registry files, in a temporary root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/folders.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

// Points the machine and user registry files into a temporary folder for one test.
class ZmienneSrodowiska {
public:
    // The previous value, or its absence, is saved before overwriting, so the destructor can put
    // it back.
    void Ustaw(const char* nazwa, const std::string& wartosc) {
        const char* stara = std::getenv(nazwa);
        zapisane_.push_back({nazwa, stara ? std::optional<std::string>(stara) : std::nullopt});
        ::setenv(nazwa, wartosc.c_str(), 1);
    }
    // Restoring in reverse order means a variable set twice ends with its value from before the
    // first Ustaw.
    ~ZmienneSrodowiska() {
        for (auto it = zapisane_.rbegin(); it != zapisane_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first, it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first);
            }
        }
    }

private:
    // Only the name pointer is stored, not a copy, so names must outlive this object, as the
    // literals passed in SetUp do.
    std::vector<std::pair<const char*, std::optional<std::string>>> zapisane_;
};

// Members are destroyed in reverse order: the registry first, then the environment is restored,
// then the temporary folder is removed.
class MagazynUstawien : public ::testing::Test {
protected:
    void SetUp() override {
        // Both variables are set before RejestrSystemu is made, so the registry files checked in
        // PlikiRejestruWKatalogachTestu land inside dir_.
        srodowisko_.Ustaw("TAMRISK_ROOT", (dir_ / "root").string());
        srodowisko_.Ustaw("XDG_CONFIG_HOME", (dir_ / "config").string());
        rejestr_ = std::make_unique<RejestrSystemu>();
    }

    // These helpers write straight into one root, bypassing the store under test. An ASSERT
    // failing inside them returns only from the helper.
    void Maszyna(const std::string& nazwa, const std::string& wartosc) {
        ASSERT_TRUE(rejestr_->pisz(Korzen::Maszyna, kKluczProduktu, nazwa, wartosc));
    }
    void Uzytkownik(const std::string& nazwa, const std::string& wartosc) {
        ASSERT_TRUE(rejestr_->pisz(Korzen::Uzytkownik, kKluczProduktu, nazwa, wartosc));
    }

    // A store as the tray program makes it at start, logging into `log_`.
    UstawieniaAktualizatora Start() {
        // Each log entry is recorded as "category: text", e.g. "1: Błąd zapisu do rejestru : …",
        // which lets tests check the category.
        UstawieniaAktualizatora u(*rejestr_, KatalogProgramuDomyslny().string(),
                                  [this](std::string_view tekst, int kategoria) {
                                      log_.push_back(std::to_string(kategoria) + ": " + std::string(tekst));
                                  });
        return u;
    }

    test::TempDir dir_;
    ZmienneSrodowiska srodowisko_;
    std::unique_ptr<RejestrSystemu> rejestr_;
    std::vector<std::string> log_;
};

TEST_F(MagazynUstawien, PlikiRejestruWKatalogachTestu) {
    // The machine file is placed under TAMRISK_ROOT/etc/xdg and the user file under
    // XDG_CONFIG_HOME.
    EXPECT_EQ(rejestr_->plik(Korzen::Maszyna), dir_ / "root/etc/xdg/Harvenco/Tamrisk.conf");
    EXPECT_EQ(rejestr_->plik(Korzen::Uzytkownik), dir_ / "config/Harvenco/Tamrisk.conf");
}

// Machine Profile "1" selects user mode. Profile and Katalog are then read only from the machine
// root, while general settings such as Auto are read and written in the user root.
TEST_F(MagazynUstawien, TrybUzytkownikaPiszeAutoUUzytkownika) {
    Maszyna("Profile", "1");
    Maszyna("Katalog", "/opt/Harvenco/Tamrisk/");
    Maszyna("Auto", "1");
    // The user's own copies of the two machine-wide values never count.
    Uzytkownik("Profile", "0");
    Uzytkownik("Katalog", "/home/jan/");

    {
        auto u = Start();
        ASSERT_TRUE(u.TrybUzytkownika());
        EXPECT_EQ(u.Katalog(), "/opt/Harvenco/Tamrisk/");
        EXPECT_TRUE(u.AktualizacjaAutomatyczna());  // no user value yet
        u.RejestrPisz("Auto", "0");                  // "Aktualizacja automatyczna" cleared
        EXPECT_FALSE(u.AktualizacjaAutomatyczna());
    }
    // The cleared Auto went to the user root, and the machine's "1" stayed unchanged.
    EXPECT_EQ(rejestr_->czytaj(Korzen::Uzytkownik, kKluczProduktu, "Auto"), "0");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Maszyna, kKluczProduktu, "Auto"), "1");

    // The next start reads it back from the user's root, the folder and mode still from the machine.
    auto nastepny = Start();
    EXPECT_TRUE(nastepny.TrybUzytkownika());
    EXPECT_EQ(nastepny.Rejestr("Auto"), "0");
    EXPECT_FALSE(nastepny.AktualizacjaAutomatyczna());
    EXPECT_EQ(nastepny.KatalogProgramu(), "/opt/Harvenco/Tamrisk/");
}

// Without a machine Profile the store is in machine mode, and general writes go to the machine
// root.
TEST_F(MagazynUstawien, TrybMaszynyPiszeOgolneWMaszynie) {
    Uzytkownik("Profile", "1");  // only the machine's value decides
    auto u = Start();
    EXPECT_FALSE(u.TrybUzytkownika());
    u.RejestrPisz("Auto", "0");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Maszyna, kKluczProduktu, "Auto"), "0");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Uzytkownik, kKluczProduktu, "Auto"), "");
    // Per-user values stay with the user in either mode.
    u.RejestrPrivPisz("Proxy", "1");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Uzytkownik, kKluczProduktu, "Proxy"), "1");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Maszyna, kKluczProduktu, "Proxy"), "");
    EXPECT_TRUE(u.UzywajProxy());
}

// The mode is read only when the store is created. Changing the machine Profile afterwards still
// leaves writes going to the user root.
TEST_F(MagazynUstawien, TrybUstalonyRazNaStart) {
    Maszyna("Profile", "1");
    auto u = Start();
    Maszyna("Profile", "0");
    EXPECT_TRUE(u.TrybUzytkownika());
    u.RejestrPisz("Debug", "1");
    EXPECT_EQ(rejestr_->czytaj(Korzen::Uzytkownik, kKluczProduktu, "Debug"), "1");
}

// Each case clears the name from both roots, writes it into one chosen root if a value is given,
// and reads it through a new store. This way no earlier case or mode leaks into the next.
TEST_F(MagazynUstawien, WartosciDomyslne) {
    using Odczyt = std::function<std::string(UstawieniaAktualizatora&)>;
    struct Przypadek {
        const char* opis;
        Korzen korzen;
        const char* nazwa;
        std::optional<std::string> wartosc;  // none: missing
        Odczyt odczyt;
        std::string oczekiwany;
    };
    // Turning every boolean into "tak" or "nie" lets all the readers return text, so every case
    // compares the same way.
    const auto tak = [](bool b) { return std::string(b ? "tak" : "nie"); };
    const Odczyt autoW = [&](auto& u) { return tak(u.AktualizacjaAutomatyczna()); };
    const Odczyt test = [&](auto& u) { return tak(u.SprawdzajPolaczenie()); };
    const Odczyt proxy = [&](auto& u) { return tak(u.UzywajProxy()); };
    const Odczyt port = [](auto& u) { return std::to_string(u.PortProxy()); };
    const Odczyt katalog = [](auto& u) { return u.KatalogProgramu(); };
    const Odczyt kopia = [](auto& u) { return std::to_string(u.OstatniaKopiaPortfeli()); };
    const Odczyt debug = [&](auto& u) { return tak(u.Debug()); };
    const Odczyt szyfruj = [&](auto& u) { return tak(u.Szyfruj()); };
    const Odczyt postep = [&](auto& u) { return tak(u.PokazPostep()); };
    const Odczyt testowe = [&](auto& u) { return tak(u.WersjeTestowe()); };
    const Odczyt adres = [](auto& u) { return u.AdresProxy(); };
    const std::string domyslny = KatalogProgramuDomyslny().string();

    // The rows show the parsing rules. Auto is true unless it is exactly "0". CONN_TEST and Proxy
    // count only from the user root. PP must be a whole in-range number, or 8080 is used. Katalog
    // needs at least 10 characters, counted as characters, not bytes: "/opt/łóż/" is 9 characters
    // in 11 bytes and falls back to the default.
    const std::vector<Przypadek> przypadki = {
        {"Auto brak", Korzen::Maszyna, "Auto", std::nullopt, autoW, "tak"},
        {"Auto 0", Korzen::Maszyna, "Auto", "0", autoW, "nie"},
        {"Auto 1", Korzen::Maszyna, "Auto", "1", autoW, "tak"},
        {"Auto inne", Korzen::Maszyna, "Auto", "nie", autoW, "tak"},
        {"CONN_TEST brak", Korzen::Uzytkownik, "CONN_TEST", std::nullopt, test, "tak"},
        {"CONN_TEST 0", Korzen::Uzytkownik, "CONN_TEST", "0", test, "nie"},
        {"CONN_TEST maszyny nie liczy się", Korzen::Maszyna, "CONN_TEST", "0", test, "tak"},
        {"Proxy brak", Korzen::Uzytkownik, "Proxy", std::nullopt, proxy, "nie"},
        {"Proxy 1", Korzen::Uzytkownik, "Proxy", "1", proxy, "tak"},
        {"Proxy maszyny nie liczy się", Korzen::Maszyna, "Proxy", "1", proxy, "nie"},
        {"PA", Korzen::Uzytkownik, "PA", "proxy.example", adres, "proxy.example"},
        {"PP brak", Korzen::Uzytkownik, "PP", std::nullopt, port, "8080"},
        {"PP abc", Korzen::Uzytkownik, "PP", "abc", port, "8080"},
        {"PP 3128", Korzen::Uzytkownik, "PP", "3128", port, "3128"},
        {"PP z ogonem", Korzen::Uzytkownik, "PP", "3128x", port, "8080"},
        {"PP za duży", Korzen::Uzytkownik, "PP", "99999999999", port, "8080"},
        {"Katalog brak", Korzen::Maszyna, "Katalog", std::nullopt, katalog, domyslny},
        {"Katalog 9 znaków", Korzen::Maszyna, "Katalog", "/opt/abc/", katalog, domyslny},
        {"Katalog 10 znaków", Korzen::Maszyna, "Katalog", "/opt/abcd/", katalog, "/opt/abcd/"},
        {"Katalog 9 znaków w 11 bajtach", Korzen::Maszyna, "Katalog", "/opt/łóż/", katalog, domyslny},
        {"PBackup brak", Korzen::Uzytkownik, "PBackup", std::nullopt, kopia, "0"},
        {"PBackup x", Korzen::Uzytkownik, "PBackup", "x", kopia, "0"},
        {"PBackup dzień", Korzen::Uzytkownik, "PBackup", "46000", kopia, "46000"},
        {"Debug brak", Korzen::Maszyna, "Debug", std::nullopt, debug, "nie"},
        {"Debug 1", Korzen::Maszyna, "Debug", "1", debug, "tak"},
        {"Encrypt brak", Korzen::Uzytkownik, "Encrypt", std::nullopt, szyfruj, "nie"},
        {"Encrypt 1", Korzen::Uzytkownik, "Encrypt", "1", szyfruj, "tak"},
        {"SHOW_POSTEP 1", Korzen::Maszyna, "SHOW_POSTEP", "1", postep, "tak"},
        {"WER_TESTOWE brak", Korzen::Maszyna, "WER_TESTOWE", std::nullopt, testowe, "nie"},
    };
    for (const auto& p : przypadki) {
        // Both roots are cleared first, since the same name can appear in several cases.
        ASSERT_TRUE(rejestr_->usun(Korzen::Maszyna, kKluczProduktu, p.nazwa));
        ASSERT_TRUE(rejestr_->usun(Korzen::Uzytkownik, kKluczProduktu, p.nazwa));
        if (p.wartosc) {
            ASSERT_TRUE(rejestr_->pisz(p.korzen, kKluczProduktu, p.nazwa, *p.wartosc)) << p.opis;
        }
        auto u = Start();
        EXPECT_EQ(p.odczyt(u), p.oczekiwany) << p.opis;
    }
}

// Reading a missing name is not an error: it gives empty text and writes nothing to the log.
TEST_F(MagazynUstawien, BrakujacaWartoscToPustyTekst) {
    auto u = Start();
    EXPECT_EQ(u.Rejestr("NieMaTakiej"), "");
    EXPECT_EQ(u.RejestrPriv("NieMaTakiej"), "");
    EXPECT_TRUE(log_.empty());
}

// Replacing the user's registry file with a folder makes every user-root write fail. Profile "1"
// ensures both RejestrPisz and RejestrPrivPisz write there.
TEST_F(MagazynUstawien, NieudanyZapisJestLogowanyZFlagaDebug) {
    Maszyna("Profile", "1");
    auto u = Start();
    // The user's registry file cannot be written: a folder stands where the file should be.
    std::filesystem::remove(rejestr_->plik(Korzen::Uzytkownik));
    std::filesystem::create_directories(rejestr_->plik(Korzen::Uzytkownik));

    u.RejestrPisz("Auto", "0");
    u.RejestrPrivPisz("Proxy", "1");
    EXPECT_TRUE(log_.empty());  // debug flag off: silent

    // Once the debug flag is on, each failed write logs one category-1 line, and the two writers
    // use different message texts.
    u.UstawDebug(true);
    u.RejestrPisz("Auto", "0");
    u.RejestrPrivPisz("Proxy", "1");
    ASSERT_EQ(log_.size(), 2u);
    // rfind with position 0 matches only at the start, so this checks that the entry begins with
    // the prefix.
    EXPECT_EQ(log_[0].rfind("1: Błąd zapisu do rejestru : ", 0), 0u) << log_[0];
    EXPECT_EQ(log_[1].rfind("1: Błąd zapisu rejestru : ", 0), 0u) << log_[1];
    // Reading from the folder in place of the file also gives empty text.
    EXPECT_EQ(u.Rejestr("Auto"), "");
}

// A registry whose every call fails by raising, as a broken registry layer might.
class RejestrZAwaria final : public InterfejsRejestru {
public:
    // Every call throws the same message, so the log lines in the tests below can be compared
    // exactly.
    std::string czytaj(Korzen, std::string_view, std::string_view) const override {
        throw std::runtime_error("odmowa dostępu");
    }
    bool pisz(Korzen, std::string_view, std::string_view, std::string_view) override {
        throw std::runtime_error("odmowa dostępu");
    }
    bool usun(Korzen, std::string_view, std::string_view) override { throw std::runtime_error("odmowa dostępu"); }
};

// Failed reads at construction leave machine mode and the folder given to the constructor. Those
// reads are not logged, because debug is still off: log[0] and log[1] come from Rejestr and
// RejestrPriv after UstawDebug. The later reads by AktualizacjaAutomatyczna and PortProxy add more
// entries, hence at least 4 rather than exactly 4.
TEST(MagazynUstawienAwaria, ZadenBladNieWychodziNaZewnatrz) {
    RejestrZAwaria rejestr;
    std::vector<std::string> log;
    UstawieniaAktualizatora u(rejestr, "/opt/Harvenco/Tamrisk/",
                              [&](std::string_view tekst, int) { log.emplace_back(tekst); });
    EXPECT_FALSE(u.TrybUzytkownika());
    EXPECT_EQ(u.KatalogProgramu(), "/opt/Harvenco/Tamrisk/");
    u.UstawDebug(true);
    EXPECT_EQ(u.Rejestr("Auto"), "");
    EXPECT_EQ(u.RejestrPriv("Proxy"), "");
    EXPECT_NO_THROW(u.RejestrPisz("Auto", "0"));
    EXPECT_NO_THROW(u.RejestrPrivPisz("Proxy", "0"));
    // A failed read falls back to the defaults: true for automatic updates and 8080 for the port.
    EXPECT_TRUE(u.AktualizacjaAutomatyczna());
    EXPECT_EQ(u.PortProxy(), 8080);
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "Błąd odczytu rejestru : odmowa dostępu");
    EXPECT_EQ(log[1], "Błąd odczytu rejestru : odmowa dostępu");
    EXPECT_EQ(log[2], "Błąd zapisu do rejestru : odmowa dostępu");
    EXPECT_EQ(log[3], "Błąd zapisu rejestru : odmowa dostępu");
}

// An exception thrown by the logger itself is also kept inside the store.
TEST(MagazynUstawienAwaria, LogKtoryZawodziNieWychodziNaZewnatrz) {
    RejestrZAwaria rejestr;
    UstawieniaAktualizatora u(rejestr, "/x/", [](std::string_view, int) { throw std::runtime_error("dysk pełny"); });
    u.UstawDebug(true);
    EXPECT_NO_THROW(u.Rejestr("Auto"));
}

}  // namespace
}  // namespace tamrisk
