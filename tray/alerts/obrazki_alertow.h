#pragma once

// The alerts' and the preview menu's pictures, drawn from the SVG files compiled in
// as Qt resources: the vertical strip, the large and the small trend pictures.

#include <QIcon>
#include <QPixmap>
#include <QSize>

#include "portfolio/trend.h"
#include "portfolio/uklad_alertu.h"

namespace tamrisk::tray {

// Resource path of a picture.
QString SciezkaObrazka(RodzajObrazka rodzaj, Trend trend);

// The picture rendered at `rozmiar` (logical pixels) for a device pixel ratio.
QPixmap ObrazekAlertuPixmapa(RodzajObrazka rodzaj, Trend trend, QSize rozmiar, qreal skala = 1.0);

// The preview menu's trend icon (the small pictures at 16 and 32 pixels).
QIcon IkonaTrendu(Trend trend);

}  // namespace tamrisk::tray
