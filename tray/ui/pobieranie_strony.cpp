/*
 * Fetches one web page for its caller and reports the result through exactly one of the gotowe or
 * blad signals. Pobierz starts the GET and the overall timer limit_. The readyRead and finished
 * handlers collect the body into tresc_. The fetch ends either in the finished handler, which
 * emits gotowe, or in Zakoncz, which emits blad; koniec_ keeps the second of these from ending the
 * fetch again.
 */
#include "tray/ui/pobieranie_strony.h"

#include <QNetworkRequest>

namespace tamrisk::tray {

PobieranieStrony::PobieranieStrony(QObject* rodzic) : QObject(rodzic) {
    limit_.setSingleShot(true);
    // When the total time runs out, Zakoncz aborts the reply and reports blad.
    connect(&limit_, &QTimer::timeout, this, [this] { Zakoncz(QStringLiteral("przekroczono czas pobierania")); });
}

void PobieranieStrony::Pobierz(const QUrl& adres) {
    const QString schemat = adres.scheme().toLower();
    if (!adres.isValid() || (schemat != "http" && schemat != "https")) {
        // The zero-delay timer emits blad from the event loop after Pobierz returns, as a network
        // failure would be.
        QTimer::singleShot(0, this, [this, adres] { Zakoncz("nieobsługiwany adres: " + adres.toString()); });
        return;
    }
    QNetworkRequest zadanie(adres);
    zadanie.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    zadanie.setMaximumRedirectsAllowed(5);
    // The transfer timeout catches a stalled transfer, while limit_ caps the whole fetch.
    zadanie.setTransferTimeout(kMaksCzasMs);
    odpowiedz_ = siec_.get(zadanie);
    limit_.start(kMaksCzasMs);
    connect(odpowiedz_, &QNetworkReply::readyRead, this, [this] {
        if (!odpowiedz_) return;
        // Reads at most one byte past the limit. For example, with 1048570 bytes held it reads up
        // to 7, so an oversized page reaches 1048577 bytes and fails the size check.
        tresc_ += odpowiedz_->read(kMaksRozmiar + 1 - tresc_.size());
        if (tresc_.size() > kMaksRozmiar) Zakoncz(QStringLiteral("strona jest za duża"));
    });
    connect(odpowiedz_, &QNetworkReply::finished, this, [this] {
        if (!odpowiedz_ || koniec_) return;
        if (odpowiedz_->error() != QNetworkReply::NoError) {
            Zakoncz(odpowiedz_->errorString());
            return;
        }
        tresc_ += odpowiedz_->read(kMaksRozmiar + 1 - tresc_.size());
        if (tresc_.size() > kMaksRozmiar) {
            Zakoncz(QStringLiteral("strona jest za duża"));
            return;
        }
        koniec_ = true;
        limit_.stop();
        const QString typ = odpowiedz_->header(QNetworkRequest::ContentTypeHeader).toString();
        // This is the final address, after any redirects.
        const QUrl adres = odpowiedz_->url();
        odpowiedz_->deleteLater();
        emit gotowe(tresc_, typ, adres);
    });
}

void PobieranieStrony::Zakoncz(const QString& opisBledu) {
    if (koniec_) return;
    koniec_ = true;
    limit_.stop();
    if (odpowiedz_) {
        // Disconnecting first keeps the finished signal that abort emits from reaching the
        // handlers above.
        odpowiedz_->disconnect(this);
        odpowiedz_->abort();
        odpowiedz_->deleteLater();
    }
    emit blad(opisBledu);
}

}  // namespace tamrisk::tray
