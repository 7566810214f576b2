#include "setup/ui/obrazy_listy.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "setup/lista_pobierania.h"

namespace tamrisk {

namespace {

QPixmap Rysuj(const QString& plik, qreal obrot) {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QSvgRenderer r(plik);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.translate(16, 16);
    g.rotate(obrot);
    g.translate(-16, -16);
    r.render(&g, QRectF(0, 0, 32, 32));
    return p;
}

}  // namespace

QIcon ObrazListy(int numer) {
    // Drawn at each call (a 32-pixel SVG, a few rows at most): no pixmap may outlive the
    // application, as a cache kept in a static would.
    QIcon ikona;
    if (numer == 0) {
        ikona = QIcon(Rysuj(":/obrazy/pole.svg", 0));
    } else if (numer == kObrazSukces) {
        ikona = QIcon(Rysuj(":/obrazy/zaznaczone.svg", 0));
    } else if (numer == kObrazBlad) {
        ikona = QIcon(Rysuj(":/obrazy/blad.svg", 0));
    } else if (numer >= kPierwszaKlatka && numer <= kOstatniaKlatka) {
        const int klatki = kOstatniaKlatka - kPierwszaKlatka + 1;
        ikona = QIcon(Rysuj(":/obrazy/klatka.svg", 360.0 * (numer - kPierwszaKlatka) / klatki));
    } else {
        // No image: an empty one of the same size, so every row's text starts at one place.
        QPixmap pusty(32, 32);
        pusty.fill(Qt::transparent);
        ikona = QIcon(pusty);
    }
    return ikona;
}

QIcon IkonaKatalogu() { return QIcon(Rysuj(":/obrazy/katalog.svg", 0)); }

}  // namespace tamrisk
