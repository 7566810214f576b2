// Stand-in for the portfolio side until tray/alerts is built: the quote preview
// menu says there is nothing to show, the lists the service sends appear as a
// plain balloon, and each call leaves one log line.

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "tray/podglad_portfeli.h"

namespace tamrisk::tray {
namespace {

class PodgladZastepczy final : public PodgladPortfeli {
public:
    explicit PodgladZastepczy(OtoczeniePortfeli otoczenie) : o_(std::move(otoczenie)) {}

    void Odswiez(Baza&, Baza&, QMenu& menu) override {
        menu.clear();
        menu.addAction(QStringLiteral("Podgląd notowań niedostępny"))->setEnabled(false);
        Loguj("Odswiez: podglad notowan niedostepny w tej wersji");
    }

    void PokazWiadomosc(const QString& naglowek, const QStringList& linie, std::function<void()> poZamknieciu) override {
        Pokaz(naglowek, linie);
        // Nothing waits for the user here: the link goes on after this call.
        QTimer::singleShot(0, [f = std::move(poZamknieciu)] {
            if (f) f();
        });
    }

    void PokazZestawienie(const QString& naglowek, const QStringList& linie) override { Pokaz(naglowek, linie); }

private:
    void Loguj(std::string_view t) {
        if (o_.logSzczegolowy && o_.log) o_.log(t, 1);
    }
    void Pokaz(const QString& naglowek, const QStringList& linie) {
        QStringList tekst;
        for (const QString& l : linie) tekst << QString(l).replace(QChar(';'), QStringLiteral(": "));
        Loguj("Lista: " + naglowek.toStdString() + " (" + std::to_string(linie.size()) + ")");
        if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
        // A balloon needs a visible icon; the tray program's own is not reachable from here.
        if (!ikona_) {
            ikona_ = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/tray/stan1.svg")));
        }
        ikona_->show();
        ikona_->showMessage(naglowek, tekst.join(QChar('\n')), QSystemTrayIcon::Information, 10000);
        QTimer::singleShot(10000, ikona_.get(), [i = QPointer<QSystemTrayIcon>(ikona_.get())] {
            if (i) i->hide();
        });
    }

    OtoczeniePortfeli o_;
    std::unique_ptr<QSystemTrayIcon> ikona_;
};

}  // namespace

std::unique_ptr<PodgladPortfeli> UtworzPodgladPortfeli(OtoczeniePortfeli otoczenie) {
    return std::make_unique<PodgladZastepczy>(std::move(otoczenie));
}

}  // namespace tamrisk::tray
