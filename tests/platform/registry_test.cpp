// The file-backed registry: values, keys, roots, the environment's folders,
// and several processes writing one file at once.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/build_settings.h"
#include "platform/registry.h"
#include "tests/support/temp_dir.h"

// The process environment, passed to posix_spawn so the writer processes inherit this process's
// variables.
extern char** environ;

namespace tamrisk {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ZmiennaTestowa {
public:
    // Saves the prior value before changing the variable so the destructor can restore it; an
    // empty optional unsets the variable.
    ZmiennaTestowa(const char* nazwa, const std::optional<std::string>& wartosc) : nazwa_(nazwa) {
        if (const char* stara = std::getenv(nazwa)) stara_ = stara;
        if (wartosc) {
            ::setenv(nazwa, wartosc->c_str(), 1);
        } else {
            ::unsetenv(nazwa);
        }
    }
    // Restores the saved value, or unsets the variable when it was absent before the constructor
    // ran.
    ~ZmiennaTestowa() {
        if (stara_) {
            ::setenv(nazwa_, stara_->c_str(), 1);
        } else {
            ::unsetenv(nazwa_);
        }
    }
    // Copying is deleted so that two objects never restore the same variable.
    ZmiennaTestowa(const ZmiennaTestowa&) = delete;
    ZmiennaTestowa& operator=(const ZmiennaTestowa&) = delete;

private:
    // Points at the caller's string, which must outlive this object; the tests pass literals.
    const char* nazwa_;
    std::optional<std::string> stara_;
};

class RejestrPlikowy : public ::testing::Test {
protected:
    test::TempDir dir_;
    // Declared after dir_, so the temporary directory exists before the registry is built from
    // paths inside it.
    RejestrSystemu rejestr_{dir_ / "machine" / "Tamrisk.conf", dir_ / "user" / "Tamrisk.conf"};
};

TEST_F(RejestrPlikowy, MissingValueKeyOrFileReadsAsEmptyText) {
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "Katalog"), "");
    // Writing one value creates the file, so the next reads check a missing value in an existing
    // file and then a missing key.
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Auto", "1"));
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "Katalog"), "");
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, "SOFTWARE\\Inny\\", "Auto"), "");
}

TEST_F(RejestrPlikowy, WriteCreatesTheKeyAndValuesComeBackAsWritten) {
    // Values with separators, quotes, '=', '#', spaces around them, an empty text, non-ASCII
    // letters and a newline must all come back unchanged.
    const std::vector<std::string> wartosci = {
        "1", "", "C:\\Program Files\\Harvenco\\Tamrisk\\", "Zażółć gęślą jaźń", "a,b, c", "@Variant(x)",
        "x=y;z # not a comment", "  spaces around  ", "\"quoted\"", "line\none"};
    for (std::size_t i = 0; i < wartosci.size(); ++i) {
        const std::string nazwa = "V" + std::to_string(i);
        ASSERT_TRUE(rejestr_.pisz(Korzen::Uzytkownik, kKluczProduktu, nazwa, wartosci[i]));
    }
    // A fresh object reads the file itself.
    RejestrSystemu drugi(rejestr_.plik(Korzen::Maszyna), rejestr_.plik(Korzen::Uzytkownik));
    for (std::size_t i = 0; i < wartosci.size(); ++i) {
        EXPECT_EQ(drugi.czytaj(Korzen::Uzytkownik, kKluczProduktu, "V" + std::to_string(i)), wartosci[i])
            << "value " << i;
    }
    // Only the user root was written to, so only its file must exist.
    EXPECT_TRUE(std::filesystem::exists(rejestr_.plik(Korzen::Uzytkownik)));
    EXPECT_FALSE(std::filesystem::exists(rejestr_.plik(Korzen::Maszyna)));
}

