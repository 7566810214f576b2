/*
 * Runs the loopback command server. NowePolaczenie admits sockets into the oldest-first client
 * list, and CzytajOd passes their bytes through each client's BuforLinii. Wykonaj screens each
 * line and sends it to ObslugaPolecen, and Wyslij writes replies, dropping clients that fall too
 * far behind. Since any send can remove a client, callers look the client up again by its socket
 * through Znajdz. Odlacz aborts and removes a client; Usun only forgets it and schedules its
 * socket for deletion.
 */
#include "service/serwer_polecen.h"

#include <QHostAddress>

#include <algorithm>

namespace tamrisk {

SerwerPolecen::SerwerPolecen(ObslugaPolecen& obsluga, QObject* rodzic) : QObject(rodzic), obsluga_(obsluga) {
    // This also caps Qt's queue of accepted but unclaimed sockets at the client limit.
    serwer_.setMaxPendingConnections(static_cast<int>(kMaksKlientow));
    connect(&serwer_, &QTcpServer::newConnection, this, &SerwerPolecen::NowePolaczenie);
}

SerwerPolecen::~SerwerPolecen() { Zamknij(); }

bool SerwerPolecen::Nasluchuj(std::uint16_t port, std::string& blad) {
    if (serwer_.listen(QHostAddress::LocalHost, port)) return true;
    blad = serwer_.errorString().toStdString();
    return false;
}

std::uint16_t SerwerPolecen::Port() const { return serwer_.serverPort(); }

void SerwerPolecen::Zamknij() {
    serwer_.close();
    for (auto& k : klienci_) {
        if (k->gniazdo) {
            // This object's connections are cut first, so the abort's disconnected signal cannot
            // reach Usun while the list is being walked.
            k->gniazdo->disconnect(this);
            k->gniazdo->abort();
            k->gniazdo->deleteLater();
        }
    }
    klienci_.clear();
}

SerwerPolecen::Klient* SerwerPolecen::Znajdz(QTcpSocket* s) {
    for (auto& k : klienci_) {
        if (k->gniazdo == s) return k.get();
    }
    return nullptr;
}

void SerwerPolecen::NowePolaczenie() {
    while (QTcpSocket* s = serwer_.nextPendingConnection()) {
        // When all 32 places are taken, the first client that never sent a line makes room; it is
        // the oldest such client because new clients are appended. If every client has spoken, the
        // newcomer is aborted.
        if (klienci_.size() >= kMaksKlientow) {
            auto cichy = std::find_if(klienci_.begin(), klienci_.end(), [](const auto& k) { return !k->mowil; });
            if (cichy == klienci_.end()) {
                s->abort();
                s->deleteLater();
                continue;
            }
            Odlacz(cichy->get());
        }
        auto k = std::make_unique<Klient>();
        k->gniazdo = s;
        klienci_.push_back(std::move(k));
        // The lambdas capture the socket rather than the Klient, so a signal that arrives after
        // the client was removed finds nothing and does nothing.
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            if (Klient* kl = Znajdz(s)) CzytajOd(kl);
        });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (Klient* kl = Znajdz(s)) Usun(kl);
        });
        // The read buffer is kept at 64 KiB until CzytajOd drains it.
        s->setReadBufferSize(64 * 1024);
        Wyslij(s, "@SERVER:STARTED");
        obsluga_.NowyKlient();
    }
}

void SerwerPolecen::CzytajOd(Klient* k) {
    // The QPointer ends the loop once the socket is destroyed; a client that was dropped but not
    // yet deleted is caught by the Znajdz check below.
    QPointer<QTcpSocket> s = k->gniazdo;
    std::vector<std::string> linie;
    while (s && s->bytesAvailable() > 0) {
        char blok[4096];
        const qint64 n = s->read(blok, sizeof blok);
        if (n <= 0) break;
        linie.clear();
        // On overflow, the lines already cut from this block are never run.
        if (!k->bufor.Dodaj(std::string_view(blok, static_cast<std::size_t>(n)), linie)) {
            Odlacz(k);
            return;
        }
        for (const auto& linia : linie) {
            if (!Wykonaj(k, linia)) return;
            // A command may have dropped this client (a broadcast it could not take).
            if (!s || !Znajdz(s)) return;
        }
    }
}

