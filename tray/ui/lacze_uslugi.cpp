/*
 * Keeps one TCP connection to the local service and splits what arrives into lines. Lines go in
 * order to the Obsluga callback, and a lost connection is queued as its own entry for Utrata.
 * Polacz starts an attempt guarded by a one-shot timeout. The socket's change to unconnected
 * drives Rozlaczono, which queues the loss after a real connection and schedules the next attempt
 * with a doubling delay. Czytaj and Wznow feed Przetwarzaj, the only place the queue is drained.
 */
#include "tray/ui/lacze_uslugi.h"

#include <QHostAddress>

#include <algorithm>

#include "tray/model/polecenia.h"

namespace tamrisk::tray {

LaczeUslugi::LaczeUslugi(std::uint16_t port, Obsluga obsluga, Utrata utrata, QObject* rodzic)
    : QObject(rodzic), port_(port), obsluga_(std::move(obsluga)), utrata_(std::move(utrata)) {
    ponow_.setSingleShot(true);
    limitPolaczenia_.setSingleShot(true);
    limitPolaczenia_.setInterval(kCzasPolaczeniaMs);
    connect(&ponow_, &QTimer::timeout, this, &LaczeUslugi::Polacz);
    connect(&limitPolaczenia_, &QTimer::timeout, this, [this] {
        // Aborting a stuck attempt sends the socket to UnconnectedState, which runs Rozlaczono and
        // so schedules the retry.
        if (gniazdo_.state() != QAbstractSocket::ConnectedState) gniazdo_.abort();
    });
    connect(&gniazdo_, &QTcpSocket::connected, this, &LaczeUslugi::Polaczono);
    connect(&gniazdo_, &QTcpSocket::readyRead, this, &LaczeUslugi::Czytaj);
    connect(&gniazdo_, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState) Rozlaczono();
    });
}

LaczeUslugi::~LaczeUslugi() {
    // The socket reports its own closing while it is destroyed, after the members
    // its handlers use: nothing of it may reach them any more.
    gniazdo_.disconnect(this);
    gniazdo_.abort();
}

void LaczeUslugi::Start() {
    // Only before the first attempt; every later attempt comes from the retry timer.
    if (proby_ == 0) Polacz();
}

void LaczeUslugi::Polacz() {
    // A connection already in progress or established is left alone, so a late retry does not
    // start a second one.
    if (gniazdo_.state() != QAbstractSocket::UnconnectedState) return;
    ++proby_;
    // A partial line left from the previous connection is dropped, so it cannot join the new
    // stream's first line.
    bufor_.clear();
    limitPolaczenia_.start();
    gniazdo_.connectToHost(QHostAddress(QHostAddress::LocalHost), port_);
}

void LaczeUslugi::Polaczono() {
    limitPolaczenia_.stop();
    bylPolaczony_ = true;
    // Connecting leaves the retry interval unchanged; only ResetujOdstep brings it back to the
    // first value.
    Wyslij(polecenie::kDebug);
}

void LaczeUslugi::Rozlaczono() {
    limitPolaczenia_.stop();
    if (bylPolaczony_) {
        bylPolaczony_ = false;
        // Only an established connection queues a loss. Failed attempts just retry, so Utrata runs
        // once per lost connection.
        kolejka_.push_back({true, {}});
        // Not from inside the socket's own signal: the handler may use the socket.
        QTimer::singleShot(0, this, &LaczeUslugi::Przetwarzaj);
    }
    // While a retry is pending, another disconnect notice neither restarts it nor doubles the
    // delay. Successive delays run 1000, 2000, 4000, 8000, 10000, 10000 ms.
    if (!ponow_.isActive()) {
        ponow_.start(odstep_);
        odstep_ = std::min(odstep_ * 2, kMaksOdstepMs);
    }
}

void LaczeUslugi::Czytaj() {
    const QByteArray dane = gniazdo_.readAll();
    bufor_.append(dane.constData(), static_cast<std::size_t>(dane.size()));
    std::size_t poczatek = 0;
    for (;;) {
        const std::size_t lf = bufor_.find('\n', poczatek);
        if (lf == std::string::npos) break;
        std::string linia = bufor_.substr(poczatek, lf - poczatek);
        poczatek = lf + 1;
        // Both CR LF and bare LF line ends are accepted.
        if (!linia.empty() && linia.back() == '\r') linia.pop_back();
        if (linia.size() > static_cast<std::size_t>(kMaksDlugoscLinii)) {
            // An over-long line counts as a failure of the connection.
            bufor_.clear();
            // Lines already queued from this read stay ahead of any loss entry added later.
            gniazdo_.abort();
            return;
        }
        kolejka_.push_back({false, std::move(linia)});
    }
    bufor_.erase(0, poczatek);
    // An unterminated remainder may be one line limit plus a trailing CR. For example, 16385 bytes
    // are kept, while 16386 end the connection.
    if (bufor_.size() > static_cast<std::size_t>(kMaksDlugoscLinii) + 1) {
        bufor_.clear();
        gniazdo_.abort();
        return;
    }
    Przetwarzaj();
}

void LaczeUslugi::Przetwarzaj() {
    // A modal window inside a handler runs this again from its own event loop:
    // the queue waits for the handler instead.
    if (wTrakcie_) return;
    // A held link stops the loop between entries, and what remains waits for Wznow.
    while (wstrzymania_ == 0 && !kolejka_.empty()) {
        Pozycja p = std::move(kolejka_.front());
        kolejka_.pop_front();
        wTrakcie_ = true;
        if (p.utrata) {
            if (utrata_) utrata_();
        } else if (obsluga_) {
            obsluga_(p.linia);
        }
        wTrakcie_ = false;
    }
}

void LaczeUslugi::Wstrzymaj() { ++wstrzymania_; }

void LaczeUslugi::Wznow() {
    if (wstrzymania_ > 0) --wstrzymania_;
    // The count never drops below zero. Draining is scheduled through the event loop instead of
    // running handlers inside the caller.
    if (wstrzymania_ == 0) QTimer::singleShot(0, this, &LaczeUslugi::Przetwarzaj);
}

bool LaczeUslugi::Wyslij(std::string_view polecenie) {
    if (gniazdo_.state() != QAbstractSocket::ConnectedState) return false;
    const std::string linia = polecenie::NaWire(polecenie) + "\r\n";
    // True only when the whole line entered the socket's write buffer, which does not show that
    // the service read it.
    return gniazdo_.write(linia.data(), static_cast<qint64>(linia.size())) == static_cast<qint64>(linia.size());
}

}  // namespace tamrisk::tray
