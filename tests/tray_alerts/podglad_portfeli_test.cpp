// The tray program's portfolio side as the tray calls it: Odswiez fills the preview
// menu and queues the due alerts after writing R10; a "Portfele" entry opens its
// portfolio's alert on its own connections; the two service lists show as alerts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "common/day.h"
#include "store/database.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "store/settings_db.h"
#include "tests/portfolio/pomoc.h"
#include "tests/support/temp_dir.h"
#include "tests/tray_alerts/aplikacja.h"
#include "tray/alerts/okno_alertu.h"
#include "tray/podglad_portfeli.h"

namespace tamrisk::tray {
namespace {

// The same password keys both the settings database and the portfolio file, and is also passed to
// OtworzUstawieniaZasobnika as it is.
constexpr std::string_view kHaslo = "haslo testowe";
// Day number of 2019-12-31: the date of the latest price, of Indeks R10, and the value expected in
// the portfolio's R10.
const int kM = DzienZDaty(2019, 12, 31);

// Only visible alerts count, so a closed alert drops out even before it is deleted.
std::vector<OknoAlertu*> Alerty() {
    std::vector<OknoAlertu*> wynik;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* o = qobject_cast<OknoAlertu*>(w); o && o->isVisible()) wynik.push_back(o);
    }
    return wynik;
}

// QTRY_VERIFY keeps processing events until no alert is visible.
void ZamknijWszystkie() {
    for (OknoAlertu* o : Alerty()) o->close();
    QTRY_VERIFY(Alerty().empty());
}

class Podglad : public ::testing::Test {
protected:
    void SetUp() override {
        test::ZapewnijAplikacje();
        const auto plikUstawien = SciezkaBazyUstawien(katalog.path() / "");
        std::filesystem::create_directories(plikUstawien.parent_path());
        {
            auto u = Baza::Otworz(plikUstawien, TrybOtwarcia::OdczytZapis, true);
            ASSERT_TRUE(u) << u.error();
            ASSERT_TRUE(u->UstawKlucz(KluczBazy(kHaslo)));
            UtworzTabeleUslugi(*u);
            // Row 101 is a fund in group Fundusze; its "&" checks that the menu escapes it as
            // "&&". Row 50000008 is EUR with an empty R4, and both rows have R10 on 2019-12-31.
            for (const auto& [lp, r1, r4, r8] : {std::tuple{"101", "Fundusz & Syn", "Fundusze", "1,19"},
                                                 std::tuple{"50000008", "EUR", "", "-0,2"}}) {
                auto w = u->Wykonaj(
                    "INSERT INTO Indeks (Lp, R1, GRP, PLK, G7, R4, R6, R7, R8, R9, R10) "
                    "VALUES (?, ?, 'FIO', ?, '', ?, 'PLN', '1', ?, '2015-01-02', '2019-12-31')",
                    {std::string(lp), r1, std::string(lp), r4, r8});
                ASSERT_TRUE(w) << w.error();
            }
        }
        // Three prices for slot 101, the last one on kM.
        test::writeFile(katalog / "Data/FIO/data.db",
                        test::PlikDanych({test::Slot(101, {{kM - 30, 1000000}, {kM - 1, 1010000}, {kM, 1022000}})}));
        {
            auto p = UtworzPlikPortfeli(katalog / "portfele.db", KluczBazy(kHaslo));
            ASSERT_TRUE(p) << p.error();
            // Portfolio 4, "Emerytura", holds 10 units of instrument 101 bought for 1000.
            for (const char* sql :
                 {"INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R3, R4, R5, R7) "
                  "VALUES (4, 'Emerytura', '-1', '1', '1', '1', '0', '0')",
                  "INSERT INTO API_PORTFEL (Portfel, Walor, WalorID, Szt, Kwota, Data, Prowizja, Operacja, WALUTA, "
                  "DOKL) VALUES ('4', 'Fundusz & Syn', '101', '10', '1000', '43800', '0', '0', 'PLN', '')"}) {
                auto w = p->Wykonaj(sql);
                ASSERT_TRUE(w) << w.error();
            }
        }

        OtoczeniePortfeli o;
        o.katalogDanych = katalog.path() / "";
        o.dzisiaj = [] { return DzienZDaty(2026, 12, 15); };
        // The preview opens its own connections through these factories, for example when a
        // Portfele entry is triggered later.
        o.otworzUstawienia = [plikUstawien] { return OtworzUstawieniaZasobnika(plikUstawien, kHaslo); };
        o.otworzPortfele = [this] { return OtworzPlikPortfeli(katalog / "portfele.db", KluczBazy(kHaslo)); };
        podglad = UtworzPodgladPortfeli(std::move(o));
    }