bool SerwerPolecen::Wykonaj(Klient* klient, const std::string& linia) {
    // Only lines sent before the client's first accepted line are screened; after that, HTTP-like
    // text is parsed as a command.
    if (!klient->mowil && WygladaNaHttp(linia)) {
        Odlacz(klient);
        return false;
    }
    klient->mowil = true;
    // From here on the client may go away inside any call (a broadcast it could not
    // take): it is only reached through its socket.
    QTcpSocket* const k = klient->gniazdo;
    const Polecenie p = RozbierzPolecenie(linia);
    try {
        switch (p.rodzaj) {
            case RodzajPolecenia::Pobierz: obsluga_.Pobierz(); break;
            case RodzajPolecenia::PobierzMax: obsluga_.PobierzMax(); break;
            case RodzajPolecenia::Regw: {
                const std::string blad = obsluga_.Regw(p.arg1, p.arg2);
                if (!blad.empty()) Wyslij(k, "500 " + JednaLinia(blad));
                break;
            }
            // A missing or non-numeric count means 1; "COFNIJ 3" passes 3.
            case RodzajPolecenia::Cofnij: obsluga_.Cofnij(LiczbaLubDomyslna(p.arg1, 1)); break;
            case RodzajPolecenia::Kasuj: obsluga_.Kasuj(LiczbaLubDomyslna(p.arg1, 40000005)); break;
            // Only an exact "ON" switches the group on; "on" or any other word switches it off.
            case RodzajPolecenia::Akt: obsluga_.Akt(p.arg1 == "ON", p.arg2); break;
            case RodzajPolecenia::Get:
            case RodzajPolecenia::Debug: break;
            case RodzajPolecenia::Lookup:
                Wyslij(k, "201 Data follows");
                // The word is echoed with ": " after it and nothing else.
                Wyslij(k, JednaLinia(p.arg1) + ": ");
                Wyslij(k, "Koniec");
                Wyslij(k, obsluga_.DataICzas());
                break;
            case RodzajPolecenia::Help: Wyslij(k, "100 Help follows"); break;
            case RodzajPolecenia::Nieznane: Wyslij(k, "400 Unknown Command"); break;
        }
    } catch (const std::exception& e) {
        // The client is looked up again because this reply itself may already have dropped it.
        Wyslij(k, "500 " + JednaLinia(e.what()));
        if (Klient* kl = Znajdz(k)) Odlacz(kl);
        return false;
    }
    return true;
}

void SerwerPolecen::Wyslij(QTcpSocket* s, const std::string& linia) {
    // Through Znajdz, sending to a null or removed socket does nothing.
    Klient* k = s ? Znajdz(s) : nullptr;
    if (!k || !k->gniazdo) return;
    const std::string dane = linia + "\r\n";
    if (k->gniazdo->write(dane.data(), static_cast<qint64>(dane.size())) < 0 ||
        k->gniazdo->bytesToWrite() > kMaksZaleglychBajtow) {
        Odlacz(k);
    }
}

void SerwerPolecen::Rozglos(const std::string& wartosc) {
    const std::string linia = "@SERVER:" + JednaLinia(wartosc);
    std::vector<QPointer<QTcpSocket>> gniazda;
    // The sockets are copied first because Wyslij may erase clients from klienci_ during the loop.
    for (const auto& k : klienci_) gniazda.push_back(k->gniazdo);
    for (const auto& s : gniazda) {
        Wyslij(s, linia);
    }
}

void SerwerPolecen::Odlacz(Klient* k) {
    // The socket is kept because Usun destroys the Klient that holds it.
    QPointer<QTcpSocket> s = k->gniazdo;
    Usun(k);
    if (s) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void SerwerPolecen::Usun(Klient* k) {
    QTcpSocket* s = k->gniazdo;
    // This destroys the Klient, so k must not be used afterwards. The socket is only scheduled for
    // deletion, so callers further up the stack can still touch it during this event.
    klienci_.remove_if([k](const auto& x) { return x.get() == k; });
    if (s) s->deleteLater();
}

}  // namespace tamrisk
