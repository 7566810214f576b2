/*
 * Draws a fixed-size about dialog. The background is 300 horizontal blue bands painted in
 * paintEvent. Labels for the title, the picture and a rich-text contact panel sit at fixed
 * positions, with an OK button below. PasTla computes each band's rows and colour from the current
 * height. An event filter on the title label turns its double-click into the optional poDwukliku
 * call and swallows the event.
 */
#include "tray/ui/okno_o_programie.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

#include "tray/ui/ikony.h"

namespace tamrisk::tray {
namespace {

// Halves go to the even neighbour (nearbyint in the default rounding mode).
int ZaokraglijDoParzystej(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

// Band edges use the same formula for i and i + 1, so neighbouring bands share an edge and leave
// no gap. Example at height 342: band 0 covers rows 0 to 1 (1.14 rounds to 1) with blue 50, and
// band 299 runs from 341 to 342 with blue 254 (254.32 rounded).
Pas PasTla(int i, int wysokosc) {
    return {ZaokraglijDoParzystej(i / 300.0 * wysokosc), ZaokraglijDoParzystej((i + 1) / 300.0 * wysokosc),
            ZaokraglijDoParzystej(i / 300.0 * 205 + 50)};
}

OknoOProgramie::OknoOProgramie(const KontaktProducenta& kontakt, QWidget* rodzic)
    : QDialog(rodzic, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("O Programie"));
    setFixedSize(418, 342);

    tytul_ = new QLabel(this);
    tytul_->setGeometry(16, 14, 386, 64);
    tytul_->setText(QStringLiteral("<span style='font-size:26pt; font-weight:bold; color:white'>Tamrisk</span>"
                                   "<br><span style='font-size:10pt; color:#dce9ff'>Aktualizator notowań i portfeli</span>"));
    tytul_->installEventFilter(this);

    auto* bok = new QLabel(this);
    bok->setGeometry(20, 96, 72, 72);
    // The picture is rendered at 64 by 64 and centred by nothing else inside the 72 by 72 label.
    bok->setPixmap(Ikony::ZSvg(QStringLiteral(":/tray/stan1.svg")).pixmap(64, 64));

    auto* panel = new QLabel(this);
    panel->setGeometry(108, 92, 294, 170);
    panel->setWordWrap(true);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    panel->setTextFormat(Qt::RichText);
    panel->setOpenExternalLinks(false);
    panel->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,215); border: 1px solid #0d2f5c;"
                                        " border-radius: 6px; padding: 8px; color: #10243e; }"));
    // Escaping makes the contact strings show as plain text in the rich-text panel, and with
    // external links off nothing in it opens a browser.
    panel->setText(QStringLiteral("<b>Harvenco</b><br>Twórca programu Tamrisk<br><br>"
                                  "Strona: %1<br>Pomoc techniczna: %2<br><br>Wersja: %3")
                       .arg(kontakt.strona.toHtmlEscaped(), kontakt.poczta.toHtmlEscaped(),
                            kontakt.wersja.toHtmlEscaped()));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Sits 16 pixels from the right and bottom edges of the fixed 418 by 342 area.
    ok->setGeometry(418 - 16 - 90, 342 - 16 - 30, 90, 30);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void OknoOProgramie::paintEvent(QPaintEvent*) {
    QPainter m(this);
    const int h = height();
    // The pen and brush share the band's colour, so each band is a solid rectangle spanning the
    // full width.
    for (int i = 0; i < 300; ++i) {
        const Pas p = PasTla(i, h);
        const QColor kolor(0, 0, p.niebieski);
        m.setPen(kolor);
        m.setBrush(kolor);
        m.drawRect(0, p.gora, width(), p.dol - p.gora);
    }
}

bool OknoOProgramie::eventFilter(QObject* obiekt, QEvent* e) {
    if (obiekt == tytul_ && e->type() == QEvent::MouseButtonDblClick) {
        if (poDwukliku) poDwukliku();
        // Returning true keeps the label from seeing the double-click, even when no callback is
        // set.
        return true;
    }
    return QDialog::eventFilter(obiekt, e);
}

}  // namespace tamrisk::tray
