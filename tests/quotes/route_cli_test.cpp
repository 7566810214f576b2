// tamrisk-update's route choice, as a real process against the sample data server.

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/day.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"
#include "tests/quotes/quotes_support.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uruchom_tamrisk_update.h"

namespace tamrisk {
namespace {

// First a server dated five days earlier fills the store, then the service route must catch up by
// days, and the full route fetch the archive.
TEST(TamriskUpdateRoute, ServiceRouteFetchesDaysFullRouteTheArchive) {
    const int dzis = test::SerwerTestowy::Dane().dzisiaj;
    test::TempDir d;
    const std::string root = "--root '" + (d.path() / "dane").string() + "'";
    {
        dataserver::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        test::SerwerTestowy wczesniej(o);
        const std::string wspolne = root + " --server " + wczesniej.host();
        // --list --watch Akcje registers the group before any route runs.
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
    // No "Pobieram..." line shows the service route did not fetch the archive.
    EXPECT_EQ(w.wyjscie.find("Pobieram..."), std::string::npos) << w.wyjscie;

    // The setup program's route takes the full archive again.
    w = test::UruchomTamriskUpdate(d, wspolne + " --route full");
    EXPECT_EQ(w.kod, 0) << w.wyjscie;
    EXPECT_NE(w.wyjscie.find("Akcje: OK (pobrałem Full)"), std::string::npos) << w.wyjscie;

    // An unknown route is refused with exit code 2.
    EXPECT_EQ(test::UruchomTamriskUpdate(d, wspolne + " --route inna").kod, 2);
}

// The setup program's full download and the service's catch-up on one group at the
// same time, started in both orders: each waits for the other, neither is killed, and
// the store is whole (every instrument as of today) with no replacement file left.
TEST(TamriskUpdateRoute, TwoProcessesOnOneGroupBothFinishAndLeaveAWholeStore) {
    const int dzis = test::SerwerTestowy::Dane().dzisiaj;
    test::TempDir d;
    const std::filesystem::path dane = d.path() / "dane";
    const std::string root = "--root '" + dane.string() + "'";
    std::string stary;
    {
        dataserver::OpcjeSerwera o;
        o.dzisiaj = dzis - 5;
        test::SerwerTestowy wczesniej(o);
        const std::string wspolne = root + " --server " + wczesniej.host();
        ASSERT_EQ(test::UruchomTamriskUpdate(d, wspolne + " --list --watch Akcje").kod, 0);
        ASSERT_EQ(test::UruchomTamriskUpdate(d, wspolne + " --route full").kod, 0);
        // The store as of five days ago, restored before each order so both runs start equally
        // behind.
        stary = test::readFile(dane / "Data/Akcje/data.db");
    }
    test::SerwerTestowy serwer;
    const std::string wspolne = root + " --server " + serwer.host();
    // Both orders are tried; the 20 ms pause lets the first process start first but does not
    // guarantee it.
    for (const bool pelnaPierwsza : {true, false}) {
        SCOPED_TRACE(pelnaPierwsza ? "full first" : "service first");
        test::writeFile(dane / "Data/Akcje/data.db", stary);
        test::WynikProcesu pierwszy, drugi;
        const std::string a = pelnaPierwsza ? " --route full" : " --route service";
        const std::string b = pelnaPierwsza ? " --route service" : " --route full";
        std::thread t1([&] { pierwszy = test::UruchomTamriskUpdate(d, wspolne + a); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::thread t2([&] { drugi = test::UruchomTamriskUpdate(d, wspolne + b); });
        t1.join();
        t2.join();
        EXPECT_EQ(pierwszy.kod, 0) << pierwszy.wyjscie;
        EXPECT_EQ(drugi.kod, 0) << drugi.wyjscie;

        test::ZapisanyLog log;
        // A fresh context with no error box callback reads what the two processes left.
        KontekstMagazynu k{*log.log, dane, FormatyLokalne::polskie(), {}};
        auto n = std::make_unique<typDataDbHeader>();
        ASSERT_TRUE(CzytajNaglowek(k, "Akcje", *n)) << log.Wszystko();
        const std::size_t sloty = LiczbaUzytychSlotow(*n);
        ASSERT_GT(sloty, 0u);
        EXPECT_EQ(std::filesystem::file_size(dane / "Data/Akcje/data.db"), RozmiarPliku(sloty));
        // Every used slot must end on the new server's today, whichever process wrote it.
        for (std::size_t s = 0; s < sloty; ++s) EXPECT_EQ(n->wpisy[s].OstatniDzien, dzis) << n->wpisy[s].Nr;
        // Neither process may leave a replacement file in the group folder.
        EXPECT_FALSE(test::JestPlikZastepczy(dane / "Data/Akcje"));
    }
}

}  // namespace
}  // namespace tamrisk
