// tamrisk-update as a real process against the sample data server.

#include <gtest/gtest.h>

#include <cstdio>

#include "common/day.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uruchom_tamrisk_update.h"

namespace tamrisk {
namespace {

TEST(TamriskUpdate, ListWatchAndPassWithExitStatus) {
    test::SerwerTestowy serwer;
    test::TempDir d;
    const std::string root = (d.path() / "dane").string();
    const std::string grupa = test::SerwerTestowy::Dane().grupy.front().nazwa;
    const std::string wspolne = "--root '" + root + "' --server " + serwer.host();

    auto w = test::UruchomTamriskUpdate(d, wspolne + " --list --watch " + grupa);
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("* " + grupa + "\t"), std::string::npos) << w.wyjscie;

    // The first pass builds the group's store from the full archive.
    w = test::UruchomTamriskUpdate(d, wspolne);
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": OK (Pobrałem Wszystkie)"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": Pobieram..."), std::string::npos) << w.wyjscie;
    // The list then shows the newest day the store holds: the server's today, in 2026.
    w = test::UruchomTamriskUpdate(d, wspolne + " --watch " + grupa);
    const std::string dzien = DzienNaTekst(test::SerwerTestowy::Dane().dzisiaj);
    EXPECT_EQ(dzien.substr(0, 4), "2026");
    EXPECT_NE(w.wyjscie.find("* " + grupa + "\t"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("\t" + dzien + "\n"), std::string::npos) << w.wyjscie;

    // A broken archive transfer fails the group, and the exit status says so.
    serwer.Awaria("get_zip_dane", "urwane");
    w = test::UruchomTamriskUpdate(d, wspolne);
    EXPECT_EQ(w.kod, 1) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(grupa + ": BŁĄD (Nie pobrałem danych Full)"), std::string::npos) << w.wyjscie;
    bool log = false;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / "Log"))
        log = log || e.path().filename().string().rfind("Thread_", 0) == 0;
    EXPECT_TRUE(log);

    w = test::UruchomTamriskUpdate(d, wspolne + " --watch NieMaTakiej");
    EXPECT_EQ(w.kod, 1) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("nie ma grupy NieMaTakiej"), std::string::npos);

    EXPECT_EQ(test::UruchomTamriskUpdate(d, "--bogus").kod, 2);
    EXPECT_EQ(test::UruchomTamriskUpdate(d, "--root '" + (d.path() / "pusty").string() + "' --server " + serwer.host()).kod, 2);
}

}  // namespace
}  // namespace tamrisk
