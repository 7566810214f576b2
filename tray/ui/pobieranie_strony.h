#pragma once

// Fetches the page a service message names, for the message window: HTTP(S) GET
// only, at most 1 MiB, at most 10 s in all; redirects stay on http/https. Nothing
// on the page runs: the window shows its HTML as rich text.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

namespace tamrisk::tray {

class PobieranieStrony : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaksRozmiar = 1024 * 1024;
    static constexpr int kMaksCzasMs = 10000;

    explicit PobieranieStrony(QObject* rodzic = nullptr);
    // Starts the fetch; exactly one of gotowe/blad follows (also for an address that
    // is not http or https).
    void Pobierz(const QUrl& adres);

signals:
    void gotowe(const QByteArray& tresc, const QString& typ, const QUrl& adres);
    void blad(const QString& opis);

private:
    void Zakoncz(const QString& opisBledu);
    QNetworkAccessManager siec_;
    QPointer<QNetworkReply> odpowiedz_;
    QTimer limit_;
    QByteArray tresc_;
    bool koniec_ = false;
};

}  // namespace tamrisk::tray
