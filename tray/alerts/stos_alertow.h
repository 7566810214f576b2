#pragma once

// The program's one queue of desktop alerts. Alerts are shown in the order they were
// handed over, each at the bottom-right corner of the primary screen's available
// area or above the alerts already there, never overlapping them; an alert that
// would not fit waits until one closes. When an alert closes, those above it move
// down into the gap and the queue goes on.
//
// Nothing here waits or spins an event loop: Dodaj returns at once, and everything
// else happens in event handlers on the UI thread, so no caller is re-entered.

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <vector>

#include "portfolio/uklad_alertu.h"

namespace tamrisk::tray {

class OknoAlertu;

class StosAlertow : public QObject {
    Q_OBJECT
public:
    explicit StosAlertow(QObject* rodzic = nullptr);
    ~StosAlertow() override;

    // Queues an alert. `poZamknieciu` runs on the UI thread after the alert has closed.
    void Dodaj(UkladAlertu uklad, std::function<void()> poZamknieciu = {});

    // What a click on a message line's address does (the tray opens it in the browser).
    void UstawOtwieranie(std::function<void(const QString&)> otworz) { otworz_ = std::move(otworz); }
    // Slide and move time in milliseconds (tests shorten it).
    void UstawCzasAnimacji(int ms) { czasAnimacji_ = ms; }

    // Alerts on screen, bottom first, and alerts still waiting for room.
    std::vector<OknoAlertu*> Pokazane() const;
    std::size_t Oczekujace() const { return kolejka_.size(); }

signals:
    void pokazano(tamrisk::tray::OknoAlertu* okno);

private:
    struct Oczekujacy {
        UkladAlertu uklad;
        std::function<void()> poZamknieciu;
    };

    void PokazNastepne();
    void Zamkniete(OknoAlertu* okno);
    // The place of an alert of this size on top of the ones below it (`gora`: top of
    // the highest one, or the bottom of the area).
    QPoint Miejsce(QSize rozmiar, int gora) const;
    int Dol() const;

    std::deque<Oczekujacy> kolejka_;
    std::vector<QPointer<OknoAlertu>> pokazane_;
    std::function<void(const QString&)> otworz_;
    int czasAnimacji_ = 250;
    bool zaplanowane_ = false;
};

}  // namespace tamrisk::tray
