/*
 * Renders every tray picture once, at construction, from SVG resources into QIcons that hold one
 * pixmap per size. Obraz maps an index to the state set: 5 gives the close picture, and any other
 * out-of-range index falls back to the first state. Lista returns the updated picture for 1 and
 * the other list picture for anything else.
 */
#include "tray/ui/ikony.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures are compiled into this static library; its resource initialiser
// is not linked in by itself.
static void ZaladujZasobyIkon() { Q_INIT_RESOURCE(ikony); }

namespace tamrisk::tray {

QIcon Ikony::ZSvg(const QString& zasob) {
    QSvgRenderer svg(zasob);
    QIcon ikona;
    // Rendering without bounds scales the whole picture to each square pixmap, so QIcon can choose
    // the size nearest the request.
    for (int rozmiar : {16, 22, 24, 32, 48, 64}) {
        QPixmap p(rozmiar, rozmiar);
        p.fill(Qt::transparent);
        QPainter m(&p);
        m.setRenderHint(QPainter::Antialiasing);
        svg.render(&m);
        m.end();
        ikona.addPixmap(p);
    }
    return ikona;
}

Ikony::Ikony() {
    ZaladujZasobyIkon();
    for (int i = 0; i < 3; ++i) normalne_.push_back(ZSvg(QStringLiteral(":/tray/stan%1.svg").arg(i)));
    for (int i = 0; i < 8; ++i) klatki_.push_back(ZSvg(QStringLiteral(":/tray/pobieranie%1.svg").arg(i)));
    zamknij_ = ZSvg(QStringLiteral(":/tray/zamknij.svg"));
    lista0_ = ZSvg(QStringLiteral(":/tray/lista0.svg"));
    lista1_ = ZSvg(QStringLiteral(":/tray/lista1.svg"));
}

QIcon Ikony::Obraz(int indeks) const {
    if (indeks == 5) return zamknij_;
    if (indeks < 0 || indeks >= static_cast<int>(normalne_.size())) return normalne_.front();
    return normalne_[static_cast<std::size_t>(indeks)];
}

QIcon Ikony::Lista(int indeks) const { return indeks == 1 ? lista1_ : lista0_; }

}  // namespace tamrisk::tray
