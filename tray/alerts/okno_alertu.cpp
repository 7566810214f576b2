/*
 * Builds an alert window from an UkladAlertu: pictures and labels at the layout's coordinates, a
 * close button, and a painted background with the header. Wsun slides the window up from below the
 * primary screen into place and then starts its close timer; Przesun moves it later and retargets
 * a slide still running. Labels with details show a separate hint window (flaga_) while hovered,
 * and link labels emit odnosnik on a left click. The hint is removed on leaving the label, on
 * entering the alert, on close and in the destructor; closing also emits zamkniete.
 */
#include "tray/alerts/okno_alertu.h"

#include <QCloseEvent>

#include <algorithm>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>

#include "tray/alerts/obrazki_alertow.h"

namespace tamrisk::tray {

namespace {

// The desktop's sans-serif font at a layout's pixel size (Tahoma is not on Linux).
// Tahoma is narrow: the desktop font's semi-condensed face is taken where it has one.
QFont Czcionka(int rozmiar, bool pogrubiona) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QString waska = f.family() + QStringLiteral(" Condensed");
    // A family named "<desktop font> Condensed" is used when installed; otherwise the desktop font
    // itself is asked for semi-condensed width.
    if (QFontDatabase::hasFamily(waska)) {
        f.setFamily(waska);
    } else {
        f.setStretch(QFont::SemiCondensed);
    }
    f.setPixelSize(rozmiar);
    f.setBold(pogrubiona);
    return f;
}

// The smallest size a label is shrunk to so that it does not run into its row.
constexpr int kNajmniejszaCzcionka = 8;

// A right-aligned label ends at its x and grows to the left: with a long value it
// would run over the caption or picture before it. It is set smaller until it fits.
void ZmniejszDoMiejsca(QLabel* etykieta, int prawaKrawedz, const std::vector<QRect>& przeszkody) {
    const auto koliduje = [&] {
        // The label's rectangle is widened 3 pixels to the left, so text that merely touches the
        // caption before it also counts as a collision.
        const QRect r = etykieta->geometry().adjusted(-3, 0, 0, 0);
        for (const QRect& p : przeszkody) {
            // Only what stands before it in its own row: the rows are 15 pixels apart
            // and their labels a little taller.
            const QRect wspolne = p.intersected(r);
            // An obstacle counts only if it starts left of the label and their overlap is at least
            // half the shorter height. For example, with heights 14 and 16, a 6-pixel overlap from
            // the row above (12 < 14) is ignored, while a full 14-pixel overlap counts.
            if (p.left() < r.left() + 3 && !wspolne.isEmpty() &&
                wspolne.height() * 2 >= std::min(p.height(), r.height())) {
                return true;
            }
        }
        return false;
    };
    // Each step shrinks the label by one pixel, resizes it and keeps its right edge at
    // prawaKrawedz. The loop stops at 8 pixels even if the label still overlaps.
    while (koliduje() && etykieta->font().pixelSize() > kNajmniejszaCzcionka) {
        QFont f = etykieta->font();
        f.setPixelSize(f.pixelSize() - 1);
        etykieta->setFont(f);
        etykieta->adjustSize();
        etykieta->move(prawaKrawedz - etykieta->width(), etykieta->y());
    }
}

// Dynamic property names on labels, read back by eventFilter and PokazFlage.
constexpr const char* kWlasciwoscSzczegolow = "tamriskSzczegoly";
constexpr const char* kWlasciwoscOdnosnika = "tamriskOdnosnik";

}  // namespace

