// tamrisk-update's route choice, as a real process against the sample data server.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "common/day.h"
#include "tests/engine/server_fixture.h"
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

TEST(TamriskUpdateRoute, ServiceRouteFetchesDaysFullRouteTheArchive) {
    const int dzis = test::SerwerTestowy::Dane().dzisiaj;
    test::TempDir d;
    const std::string root = "--root '" + (d.path() / "dane").string() + "'";
    {
        dataserver::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        test::SerwerTestowy wczesniej(o);
        const std::string wspolne = root + " --server " + wczesniej.host();
        ASSERT_EQ(Uruchom(d, wspolne + " --list --watch Akcje").kod, 0);
        const auto w = Uruchom(d, wspolne + " --route service");
        ASSERT_EQ(w.kod, 0) << w.wyjscie;
        EXPECT_NE(w.wyjscie.find("Akcje: OK (Pobrałem Wszystkie)"), std::string::npos) << w.wyjscie;
    }
    test::SerwerTestowy serwer;
    const std::string wspolne = root + " --server " + serwer.host();

    // Five days later the service's route asks for the days, not the archive.
    auto w = Uruchom(d, wspolne + " --route service");
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Akcje: OK\n"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(";[" + DzienNaTekst(dzis) + "]"), std::string::npos) << w.wyjscie;
    EXPECT_EQ(w.wyjscie.find("Pobieram..."), std::string::npos) << w.wyjscie;

    // The setup program's route takes the full archive again.
    w = Uruchom(d, wspolne + " --route full");
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Akcje: OK (pobrałem Full)"), std::string::npos) << w.wyjscie;

    EXPECT_EQ(Uruchom(d, wspolne + " --route inna").kod, 2);
}

}  // namespace
}  // namespace tamrisk
