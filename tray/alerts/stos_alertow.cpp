/*
 * Places alert windows in one column, from the bottom-right of the primary screen's available area
 * upward. Dodaj queues a layout, and PokazNastepne takes layouts from the front while the next one
 * fits above the top alert; pokazane_ keeps the shown windows bottom first. When a window emits
 * zamkniete, Zamkniete drops it, restacks the rest from the bottom and schedules one deferred
 * PokazNastepne, guarded by zaplanowane_.
 */
#include "tray/alerts/stos_alertow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "tray/alerts/okno_alertu.h"

namespace tamrisk::tray {

namespace {

constexpr int kMargines = 4;  // from the area's edges
constexpr int kOdstep = 4;    // between two alerts

QRect Obszar() {
    const QScreen* ekran = QGuiApplication::primaryScreen();
    // Without a primary screen an 800x600 area at the origin is used.
    return ekran ? ekran->availableGeometry() : QRect(0, 0, 800, 600);
}

}  // namespace

StosAlertow::StosAlertow(QObject* rodzic) : QObject(rodzic) {}

StosAlertow::~StosAlertow() {
    for (const QPointer<OknoAlertu>& okno : pokazane_) {
        if (!okno) continue;
        // Disconnecting first means no signal sent while the window is deleted reaches this stack.
        disconnect(okno, nullptr, this, nullptr);
        delete okno.data();
    }
}

void StosAlertow::Dodaj(UkladAlertu uklad, std::function<void()> poZamknieciu) {
    kolejka_.push_back({std::move(uklad), std::move(poZamknieciu)});
    PokazNastepne();
}

std::vector<OknoAlertu*> StosAlertow::Pokazane() const {
    std::vector<OknoAlertu*> wynik;
    for (const auto& okno : pokazane_) {
        if (okno) wynik.push_back(okno);
    }
    return wynik;
}

int StosAlertow::Dol() const {
    const QRect obszar = Obszar();
    return obszar.y() + obszar.height() - kMargines;
}

QPoint StosAlertow::Miejsce(QSize rozmiar, int gora) const {
    const QRect obszar = Obszar();
    // Example: area x 0, width 1920, alert 300x100, gora 1036 gives (1616, 936), so the alert's
    // bottom edge sits at gora.
    return {obszar.x() + obszar.width() - kMargines - rozmiar.width(), gora - rozmiar.height()};
}

void StosAlertow::PokazNastepne() {
    // A window deleted without closing (the application ending) leaves no place.
    std::erase_if(pokazane_, [](const QPointer<OknoAlertu>& p) { return p.isNull(); });
    while (!kolejka_.empty()) {
        const QSize rozmiar(kolejka_.front().uklad.szerokosc, kolejka_.front().uklad.wysokosc);
        // Uses the last window's target rather than its current position, so a window still
        // sliding counts at the place it is going to.
        const int gora = pokazane_.empty() ? Dol() : pokazane_.back()->Cel().y() - kOdstep;
        const QPoint cel = Miejsce(rozmiar, gora);
        // An alert taller than the whole area is still shown when it is alone.
        if (!pokazane_.empty() && cel.y() < Obszar().y() + kMargines) return;

        Oczekujacy nastepny = std::move(kolejka_.front());
        kolejka_.pop_front();
        auto* okno = new OknoAlertu(std::move(nastepny.uklad));
        connect(okno, &OknoAlertu::odnosnik, this, [this](const QString& adres) {
            if (otworz_) otworz_(adres);
        });
        connect(okno, &OknoAlertu::zamkniete, this,
                [this, poZamknieciu = std::move(nastepny.poZamknieciu)](OknoAlertu* zamkniete) {
                    Zamkniete(zamkniete);
                    if (poZamknieciu) QTimer::singleShot(0, this, poZamknieciu);
                });
        pokazane_.emplace_back(okno);
        okno->Wsun(cel, czasAnimacji_);
        emit pokazano(okno);
    }
}

void StosAlertow::Zamkniete(OknoAlertu* okno) {
    // Also drops null pointers, so every p in the loop below is valid.
    std::erase_if(pokazane_, [okno](const QPointer<OknoAlertu>& p) { return !p || p == okno; });
    int gora = Dol();
    for (const QPointer<OknoAlertu>& p : pokazane_) {
        // Restacks by current size from the bottom; only windows whose place changed are animated.
        const QPoint cel = Miejsce(p->size(), gora);
        if (cel != p->Cel()) p->Przesun(cel, czasAnimacji_);
        gora = cel.y() - kOdstep;
    }
    // The next alert is placed after the close has finished, outside its handler.
    if (!zaplanowane_ && !kolejka_.empty()) {
        // The flag keeps several closes handled in one pass from scheduling more than one
        // PokazNastepne.
        zaplanowane_ = true;
        QTimer::singleShot(0, this, [this] {
            zaplanowane_ = false;
            PokazNastepne();
        });
    }
}

}  // namespace tamrisk::tray
