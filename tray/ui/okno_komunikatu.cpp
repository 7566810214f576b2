/*
 * A resizable, always-on-top tool window fetches one URL through PobieranieStrony as soon as it is
 * constructed. The result is shown in a QTextBrowser that loads no further resources. Content is
 * decoded by its HTML charset, with UTF-8 as the fallback. It is shown as plain text for
 * text/plain, otherwise as HTML with the reported address as base, and zaladowano reports success
 * or the error page. Links never navigate inside the window; http, https and mailto links go to
 * Rozmowy::Otworz. The bottom bar has no layout, so its two buttons are placed by hand.
 */
#include "tray/ui/okno_komunikatu.h"

#include <QEvent>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "tray/ui/pobieranie_strony.h"
#include "tray/ui/rozmowy.h"

namespace tamrisk::tray {
namespace {

// Rich text without anything fetched behind the user's back: no images, style
// sheets or other resources from files or the network.
class WidokStrony : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // An empty variant for every resource type keeps images, style sheets and anything else the
    // page references from being read.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

constexpr int kWysokoscPaska = 41;

}  // namespace

OknoKomunikatu::OknoKomunikatu(const QUrl& adres, Rozmowy& rozmowy, QWidget* rodzic)
    : QDialog(rodzic, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      adres_(adres),
      rozmowy_(rozmowy) {
    setWindowTitle(QStringLiteral("Informacja od Harvenco"));
    setSizeGripEnabled(true);
    resize(900, 640);

    auto* uklad = new QVBoxLayout(this);
    uklad->setContentsMargins(0, 0, 0, 0);
    uklad->setSpacing(0);
    przegladarka_ = new WidokStrony(this);
    // With both link options off, a click only emits anchorClicked, and the view stays on the
    // fetched page.
    przegladarka_->setOpenLinks(false);
    przegladarka_->setOpenExternalLinks(false);
    przegladarka_->setPlaceholderText(QStringLiteral("Wczytywanie strony…"));
    connect(przegladarka_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        // Relative links resolve against the window's own URL. The scheme is compared in lower
        // case, so "HTTPS" passes too, and every other scheme is ignored.
        const QUrl pelny = adres_.resolved(link);
        const QString s = pelny.scheme().toLower();
        if (s == "http" || s == "https" || s == "mailto") rozmowy_.Otworz(pelny);
    });
    uklad->addWidget(przegladarka_, 1);

    pasek_ = new QWidget(this);
    pasek_->setFixedHeight(kWysokoscPaska);
    zamknij_ = new QPushButton(QStringLiteral("Zamknij"), pasek_);
    wPrzegladarce_ = new QPushButton(QStringLiteral("Otwórz w przeglądarce"), pasek_);
    connect(zamknij_, &QPushButton::clicked, this, &QDialog::reject);
    connect(wPrzegladarce_, &QPushButton::clicked, this, [this] { rozmowy_.Otworz(adres_); });
    uklad->addWidget(pasek_);

    pobieranie_ = new PobieranieStrony(this);
    connect(pobieranie_, &PobieranieStrony::gotowe, this,
            [this](const QByteArray& tresc, const QString& typ, const QUrl& adres) {
                QStringDecoder dekoder = QStringDecoder::decoderForHtml(tresc);
                // When no valid decoder results, the bytes are read as UTF-8.
                const QString tekst = dekoder.isValid() ? dekoder.decode(tresc) : QString::fromUtf8(tresc);
                if (typ.startsWith(QStringLiteral("text/plain"))) {
                    przegladarka_->setPlainText(tekst);
                } else {
                    // The address reported with the content becomes the base for relative
                    // references; loadResource still returns nothing for them.
                    przegladarka_->document()->setBaseUrl(adres);
                    przegladarka_->setHtml(tekst);
                }
                emit zaladowano(true);
            });
    connect(pobieranie_, &PobieranieStrony::blad, this, [this](const QString& opis) {
        // The address and the error text are both HTML-escaped before they go into the message
        // markup.
        przegladarka_->setHtml(QStringLiteral("<p>Nie udało się wczytać strony <b>%1</b>: %2.</p>"
                                              "<p>Możesz otworzyć ją w przeglądarce.</p>")
                                   .arg(adres_.toString().toHtmlEscaped(), opis.toHtmlEscaped()));
        emit zaladowano(false);
    });
    pobieranie_->Pobierz(adres_);
}

// Positions are recomputed from the current width. Example: in a window 900 wide, a Zamknij hint
// of 80 by 30 gives width 90, x 710 and y 5, and the other button ends 12 pixels left of x 710.
void OknoKomunikatu::UlozPrzyciski() {
    // "Zamknij" 100 pixels from the window's right edge; the browser button beside it.
    const int y = (kWysokoscPaska - zamknij_->sizeHint().height()) / 2;
    const int szer = std::max(zamknij_->sizeHint().width(), 90);
    zamknij_->setGeometry(width() - 100 - szer, y, szer, zamknij_->sizeHint().height());
    const int szerP = wPrzegladarce_->sizeHint().width();
    wPrzegladarce_->setGeometry(zamknij_->x() - 12 - szerP, y, szerP, wPrzegladarce_->sizeHint().height());
}

void OknoKomunikatu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    UlozPrzyciski();
}

void OknoKomunikatu::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    UlozPrzyciski();
}

void OknoKomunikatu::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // The buttons are placed again each time the window becomes active, besides on show and
    // resize.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) UlozPrzyciski();
}

}  // namespace tamrisk::tray