TEST_F(RejestrPlikowy, RootsAndKeysAreSeparate) {
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Encrypt", "1"));
    ASSERT_TRUE(rejestr_.pisz(Korzen::Uzytkownik, kKluczProduktu, "Encrypt", "0"));
    ASSERT_TRUE(rejestr_.pisz(Korzen::Uzytkownik, "SOFTWARE\\Inny", "Encrypt", "x"));
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "Encrypt"), "1");
    EXPECT_EQ(rejestr_.czytaj(Korzen::Uzytkownik, kKluczProduktu, "Encrypt"), "0");
    EXPECT_EQ(rejestr_.czytaj(Korzen::Uzytkownik, "SOFTWARE\\Inny\\", "Encrypt"), "x");
    // The same key spelled with '/' and without the trailing separator.
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, "SOFTWARE/Harvenco/Tamrisk", "Encrypt"), "1");
}

TEST_F(RejestrPlikowy, RemovedValueReadsAsEmpty) {
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "PA", "proxy"));
    EXPECT_TRUE(rejestr_.usun(Korzen::Maszyna, kKluczProduktu, "PA"));
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "PA"), "");
    // Removing a value that is already gone still reports success.
    EXPECT_TRUE(rejestr_.usun(Korzen::Maszyna, kKluczProduktu, "PA"));
}

TEST_F(RejestrPlikowy, UnwritableFileReportsFailure) {
    // A folder where the file should be.
    std::filesystem::create_directories(rejestr_.plik(Korzen::Maszyna));
    EXPECT_FALSE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Auto", "1"));
    EXPECT_EQ(rejestr_.czytaj(Korzen::Maszyna, kKluczProduktu, "Auto"), "");
}

TEST_F(RejestrPlikowy, ReadSeesWhatAnotherWriterStoredLater) {
    // A second object on the same files: its reads must go to the file each time, so it sees the
    // value that the first object changes after the first read.
    RejestrSystemu czytelnik(rejestr_.plik(Korzen::Maszyna), rejestr_.plik(Korzen::Uzytkownik));
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Aktualizacja", "1"));
    EXPECT_EQ(czytelnik.czytaj(Korzen::Maszyna, kKluczProduktu, "Aktualizacja"), "1");
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "Aktualizacja", "0"));
    EXPECT_EQ(czytelnik.czytaj(Korzen::Maszyna, kKluczProduktu, "Aktualizacja"), "0");
}

// Several processes write different values under the same key of one file at
// the same time; none of them is lost.
TEST_F(RejestrPlikowy, ConcurrentProcessesLoseNoValue) {
    const std::string plik = (dir_ / "shared" / "Tamrisk.conf").string();
    constexpr int kProcesy = 4;
    constexpr int kWartosci = 10;
    std::vector<pid_t> pidy;
    for (int p = 0; p < kProcesy; ++p) {
        const std::string prefix = "P" + std::to_string(p) + "_";
        const std::string ile = std::to_string(kWartosci);
        // Each writer gets the shared file, the key, its own name prefix and a count, so the 4 ×
        // 10 = 40 names never clash.
        std::vector<std::string> args = {REGISTRY_WRITER, plik, std::string(kKluczProduktu), prefix, ile};
        std::vector<char*> argv;
        // argv points into args, which stays alive until posix_spawn returns because both live in
        // this iteration.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, REGISTRY_WRITER, nullptr, nullptr, argv.data(), environ), 0);
        pidy.push_back(pid);
    }
    for (pid_t pid : pidy) {
        int status = 0;
        // Every child is waited for before reading, so all writes have finished.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << pid;
    }
    // Both roots point at the shared file; reads go through the machine root, as the writers' did.
    RejestrSystemu rejestr(plik, plik);
    int brak = 0;
    for (int p = 0; p < kProcesy; ++p) {
        for (int i = 0; i < kWartosci; ++i) {
            const std::string nazwa = "P" + std::to_string(p) + "_" + std::to_string(i);
            // Each name must read back exactly as its writer stored it; every miss is counted and
            // reported by name.
            if (rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, nazwa) != "value of " + nazwa) {
                ++brak;
                ADD_FAILURE() << "lost " << nazwa;
            }
        }
    }
    EXPECT_EQ(brak, 0);
}

