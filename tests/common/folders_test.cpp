/*
 * Checks that the folder helpers build the data, user, program and settings-file paths from an
 * injected variable reader instead of the real environment. Srodowisko turns a fixed map into an
 * OdczytZmiennej, so no case touches the process environment. The table test runs all six helpers
 * on each case and compares their text. The second test checks that appending to a folder yields a
 * single separator. The last test checks the result when HOME is absent.
 */
#include "common/folders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tamrisk {
namespace {

// The map is moved into the lambda, so the reader stays usable after the caller's argument is
// gone. An absent key gives nullopt. A key with an empty value gives an empty string, so
// XDG_CONFIG_HOME in the third case reaches the helpers as set-but-empty rather than as missing.
OdczytZmiennej Srodowisko(std::map<std::string, std::string> zmienne) {
    return [zmienne = std::move(zmienne)](std::string_view nazwa) -> std::optional<std::string> {
        const auto it = zmienne.find(std::string(nazwa));
        if (it == zmienne.end()) return std::nullopt;
        return it->second;
    };
}

// One table row holds the environment and the six expected path texts; opis is printed on failure
// to tell the rows apart.
struct Oczekiwane {
    const char* opis;
    std::map<std::string, std::string> zmienne;
    const char* dane;
    const char* uzytkownik;
    const char* programFiles;
    const char* program;
    const char* rejestrMaszyny;
    const char* rejestrUzytkownika;
};

TEST(Katalogi, FollowRootAndXdgVariables) {
    const Oczekiwane przypadki[] = {
        {"defaults", {{"HOME", "/home/ala"}},
         "/var/lib/Tamrisk/", "/home/ala/.local/share/Tamrisk/", "/opt", "/opt/Harvenco/Tamrisk/",
         "/etc/xdg/Harvenco/Tamrisk.conf", "/home/ala/.config/Harvenco/Tamrisk.conf"},
        {"root and XDG set", {{"HOME", "/home/ala/"}, {"TAMRISK_ROOT", "/tmp/r"}, {"XDG_DATA_HOME", "/x/data"},
                              {"XDG_CONFIG_HOME", "/x/conf/"}},
         "/tmp/r/var/lib/Tamrisk/", "/x/data/Tamrisk/", "/tmp/r/opt", "/tmp/r/opt/Harvenco/Tamrisk/",
         "/tmp/r/etc/xdg/Harvenco/Tamrisk.conf", "/x/conf/Harvenco/Tamrisk.conf"},
        {"root with trailing slash, relative XDG ignored",
         {{"HOME", "/h"}, {"TAMRISK_ROOT", "/tmp/r//"}, {"XDG_DATA_HOME", "rel/data"}, {"XDG_CONFIG_HOME", ""}},
         "/tmp/r/var/lib/Tamrisk/", "/h/.local/share/Tamrisk/", "/tmp/r/opt", "/tmp/r/opt/Harvenco/Tamrisk/",
         "/tmp/r/etc/xdg/Harvenco/Tamrisk.conf", "/h/.config/Harvenco/Tamrisk.conf"},
        {"root is /", {{"HOME", "/h"}, {"TAMRISK_ROOT", "/"}},
         "/var/lib/Tamrisk/", "/h/.local/share/Tamrisk/", "/opt", "/opt/Harvenco/Tamrisk/",
         "/etc/xdg/Harvenco/Tamrisk.conf", "/h/.config/Harvenco/Tamrisk.conf"},
    };
    // Every helper gets the same reader, so a row fails if any one of them treats the root or XDG
    // variables differently. For example, root "/tmp/r//" must still give "/tmp/r/var/lib/...",
    // with no doubled slash, and "/" as root must give the same paths as no root at all.
    for (const auto& p : przypadki) {
        const OdczytZmiennej env = Srodowisko(p.zmienne);
        EXPECT_EQ(KatalogDanych(env).string(), p.dane) << p.opis;
        EXPECT_EQ(KatalogUzytkownika(env).string(), p.uzytkownik) << p.opis;
        EXPECT_EQ(KatalogProgramFiles(env).string(), p.programFiles) << p.opis;
        EXPECT_EQ(KatalogProgramuDomyslny(env).string(), p.program) << p.opis;
        EXPECT_EQ(PlikRejestruMaszyny(env).string(), p.rejestrMaszyny) << p.opis;
        EXPECT_EQ(PlikRejestruUzytkownika(env).string(), p.rejestrUzytkownika) << p.opis;
    }
}

TEST(Katalogi, FileNamesAppendToTheFolderText) {
    const OdczytZmiennej env = Srodowisko({{"HOME", "/h"}, {"TAMRISK_ROOT", "/r"}});
    // The folder text ends in a slash, so path division and plain string concatenation both give
    // exactly one separator before the appended name.
    EXPECT_EQ((KatalogDanych(env) / "Settings/settings.db").string(), "/r/var/lib/Tamrisk/Settings/settings.db");
    EXPECT_EQ(KatalogDanych(env).string() + "Log", "/r/var/lib/Tamrisk/Log");
}

TEST(Katalogi, NoHomeFallsBackToThePasswordDatabase) {
    // Only the suffix is checked, because the home part comes from the account running the test
    // rather than from the empty reader.
    const std::string uzytkownik = KatalogUzytkownika(Srodowisko({})).string();
    EXPECT_TRUE(uzytkownik.ends_with("/.local/share/Tamrisk/")) << uzytkownik;
}

}  // namespace
}  // namespace tamrisk
