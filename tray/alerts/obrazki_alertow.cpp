/*
 * Draws alert and menu pictures from SVG resources into transparent pixmaps. SciezkaObrazka maps a
 * picture kind and trend to a resource path; ObrazekAlertuPixmapa renders it for a device pixel
 * ratio; IkonaTrendu bundles two sizes into an icon.
 */
#include "tray/alerts/obrazki_alertow.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tamrisk::tray {

QString SciezkaObrazka(RodzajObrazka rodzaj, Trend trend) {
    if (rodzaj == RodzajObrazka::Pasek) return QStringLiteral(":/alerty/pasek.svg");
    // Any trend other than rise or fall gives "bez_zmian". For example, Wzrost with TrendDuzy
    // gives ":/alerty/trend_wzrost_duzy.svg"; the strip ignores the trend.
    const char* kierunek = trend == Trend::Wzrost ? "wzrost" : trend == Trend::Spadek ? "spadek" : "bez_zmian";
    return QStringLiteral(":/alerty/trend_%1_%2.svg")
        .arg(QLatin1String(kierunek), rodzaj == RodzajObrazka::TrendDuzy ? QStringLiteral("duzy")
                                                                          : QStringLiteral("maly"));
}

QPixmap ObrazekAlertuPixmapa(RodzajObrazka rodzaj, Trend trend, QSize rozmiar, qreal skala) {
    // The pixmap has rozmiar × skala device pixels and paints at rozmiar logical pixels. For
    // example, 16x16 at ratio 2.0 holds 32x32 pixels.
    QPixmap pixmapa(rozmiar * skala);
    pixmapa.setDevicePixelRatio(skala);
    pixmapa.fill(Qt::transparent);
    QSvgRenderer renderer(SciezkaObrazka(rodzaj, trend));
    QPainter painter(&pixmapa);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(rozmiar)));
    return pixmapa;
}

QIcon IkonaTrendu(Trend trend) {
    QIcon ikona;
    ikona.addPixmap(ObrazekAlertuPixmapa(RodzajObrazka::TrendMaly, trend, QSize(16, 16)));
    ikona.addPixmap(ObrazekAlertuPixmapa(RodzajObrazka::TrendMaly, trend, QSize(32, 32)));
    return ikona;
}

}  // namespace tamrisk::tray
