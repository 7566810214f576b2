// The alert queue: alerts stack upwards from the corner without overlapping, wait for
// room, move down when one below closes, and close in order.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/tray_alerts/aplikacja.h"
#include "tray/alerts/okno_alertu.h"
#include "tray/alerts/stos_alertow.h"

namespace tamrisk::tray {
namespace {

// Builds a layout with one large-font label at (70, 45). The tests that close alerts themselves
// pass czasMs 0 and expect the alerts to stay.
UkladAlertu Uklad(int szerokosc, int wysokosc, int czasMs, std::string naglowek) {
    UkladAlertu u;
    u.naglowek = std::move(naglowek);
    u.szerokosc = szerokosc;
    u.wysokosc = wysokosc;
    u.czasMs = czasMs;
    EtykietaAlertu e;
    e.tekst = "Zysk / Strata";
    e.x = 70;
    e.y = 45;
    e.rozmiar = kCzcionkaDuza;
    u.etykiety.push_back(e);
    return u;
}

// The primary screen's available geometry, which every alert must stay inside.
QRect Obszar() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Waits until every alert has arrived where the stack put it.
void NaMiejscach(const StosAlertow& stos) {
    for (OknoAlertu* o : stos.Pokazane()) {
        // QTRY polls while processing events for up to 3000 ms, so each move animation can finish.
        QTRY_COMPARE_WITH_TIMEOUT(o->pos(), o->Cel(), 3000);
    }
}

// Besides overlap, checks that all alerts share the first one's right edge. It also checks that
// each later entry of Pokazane() lies higher, with a smaller y, than every earlier one, which
// means Pokazane() is ordered bottom to top.
void BezNakladania(const StosAlertow& stos) {
    const auto okna = stos.Pokazane();
    for (std::size_t i = 0; i < okna.size(); ++i) {
        const QRect r = okna[i]->frameGeometry();
        EXPECT_TRUE(Obszar().contains(r)) << i;
        EXPECT_EQ(r.right(), okna.front()->frameGeometry().right()) << i;  // one corner
        for (std::size_t j = i + 1; j < okna.size(); ++j) {
            EXPECT_FALSE(r.intersects(okna[j]->frameGeometry())) << i << " " << j;
            EXPECT_LT(okna[j]->y(), okna[i]->y()) << "a later alert stacks above";
        }
    }
}

class Stos : public ::testing::Test {
protected:
    void SetUp() override {
        test::ZapewnijAplikacje();
        // A 40 ms animation keeps the waits in the tests short.
        stos.UstawCzasAnimacji(40);
    }
    StosAlertow stos;
};

TEST_F(Stos, TrzyAlertyJedenNadDrugimZamykaneKolejno) {
    std::vector<int> zamkniete;
    for (int i = 1; i <= 3; ++i) {
        // Widths are 380, 450 and 380 and heights are 145, 160 and 175, so alerts of different
        // sizes must still line up on the right edge.
        stos.Dodaj(Uklad(i == 2 ? 450 : 380, 130 + 15 * i, 0, "Alert " + std::to_string(i)),
                   [&zamkniete, i] { zamkniete.push_back(i); });
    }
    ASSERT_EQ(stos.Pokazane().size(), 3u);
    NaMiejscach(stos);
    BezNakladania(stos);
    const auto okna = stos.Pokazane();
    // The bottom alert sits 4 px above the bottom of the available area.
    EXPECT_EQ(okna[0]->frameGeometry().bottom(), Obszar().bottom() - 4 + 0);
    EXPECT_EQ(okna[0]->windowTitle(), "Alert 1");
    EXPECT_TRUE(okna[0]->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(okna[0]->windowFlags() & Qt::FramelessWindowHint);

    // The bottom one is closed with its button: the others move down into the gap.
    QPointer<OknoAlertu> pierwszy = okna[0];
    // The close button is looked up by its object name "zamknij".
    QTest::mouseClick(pierwszy->findChild<QToolButton*>("zamknij"), Qt::LeftButton);
    // A QPointer becomes null only once the window object has been deleted.
    QTRY_VERIFY(pierwszy.isNull());  // freed
    QTRY_COMPARE(zamkniete, std::vector<int>{1});
    ASSERT_EQ(stos.Pokazane().size(), 2u);
    NaMiejscach(stos);
    BezNakladania(stos);
    EXPECT_EQ(stos.Pokazane()[0]->windowTitle(), "Alert 2");
    EXPECT_EQ(stos.Pokazane()[0]->frameGeometry().bottom(), Obszar().bottom() - 4);

    // After Alert 2 closes, Alert 3 moves to index 0, so both calls close the bottom alert and the
    // callbacks run 2, then 3.
    stos.Pokazane()[0]->close();
    stos.Pokazane()[0]->close();
    QTRY_COMPARE(zamkniete, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(stos.Pokazane().empty());
}

TEST_F(Stos, CzasWyswietlaniaZamykaAlertyWKolejnosci) {
    std::vector<int> zamkniete;
    // Each alert is shown for 150 ms, and the callbacks must fire in the order the alerts were
    // added.
    for (int i = 1; i <= 3; ++i) stos.Dodaj(Uklad(300, 100, 150, "x"), [&zamkniete, i] { zamkniete.push_back(i); });
    EXPECT_EQ(stos.Pokazane().size(), 3u);
    QTRY_COMPARE_WITH_TIMEOUT(zamkniete, (std::vector<int>{1, 2, 3}), 5000);
    EXPECT_TRUE(stos.Pokazane().empty());
}

TEST_F(Stos, AlertBezMiejscaCzekaNaZamkniecie) {
    // For an area 1000 px high this gives 992 / 3 - 4 = 326 px for each alert.
    const int wysokosc = (Obszar().height() - 8) / 3 - 4;  // three fit, a fourth does not
    for (int i = 1; i <= 4; ++i) stos.Dodaj(Uklad(450, wysokosc, 0, "Alert " + std::to_string(i)));
    EXPECT_EQ(stos.Pokazane().size(), 3u);
    EXPECT_EQ(stos.Oczekujace(), 1u);
    NaMiejscach(stos);
    BezNakladania(stos);

    QSignalSpy pokazano(&stos, &StosAlertow::pokazano);
    // Closing the middle alert frees room. The waiting fourth alert is then shown, emits pokazano
    // once and becomes the top entry, index 2.
    stos.Pokazane()[1]->close();
    QTRY_COMPARE(pokazano.count(), 1);
    EXPECT_EQ(stos.Oczekujace(), 0u);
    ASSERT_EQ(stos.Pokazane().size(), 3u);
    EXPECT_EQ(stos.Pokazane()[2]->windowTitle(), "Alert 4");
    NaMiejscach(stos);
    BezNakladania(stos);
}

}  // namespace
}  // namespace tamrisk::tray
