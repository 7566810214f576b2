#pragma once

// The link to the service: one TCP connection to 127.0.0.1 and the service's port,
// on Qt's sockets in the UI thread.
//
// Lines are handed to the handler in the order they arrived, one at a time and
// never re-entrantly: a line that arrives while a handler runs (a modal window has
// its own event loop) or while the link is held (Wstrzymaj, for a handler that
// waits for the user without blocking) is queued and handled after it. The loss
// of the connection is queued the same way, so the lines received before it are
// handled first.
//
// Reconnection is paced: the first attempt at once, then 1 s after a failure,
// doubling up to 10 s; "STARTED" (ResetujOdstep) brings it back to 1 s. A connect
// attempt that has not succeeded within 1 s is abandoned.

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace tamrisk::tray {

class LaczeUslugi : public QObject {
    Q_OBJECT
public:
    using Obsluga = std::function<void(const std::string& linia)>;
    using Utrata = std::function<void()>;

    static constexpr int kMaksDlugoscLinii = 16384;
    static constexpr int kCzasPolaczeniaMs = 1000;
    static constexpr int kPierwszyOdstepMs = 1000;
    static constexpr int kMaksOdstepMs = 10000;

    LaczeUslugi(std::uint16_t port, Obsluga obsluga, Utrata utrata, QObject* rodzic = nullptr);
    ~LaczeUslugi() override;

    // Starts connecting (once).
    void Start();
    // `WyslijPolecenie`: one line, CR LF added, 7-bit ASCII. False without a connection.
    bool Wyslij(std::string_view polecenie);
    bool Polaczone() const { return gniazdo_.state() == QAbstractSocket::ConnectedState; }

    // Holds the handling of further lines until Wznow (a handler waiting for the user).
    void Wstrzymaj();
    void Wznow();
    // Back to the first reconnection interval ("STARTED").
    void ResetujOdstep() { odstep_ = kPierwszyOdstepMs; }
    int Odstep() const { return odstep_; }
    int LiczbaProb() const { return proby_; }

private:
    void Polacz();
    void Polaczono();
    void Czytaj();
    void Rozlaczono();
    void Przetwarzaj();

    struct Pozycja {
        bool utrata = false;
        std::string linia;
    };

    std::uint16_t port_;
    Obsluga obsluga_;
    Utrata utrata_;
    QTcpSocket gniazdo_;
    QTimer ponow_;
    QTimer limitPolaczenia_;
    std::string bufor_;
    std::deque<Pozycja> kolejka_;
    bool wTrakcie_ = false;
    int wstrzymania_ = 0;
    bool bylPolaczony_ = false;
    int odstep_ = kPierwszyOdstepMs;
    int proby_ = 0;
};

}  // namespace tamrisk::tray
