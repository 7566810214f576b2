// An alert window draws its layout: every label where the layout puts it, the
// pictures, the detail hint on instrument names, the clickable address lines.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/tray_alerts/aplikacja.h"
#include "tray/alerts/okno_alertu.h"

namespace tamrisk::tray {
namespace {

// Matches only labels named "etykieta" with exactly this text, and returns null if none does. A
// shortened label cannot be found by its full text, so the long name is looked up by prefix
// instead.
QLabel* Etykieta(const OknoAlertu& okno, const QString& tekst) {
    for (QLabel* l : okno.findChildren<QLabel*>("etykieta")) {
        if (l->text() == tekst) return l;
    }
    return nullptr;
}

// Builds a label entry with left alignment and the small font by default. szerokosc, szczegoly and
// podpowiedz are set afterwards where a case needs them.
EtykietaAlertu E(std::string tekst, int x, int y, Wyrownanie wyrownanie = Wyrownanie::DoLewej,
                 int rozmiar = kCzcionkaMala) {
    EtykietaAlertu e;
    e.tekst = std::move(tekst);
    e.x = x;
    e.y = y;
    e.wyrownanie = wyrownanie;
    e.rozmiar = rozmiar;
    return e;
}

class Okno : public ::testing::Test {
protected:
    // Every test makes sure the one shared application exists before it builds a window.
    void SetUp() override { test::ZapewnijAplikacje(); }
};

TEST_F(Okno, EtykietyIObrazkiWedlugUkladu) {
    UkladAlertu u;
    u.naglowek = "Tamrisk - Emerytura [2019-12-31]";
    u.szerokosc = 450;
    u.wysokosc = 145;
    // The large font gives a bold 13-pixel label; the small font below gives 9 pixels.
    u.etykiety.push_back(E("Wartość", 70, 30, Wyrownanie::DoLewej, kCzcionkaDuza));
    u.etykiety.push_back(E("1022,00 PLN", 345, 30, Wyrownanie::DoPrawej, kCzcionkaDuza));
    u.etykiety.push_back(E("Fundusz o bardzo długiej nazwie, dłuższej niż sto pięćdziesiąt pikseli", 5, 125));
    u.etykiety.back().szerokosc = 150;
    u.etykiety.back().szczegoly = "Wartość: 200,00 PLN\nIlość: 10,00 szt";
    u.etykiety.push_back(E("1,25 %", 290, 125, Wyrownanie::DoPrawej));
    u.etykiety.back().podpowiedz = "12,50";
    u.obrazki.push_back({RodzajObrazka::Pasek, Trend::BezZmian, 15, 35, 35, 122});
    u.obrazki.push_back({RodzajObrazka::TrendDuzy, Trend::Wzrost, 360, 20, 90, 90});

    OknoAlertu okno(u);
    EXPECT_EQ(okno.size(), QSize(450, 145));
    const QLabel* lewa = Etykieta(okno, "Wartość");
    ASSERT_NE(lewa, nullptr);
    EXPECT_EQ(lewa->pos(), QPoint(70, 30));
    EXPECT_EQ(lewa->font().pixelSize(), 13);
    EXPECT_TRUE(lewa->font().bold());
    const QLabel* prawa = Etykieta(okno, "1022,00 PLN");
    ASSERT_NE(prawa, nullptr);
    // For right-aligned labels x is the right edge. geometry().right() is the last pixel, so
    // adding 1 gives 345.
    EXPECT_EQ(prawa->geometry().right() + 1, 345);
    EXPECT_EQ(prawa->y(), 30);
    const QLabel* zmiana = Etykieta(okno, "1,25 %");
    ASSERT_NE(zmiana, nullptr);
    EXPECT_EQ(zmiana->font().pixelSize(), 9);
    // podpowiedz becomes the label's tooltip.
    EXPECT_EQ(zmiana->toolTip(), "12,50");

    // A long name is cut at its width, and the cut is shown.
    QLabel* nazwa = nullptr;
    for (QLabel* l : okno.findChildren<QLabel*>("etykieta")) {
        if (l->text().startsWith("Fundusz")) nazwa = l;
    }
    ASSERT_NE(nazwa, nullptr);
    // The name label keeps its given width of 150, and the shortened text ends with the ellipsis
    // character U+2026.
    EXPECT_EQ(nazwa->width(), 150);
    EXPECT_TRUE(nazwa->text().endsWith(QChar(0x2026)));

    // Only the TrendDuzy picture is named "trend", and the Pasek picture is named "pasek"; the
    // layout yields one of each.
    const auto obrazki = okno.findChildren<QLabel*>("trend");
    ASSERT_EQ(obrazki.size(), 1u);
    EXPECT_EQ(obrazki[0]->geometry(), QRect(360, 20, 90, 90));
    EXPECT_FALSE(obrazki[0]->pixmap().isNull());
    // The picture is drawn, not empty.
    const QImage obraz = obrazki[0]->pixmap().toImage();
    // The centre pixel must not be fully transparent.
    EXPECT_NE(obraz.pixelColor(45, 45).alpha(), 0);
    ASSERT_EQ(okno.findChildren<QLabel*>("pasek").size(), 1u);

    // The detail hint: one window while the mouse is on the name, gone when it leaves.
    okno.Wsun(QPoint(100, 100), 0);
    // The enter event carries local, window and global positions and is sent directly to the name
    // label.
    QEnterEvent wejscie(QPointF(10, 5), QPointF(10, 5), nazwa->mapToGlobal(QPointF(10, 5)));
    QApplication::sendEvent(nazwa, &wejscie);
    ASSERT_NE(okno.Flaga(), nullptr);
    EXPECT_EQ(okno.Flaga()->text(), "Wartość: 200,00 PLN\nIlość: 10,00 szt");
    // The hint's top-left is point (130, 5) of the name label, mapped to screen coordinates.
    EXPECT_EQ(okno.Flaga()->pos(), nazwa->mapToGlobal(QPoint(130, 5)));
    QPointer<QLabel> flaga = okno.Flaga();
    // A second enter keeps the same hint window instead of making another.
    QApplication::sendEvent(nazwa, &wejscie);
    EXPECT_EQ(okno.Flaga(), flaga.data());  // at most one
    QEvent wyjscie(QEvent::Leave);
    QApplication::sendEvent(nazwa, &wyjscie);
    // The QPointer turns null only when the hint is deleted, so leaving destroys the hint rather
    // than just hiding it.
    EXPECT_TRUE(flaga.isNull());
}

TEST_F(Okno, WiadomoscZOdnosnikiem) {
    // Each line is a number, a semicolon and the text; here the address line becomes a link.
    const UkladAlertu u =
        UkladWiadomosci("Program Tamrisk", {"1;Nowa wersja programu", "2;http://127.0.0.1/nowosci.html"}, false);
    OknoAlertu okno(u);
    QLabel* zwykla = Etykieta(okno, "Nowa wersja programu");
    QLabel* odnosnik = Etykieta(okno, "http://127.0.0.1/nowosci.html");
    ASSERT_NE(zwykla, nullptr);
    ASSERT_NE(odnosnik, nullptr);
    EXPECT_FALSE(zwykla->font().underline());
    EXPECT_TRUE(odnosnik->font().underline());
    EXPECT_EQ(odnosnik->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(odnosnik->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The link shows underlined, blue and with a pointing cursor, and sits at (60, 50).
    EXPECT_EQ(odnosnik->pos(), QPoint(60, 50));

    // A click on the plain line emits nothing. A click on the link emits odnosnik once, carrying
    // the link's text.
    QSignalSpy klikniete(&okno, &OknoAlertu::odnosnik);
    QTest::mouseClick(zwykla, Qt::LeftButton);
    QTest::mouseClick(odnosnik, Qt::LeftButton);
    ASSERT_EQ(klikniete.count(), 1);
    EXPECT_EQ(klikniete[0][0].toString(), "http://127.0.0.1/nowosci.html");

    // The pale-yellow background is painted.
    const QColor tlo = okno.grab().toImage().pixelColor(okno.width() / 2, 1);
    EXPECT_EQ(tlo.red(), 0xFF);
    EXPECT_EQ(tlo.green(), 0xFF);
    EXPECT_GT(tlo.blue(), 0xC8);
}

}  // namespace
}  // namespace tamrisk::tray
