#pragma once

// The command server: 127.0.0.1 only, line protocol, replies and broadcasts.
//
// Threading: everything runs on the thread that owns the object (the service's
// main thread), with Qt's asynchronous sockets; a command therefore runs on the
// main thread between two events, one at a time, and nothing here locks.
//
// Limits against hostile local clients (any local program, and any web page
// through a browser, can reach a loopback port):
// - a line longer than kMaksDlugoscLinii closes its connection;
// - a connection whose first line is an HTTP request line or header is closed
//   before anything is executed;
// - at most kMaksKlientow connections; when full, the oldest connection that has
//   never sent a line makes room, otherwise the newcomer is refused;
// - a client that does not read and lets kMaksZaleglychBajtow pile up for it is
//   dropped instead of growing the service's memory.

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "service/protokol.h"

namespace tamrisk {

inline constexpr std::size_t kMaksKlientow = 32;
inline constexpr qint64 kMaksZaleglychBajtow = 1 << 20;

// What the commands do; the server handles GET, DEBUG, Lookup, Help and unknown words.
class ObslugaPolecen {
public:
    virtual ~ObslugaPolecen() = default;
    // A client was announced ("@SERVER:STARTED" already sent to it).
    virtual void NowyKlient() = 0;
    virtual void Pobierz() = 0;
    virtual void PobierzMax() = 0;
    // Empty when done; otherwise the error text for the client (nothing changed).
    virtual std::string Regw(const std::string& nazwa, const std::string& wartosc) = 0;
    virtual void Cofnij(std::int64_t dni) = 0;
    virtual void Kasuj(std::int64_t id) = 0;
    virtual void Akt(bool wlacz, const std::string& grupa) = 0;
    // The short local date and time for Lookup's last line.
    virtual std::string DataICzas() = 0;
};

class SerwerPolecen : public QObject {
    Q_OBJECT
public:
    SerwerPolecen(ObslugaPolecen& obsluga, QObject* rodzic = nullptr);
    ~SerwerPolecen() override;

    // Listens on 127.0.0.1:port (0 = any free port). False with the reason in `blad`.
    bool Nasluchuj(std::uint16_t port, std::string& blad);
    std::uint16_t Port() const;
    void Zamknij();

    // `Broadcast`: "@SERVER:" + value to every client; a failing client is skipped.
    void Rozglos(const std::string& wartosc);
    std::size_t LiczbaKlientow() const { return klienci_.size(); }

private:
    struct Klient {
        QPointer<QTcpSocket> gniazdo;
        BuforLinii bufor;
        bool mowil = false;  // has sent at least one line
    };

    void NowePolaczenie();
    void CzytajOd(Klient* k);
    // False when the connection was closed by the line.
    bool Wykonaj(Klient* k, const std::string& linia);
    void Wyslij(QTcpSocket* s, const std::string& linia);
    void Odlacz(Klient* k);
    void Usun(Klient* k);
    Klient* Znajdz(QTcpSocket* s);

    ObslugaPolecen& obsluga_;
    QTcpServer serwer_;
    std::list<std::unique_ptr<Klient>> klienci_;  // oldest first
};

}  // namespace tamrisk