    // Closes any alert a test left open, so the next test starts with none.
    void TearDown() override { ZamknijWszystkie(); }

    test::TempDir katalog;
    std::unique_ptr<PodgladPortfeli> podglad;
};

TEST_F(Podglad, OdswiezMenuIAlertPoZapisieR10) {
    QMenu menu;
    // A stale entry that Odswiez must clear: afterwards exactly three actions remain.
    menu.addAction("stare");
    {
        auto ustawienia = OtworzUstawieniaZasobnika(SciezkaBazyUstawien(katalog.path() / ""), kHaslo);
        auto portfele = OtworzPlikPortfeli(katalog / "portfele.db", KluczBazy(kHaslo));
        ASSERT_TRUE(ustawienia && portfele);
        podglad->Odswiez(*ustawienia, *portfele, menu);
        // Written before the call returns, while the alert is still to come on screen.
        EXPECT_EQ(*portfele->Wartosc("SELECT R10 FROM API_PORTFEL_LST WHERE NRId = 4"), std::to_string(kM));
    }
    const QList<QAction*> akcje = menu.actions();
    ASSERT_EQ(akcje.size(), 3);
    EXPECT_EQ(akcje[0]->text(), "Waluty");
    EXPECT_EQ(akcje[1]->text(), "Fundusze");
    EXPECT_EQ(akcje[2]->text(), "Portfele");
    const QList<QAction*> fundusze = akcje[1]->menu()->actions();
    ASSERT_EQ(fundusze.size(), 1);
    // The doubled "&&" shows a literal "&" in the menu text. The text joins name, R7 with R6, R8
    // as a percentage, and R10.
    EXPECT_EQ(fundusze[0]->text(), "Fundusz && Syn - 1 PLN (1,19%) [2019-12-31]");
    EXPECT_FALSE(fundusze[0]->icon().isNull());
    const QList<QAction*> wpisy = akcje[2]->menu()->actions();
    ASSERT_EQ(wpisy.size(), 1);
    EXPECT_TRUE(wpisy[0]->text().startsWith("Emerytura - 1022"));
    // The entry's data holds the portfolio's NRId.
    EXPECT_EQ(wpisy[0]->data().toLongLong(), 4);

    // Odswiez queued exactly one alert, for portfolio 4, titled with its name and the price date.
    ASSERT_EQ(Alerty().size(), 1u);
    EXPECT_EQ(Alerty()[0]->windowTitle().toStdString(), "Tamrisk - Emerytura [2019-12-31]");
    ZamknijWszystkie();

    // The entry opens the alert again on demand, until closed; R10 stays.
    wpisy[0]->trigger();
    ASSERT_EQ(Alerty().size(), 1u);
    // An alert opened on demand has czasMs 0.
    EXPECT_EQ(Alerty()[0]->Uklad().czasMs, 0);
}

TEST_F(Podglad, WiadomoscWolaPoZamknieciuIZestawienie) {
    bool poZamknieciu = false;
    // The callback must run only when the message alert closes. Showing the summary and processing
    // events must not call it.
    podglad->PokazWiadomosc("Program Tamrisk", {"1;Linia", "2;http://127.0.0.1/"}, [&] { poZamknieciu = true; });
    podglad->PokazZestawienie("Program Tamrisk", {"Fundusze;2019-12-31", "Akcje;2019-12-30"});
    ASSERT_EQ(Alerty().size(), 2u);
    QCoreApplication::processEvents();
    EXPECT_FALSE(poZamknieciu);
    for (OknoAlertu* o : Alerty()) {
        // Only the message alert is closed; the summary stays open until TearDown.
        if (o->Uklad().rodzaj == RodzajAlertu::Wiadomosc) o->close();
    }
    // The callback may run only after pending events, so QTRY_VERIFY polls for it.
    QTRY_VERIFY(poZamknieciu);
}

}  // namespace
}  // namespace tamrisk::tray