TEST(RejestrSrodowiska, FilesFollowTamriskRootAndXdgConfigHome) {
    test::TempDir dir;
    // Both variables are set for this test only and are restored by the destructors in reverse
    // order.
    ZmiennaTestowa root("TAMRISK_ROOT", (dir / "root").string());
    ZmiennaTestowa xdg("XDG_CONFIG_HOME", (dir / "config").string());
    RejestrSystemu rejestr;
    // The machine file lies under etc/xdg of TAMRISK_ROOT, and the user file lies directly under
    // XDG_CONFIG_HOME.
    EXPECT_EQ(rejestr.plik(Korzen::Maszyna), dir / "root" / "etc/xdg/Harvenco/Tamrisk.conf");
    EXPECT_EQ(rejestr.plik(Korzen::Uzytkownik), dir / "config" / "Harvenco/Tamrisk.conf");
    ASSERT_TRUE(rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "Katalog", "/opt/x/"));
    ASSERT_TRUE(rejestr.pisz(Korzen::Uzytkownik, kKluczProduktu, "Encrypt", "1"));
    EXPECT_TRUE(std::filesystem::exists(dir / "root" / "etc/xdg/Harvenco/Tamrisk.conf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "config" / "Harvenco/Tamrisk.conf"));
}

TEST(RejestrSrodowiska, UserFileFallsBackToHomeConfig) {
    test::TempDir dir;
    ZmiennaTestowa home("HOME", dir.path().string());
    // XDG_CONFIG_HOME is unset, so the user file must fall back to .config under HOME.
    ZmiennaTestowa xdg("XDG_CONFIG_HOME", std::nullopt);
    RejestrSystemu rejestr;
    EXPECT_EQ(rejestr.plik(Korzen::Uzytkownik), dir / ".config" / "Harvenco/Tamrisk.conf");
}

TEST_F(RejestrPlikowy, BuildSettingsHaveDefaultsAndComeFromTheMachineRoot) {
    // With no file written, each build setting returns its default.
    EXPECT_EQ(SerwerDanych(rejestr_), "127.0.0.1:8080");
    EXPECT_EQ(SerwerDns(rejestr_), std::string(kDomyslnySerwerDns));
    EXPECT_EQ(StronaWww(rejestr_), std::string(kDomyslnaStronaWww));
    EXPECT_EQ(HasloBazy(rejestr_), "Qm7!kR2p#Lx9@Tz4&Wv8^Hn3*Jc6%Bd");

    // A user value does not count; an empty machine value means the default.
    ASSERT_TRUE(rejestr_.pisz(Korzen::Uzytkownik, kKluczProduktu, "DataServer", "10.0.0.1"));
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "DnsServer", ""));
    // DataServer keeps its default because only the user root holds a value.
    EXPECT_EQ(SerwerDanych(rejestr_), "127.0.0.1:8080");
    // The empty machine DnsServer value reads as the default.
    EXPECT_EQ(SerwerDns(rejestr_), std::string(kDomyslnySerwerDns));

    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "DataServer", "127.0.0.1:18080"));
    ASSERT_TRUE(rejestr_.pisz(Korzen::Maszyna, kKluczProduktu, "DbPassPhrase", "inne"));
    // Non-empty machine values replace the defaults.
    EXPECT_EQ(SerwerDanych(rejestr_), "127.0.0.1:18080");
    EXPECT_EQ(HasloBazy(rejestr_), "inne");
    // A name without a default reads as stored.
    EXPECT_EQ(UstawienieKompilacji(rejestr_, "Nieznane"), "");
}

}  // namespace
}  // namespace tamrisk
