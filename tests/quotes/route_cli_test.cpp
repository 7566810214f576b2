// tamrisk-update's route choice, as a real process against the sample data server.

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

#include "common/day.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uruchom_tamrisk_update.h"

namespace tamrisk {
namespace {

TEST(TamriskUpdateRoute, ServiceRouteFetchesDaysFullRouteTheArchive) {
    const int dzis = test::SerwerTestowy::Dane().dzisiaj;
    test::TempDir d;
    const std::string root = "--root '" + (d.path() / "dane").string() + "'";
    {
        dataserver::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        test::SerwerTestowy wczesniej(o);
        const std::string wspolne = root + " --server " + wczesniej.host();
        ASSERT_EQ(test::UruchomTamriskUpdate(d, wspolne + " --list --watch Akcje").kod, 0);
        const auto w = test::UruchomTamriskUpdate(d, wspolne + " --route service");
        ASSERT_EQ(w.kod, 0) << w.wyjscie;
        EXPECT_NE(w.wyjscie.find("Akcje: OK (Pobrałem Wszystkie)"), std::string::npos) << w.wyjscie;
    }
    test::SerwerTestowy serwer;
    const std::string wspolne = root + " --server " + serwer.host();

    // Five days later the service's route asks for the days, not the archive.
    auto w = test::UruchomTamriskUpdate(d, wspolne + " --route service");
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Akcje: OK\n"), std::string::npos) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find(";[" + DzienNaTekst(dzis) + "]"), std::string::npos) << w.wyjscie;
    EXPECT_EQ(w.wyjscie.find("Pobieram..."), std::string::npos) << w.wyjscie;

    // The setup program's route takes the full archive again.
    w = test::UruchomTamriskUpdate(d, wspolne + " --route full");
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Akcje: OK (pobrałem Full)"), std::string::npos) << w.wyjscie;

    EXPECT_EQ(test::UruchomTamriskUpdate(d, wspolne + " --route inna").kod, 2);
}

}  // namespace
}  // namespace tamrisk
