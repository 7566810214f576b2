// tamrisk-update as a real process against the sample data server.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

#include "server_fixture.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

struct Wynik {
    int kod = -1;
    std::string wyjscie;
};

Wynik Uruchom(const test::TempDir& d, const std::string& argumenty) {
    // The registry files follow TAMRISK_ROOT and XDG_CONFIG_HOME: keep them in the temp folder.
    const std::string polecenie = "TAMRISK_ROOT='" + d.path().string() + "' XDG_CONFIG_HOME='" +
                                  (d.path() / "cfg").string() + "' '" + TAMRISK_UPDATE_BINARY + "' " + argumenty +
                                  " 2>&1";
    Wynik w;
    FILE* p = ::popen(polecenie.c_str(), "r");
    if (p == nullptr) return w;
    char bufor[4096];
    std::size_t n;
    while ((n = std::fread(bufor, 1, sizeof bufor, p)) > 0) w.wyjscie.append(bufor, n);
    const int status = ::pclose(p);
    w.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return w;
}

TEST(TamriskUpdate, ListWatchAndPassWithExitStatus) {
    test::SerwerTestowy serwer;
    test::TempDir d;
    const std::string root = (d.path() / "dane").string();
    const std::string grupa = test::SerwerTestowy::Dane().grupy.front().nazwa;
    const std::string wspolne = "--root '" + root + "' --server " + serwer.host();

    auto w = Uruchom(d, wspolne + " --list --watch " + grupa);
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("* " + grupa + "\t"), std::string::npos) << w.wyjscie;

    // The first pass builds the group's store from the full archive.
    w = Uruchom(d, wspolne);
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": OK (Pobrałem Wszystkie)"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": Pobieram..."), std::string::npos) << w.wyjscie;

    // A broken archive transfer fails the group, and the exit status says so.
    serwer.Awaria("get_zip_dane", "urwane");
    w = Uruchom(d, wspolne);
    EXPECT_EQ(w.kod, 1) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": BŁĄD (Nie pobrałem danych Full)"), std::string::npos) << w.wyjscie;
    bool log = false;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / "Log"))
        log = log || e.path().filename().string().rfind("Thread_", 0) == 0;
    EXPECT_TRUE(log);

    w = Uruchom(d, wspolne + " --watch NieMaTakiej");
    EXPECT_EQ(w.kod, 1) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("nie ma grupy NieMaTakiej"), std::string::npos);

    EXPECT_EQ(Uruchom(d, "--bogus").kod, 2);
    EXPECT_EQ(Uruchom(d, "--root '" + (d.path() / "pusty").string() + "' --server " + serwer.host()).kod, 2);
}

}  // namespace
}  // namespace tamrisk