// A tool window without frame or focus that stays on top and bypasses the window manager, so it
// never takes focus from the user's window.
OknoAlertu::OknoAlertu(UkladAlertu uklad, QWidget* rodzic)
    : QWidget(rodzic, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus),
      uklad_(std::move(uklad)) {
    // Closing deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("OknoAlertu"));
    setFixedSize(uklad_.szerokosc, uklad_.wysokosc);
    // The window font is the layout's bold header size; paintEvent draws the title with it.
    setFont(Czcionka(uklad_.rozmiarNaglowka, true));
    setWindowTitle(QString::fromStdString(uklad_.naglowek));

    for (const ObrazekAlertu& o : uklad_.obrazki) {
        auto* obrazek = new QLabel(this);
        obrazek->setObjectName(o.rodzaj == RodzajObrazka::Pasek ? QStringLiteral("pasek") : QStringLiteral("trend"));
        obrazek->setGeometry(o.x, o.y, o.szerokosc, o.wysokosc);
        // Rendered at the widget's device pixel ratio so the SVG stays sharp on scaled screens.
        obrazek->setPixmap(ObrazekAlertuPixmapa(o.rodzaj, o.trend, QSize(o.szerokosc, o.wysokosc), devicePixelRatioF()));
        obrazek->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Right-aligned labels with their right edges; they are shrunk only after every label exists,
    // so all of them count as obstacles.
    std::vector<std::pair<QLabel*, int>> doPrawej;
    for (const EtykietaAlertu& e : uklad_.etykiety) {
        auto* etykieta = new QLabel(this);
        etykieta->setObjectName(QStringLiteral("etykieta"));
        etykieta->setTextFormat(Qt::PlainText);
        QFont f = Czcionka(e.rozmiar, e.pogrubiona);
        f.setUnderline(e.odnosnik);
        etykieta->setFont(f);
        const QString tekst = QString::fromStdString(e.tekst);
        if (e.szerokosc > 0) {
            // A fixed width cuts a long name; the cut is marked.
            etykieta->setText(QFontMetrics(f).elidedText(tekst, Qt::ElideRight, e.szerokosc));
            etykieta->resize(e.szerokosc, etykieta->sizeHint().height());
        } else {
            etykieta->setText(tekst);
            etykieta->adjustSize();
        }
        // For right alignment the layout's x is the right edge. For example, x 240 with an
        // 80-pixel label places it at 160.
        const int x = e.wyrownanie == Wyrownanie::DoPrawej ? e.x - etykieta->width() : e.x;
        etykieta->move(x, e.y);
        if (e.wyrownanie == Wyrownanie::DoPrawej) doPrawej.emplace_back(etykieta, e.x);
        if (!e.podpowiedz.empty()) etykieta->setToolTip(QString::fromStdString(e.podpowiedz));
        if (!e.szczegoly.empty()) {
            etykieta->setProperty(kWlasciwoscSzczegolow, QString::fromStdString(e.szczegoly));
            // The filter is installed for details and for links; eventFilter checks each property
            // separately, so one label can have both.
            etykieta->installEventFilter(this);
        }
        if (e.odnosnik) {
            QPalette paleta = etykieta->palette();
            paleta.setColor(QPalette::WindowText, QColor(0, 0, 255));
            etykieta->setPalette(paleta);
            etykieta->setCursor(Qt::PointingHandCursor);
            // A link's address comes from its own text; an empty address makes clicks do nothing.
            etykieta->setProperty(kWlasciwoscOdnosnika, QString::fromStdString(AdresWLinii(e.tekst)));
            etykieta->installEventFilter(this);
        }
    }

    for (const auto& [etykieta, prawaKrawedz] : doPrawej) {
        std::vector<QRect> przeszkody;
        // Pictures are QLabels too, so they count as obstacles; the close button is created
        // afterwards and is not one.
        for (const QLabel* inna : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (inna != etykieta) przeszkody.push_back(inna->geometry());
        }
        ZmniejszDoMiejsca(etykieta, prawaKrawedz, przeszkody);
    }

    auto* zamknij = new QToolButton(this);
    zamknij->setObjectName(QStringLiteral("zamknij"));
    zamknij->setAutoRaise(true);
    zamknij->setText(QStringLiteral("×"));
    zamknij->setFont(Czcionka(14, true));
    zamknij->setToolTip(QStringLiteral("Zamknij"));
    zamknij->setAccessibleName(QStringLiteral("Zamknij"));
    zamknij->setFocusPolicy(Qt::NoFocus);
    // An 18x18 button 3 pixels from the top and right edges; paintEvent's header stops 24 pixels
    // short of the right edge to leave room for it.
    zamknij->setGeometry(width() - 21, 3, 18, 18);
    connect(zamknij, &QToolButton::clicked, this, &QWidget::close);

    czas_.setSingleShot(true);
    // Fires once, started only when the window is in place and czasMs is above zero.
    connect(&czas_, &QTimer::timeout, this, &QWidget::close);
}

// The hint is a parentless top-level label, so it is not deleted with the alert and is removed
// here.
OknoAlertu::~OknoAlertu() { UsunFlage(); }

void OknoAlertu::Wsun(QPoint cel, int czasAnimacjiMs) {
    cel_ = cel;
    const QScreen* ekran = QGuiApplication::primaryScreen();
    // Starts just below the primary screen; without a screen the start is one window height below
    // the target.
    const int dol = ekran ? ekran->geometry().bottom() + 1 : cel.y() + height();
    move(cel.x(), czasAnimacjiMs > 0 ? dol : cel.y());
    show();
    const auto naMiejscu = [this] {
        if (uklad_.czasMs > 0) czas_.start(uklad_.czasMs);
    };
    // Without animation the window appears at its target at once and its close timer starts
    // immediately.
    if (czasAnimacjiMs <= 0) {
        naMiejscu();
        return;
    }
    auto* a = new QPropertyAnimation(this, "pos", this);
    a->setDuration(czasAnimacjiMs);
    a->setStartValue(pos());
    a->setEndValue(cel);
    a->setEasingCurve(QEasingCurve::OutCubic);
    // The close timer starts only when the slide finishes, so the display time is counted from
    // arrival.
    connect(a, &QPropertyAnimation::finished, this, naMiejscu);
    animacja_ = a;
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void OknoAlertu::Przesun(QPoint cel, int czasAnimacjiMs) {
    cel_ = cel;
    if (animacja_) {
        // Still sliding in: it goes on to the new place.
        animacja_->setEndValue(cel);
        return;
    }
    if (czasAnimacjiMs <= 0) {
        move(cel);
        return;
    }
    // This move animation is not kept in animacja_, so a later Przesun during it starts another
    // animation.
    auto* a = new QPropertyAnimation(this, "pos", this);
    a->setDuration(czasAnimacjiMs);
    a->setStartValue(pos());
    a->setEndValue(cel);
    a->setEasingCurve(QEasingCurve::InOutCubic);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void OknoAlertu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // A vertical gradient over the full height; uklad_.gradient selects the yellow scheme instead
    // of the white-to-blue one.
    QLinearGradient tlo(0, 0, 0, r.height());
    if (uklad_.gradient) {
        tlo.setColorAt(0, QColor(0xFF, 0xFF, 0xD9));
        tlo.setColorAt(1, QColor(0xFF, 0xFF, 0x33));
    } else {
        tlo.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        tlo.setColorAt(1, QColor(0xD4, 0xE4, 0xF7));
    }
    p.fillRect(r, tlo);
    p.setPen(QColor(0x5A, 0x78, 0x9E));
    // Shrunk by one pixel so the 1-pixel border falls inside the widget.
    p.drawRect(r.adjusted(0, 0, -1, -1));

    p.setPen(QColor(0x10, 0x20, 0x40));
    p.setFont(font());
    // The header starts 8 pixels in and ends 24 pixels before the right edge. For example, a
    // 250-pixel window gives a 218-pixel header, and a longer title is elided.
    const QRect naglowek(8, 3, r.width() - 8 - 24, 18);
    p.drawText(naglowek, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, naglowek.width()));
}

void OknoAlertu::closeEvent(QCloseEvent* zdarzenie) {
    // Stopping the timer keeps it from firing close again once the window is already closing.
    czas_.stop();
    UsunFlage();
    // Emitted before the base handler, while the window still exists, so receivers get a live
    // pointer.
    emit zamkniete(this);
    QWidget::closeEvent(zdarzenie);
}

void OknoAlertu::enterEvent(QEnterEvent* zdarzenie) {
    // Moving the pointer onto the alert removes a hint left from a label.
    UsunFlage();
    QWidget::enterEvent(zdarzenie);
}

bool OknoAlertu::eventFilter(QObject* obiekt, QEvent* zdarzenie) {
    auto* etykieta = qobject_cast<QLabel*>(obiekt);
    // Only labels are handled here; other objects go to the base filter.
    if (!etykieta) return QWidget::eventFilter(obiekt, zdarzenie);
    if (etykieta->property(kWlasciwoscSzczegolow).isValid()) {
        if (zdarzenie->type() == QEvent::Enter) {
            const auto* e = static_cast<QEnterEvent*>(zdarzenie);
            // Details show on entering the label, at the entry point in label coordinates, and go
            // on leaving it.
            PokazFlage(etykieta, e->position().toPoint());
        } else if (zdarzenie->type() == QEvent::Leave) {
            UsunFlage();
        }
    }
    if (zdarzenie->type() == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(zdarzenie);
        const QString adres = etykieta->property(kWlasciwoscOdnosnika).toString();
        // A left-button release on a label with an address emits odnosnik and consumes the event;
        // other buttons and label events pass on.
        if (e->button() == Qt::LeftButton && !adres.isEmpty()) {
            emit odnosnik(adres);
            return true;
        }
    }
    return QWidget::eventFilter(obiekt, zdarzenie);
}

void OknoAlertu::PokazFlage(QLabel* nazwa, QPoint mysz) {
    // Only one hint at a time; a second Enter while one is shown does nothing.
    if (flaga_) return;
    auto* flaga = new QLabel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
    flaga->setObjectName(QStringLiteral("flaga"));
    flaga->setAttribute(Qt::WA_ShowWithoutActivating);
    flaga->setTextFormat(Qt::PlainText);
    flaga->setText(nazwa->property(kWlasciwoscSzczegolow).toString());
    flaga->setFont(Czcionka(kCzcionkaOkna, false));
    flaga->setWordWrap(true);
    flaga->setMargin(4);
    flaga->setAutoFillBackground(true);
    flaga->setFrameShape(QFrame::Box);
    QPalette paleta = flaga->palette();
    paleta.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    paleta.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    flaga->setPalette(paleta);
    const QScreen* ekran = screen();
    // Capped at half the screen's width so long details wrap instead of making a very wide window.
    if (ekran) flaga->setMaximumWidth(ekran->availableGeometry().width() / 2);
    flaga->adjustSize();
    // At (name width - 20, pointer y), but never under the pointer: a window there
    // would take the pointer off the name and close itself.
    QPoint miejsce = nazwa->mapToGlobal(QPoint(std::max(nazwa->width() - 20, mysz.x() + 12), mysz.y()));
    if (ekran) {
        // Alerts sit at the bottom of the screen: a hint that would run off it opens
        // above the pointer instead, and never past the right edge.
        const QRect obszar = ekran->availableGeometry();
        // A hint that would cross the bottom of the available area moves up by its height plus 8
        // pixels.
        if (miejsce.y() + flaga->height() > obszar.bottom()) miejsce.ry() -= flaga->height() + 8;
        // Its x is then limited so the hint ends at the available area's right edge.
        miejsce.setX(std::min(miejsce.x(), obszar.right() - flaga->width()));
    }
    flaga->move(miejsce);
    flaga_ = flaga;
    flaga->show();
}

void OknoAlertu::UsunFlage() {
    // Called from leave, enter, close and the destructor, so it must also handle the case with no
    // hint shown.
    if (flaga_) delete flaga_.data();
}

}  // namespace tamrisk::tray
