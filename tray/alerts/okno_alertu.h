#pragma once

// One desktop alert: a frameless, always-on-top window that draws an alert layout
// (portfolio/uklad_alertu.h) with its header and a close button. It slides up to
// the place the stack gives it, stays for the layout's display time (0: until the
// user closes it) and deletes itself when closed.
//
// The detail hint window of the instrument names belongs to the alert: at most one,
// removed when the mouse leaves the name or enters the alert, and with the alert.
//
// UI thread only.

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "portfolio/uklad_alertu.h"

namespace tamrisk::tray {

class OknoAlertu : public QWidget {
    Q_OBJECT
public:
    explicit OknoAlertu(UkladAlertu uklad, QWidget* rodzic = nullptr);
    ~OknoAlertu() override;

    const UkladAlertu& Uklad() const { return uklad_; }

    // Shows the window below `cel` and slides it up there over `czasAnimacjiMs`; the
    // display time starts when it has arrived.
    void Wsun(QPoint cel, int czasAnimacjiMs);
    // Moves a shown alert to a new place in the stack.
    void Przesun(QPoint cel, int czasAnimacjiMs);
    QPoint Cel() const { return cel_; }

    // The detail hint window while it is open (tests look at it).
    QLabel* Flaga() const { return flaga_; }

signals:
    // From the close event, before the window is deleted.
    void zamkniete(tamrisk::tray::OknoAlertu* okno);
    // A message line with an address was clicked; the address from "http://" to the
    // first blank.
    void odnosnik(const QString& adres);

protected:
    void paintEvent(QPaintEvent* zdarzenie) override;
    void closeEvent(QCloseEvent* zdarzenie) override;
    void enterEvent(QEnterEvent* zdarzenie) override;
    bool eventFilter(QObject* obiekt, QEvent* zdarzenie) override;

private:
    void PokazFlage(QLabel* nazwa, QPoint mysz);
    void UsunFlage();

    UkladAlertu uklad_;
    QPoint cel_;
    QTimer czas_;
    QPointer<QPropertyAnimation> animacja_;
    QPointer<QLabel> flaga_;
};

}  // namespace tamrisk::tray
