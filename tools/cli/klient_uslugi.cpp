/*
 * Parses the service's lines and runs a blocking TCP client for them on top of QTcpSocket.
 * RozbierzLinie splits off the "@SERVER:" key, letter case ignored, from the rest of the line.
 * KlientUslugi must be connected with Polacz before reading or writing. CzytajLinie keeps bytes
 * that came after a line end in bufor_, so the next call returns them first. zamkniete_ is set
 * once a failed wait finds the socket no longer connected, and it stays set.
 */
#include "tools/cli/klient_uslugi.h"

#include <QDeadlineTimer>
#include <QHostAddress>

#include <cctype>

namespace tamrisk::narzedzia {

namespace {

// Only spaces are trimmed; tabs and other blanks stay.
std::string Przytnij(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// The key is trimmed and upper-cased before the compare: "@server : STARTED" gives klucz "SERVER"
// and reszta "STARTED". Any other line keeps serwer false and an empty reszta.
LiniaUslugi RozbierzLinie(const std::string& linia) {
    LiniaUslugi l;
    l.tekst = linia;
    if (linia.empty() || linia[0] != '@') return l;
    const auto d = linia.find(':');
    if (d == std::string::npos) return l;
    std::string klucz = Przytnij(linia.substr(1, d - 1));
    for (auto& c : klucz) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (klucz != "SERVER") return l;
    l.serwer = true;
    l.reszta = Przytnij(linia.substr(d + 1));
    return l;
}

bool KlientUslugi::Polacz(std::uint16_t port, std::chrono::milliseconds limit, std::string& blad) {
    gniazdo_.connectToHost(QHostAddress::LocalHost, port);
    if (!gniazdo_.waitForConnected(static_cast<int>(limit.count()))) {
        blad = gniazdo_.errorString().toStdString();
        return false;
    }
    return true;
}

std::optional<std::string> KlientUslugi::CzytajLinie(std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    for (;;) {
        // A line already in the buffer is returned before the closed and deadline checks, so lines
        // received before a close are still delivered.
        if (const auto lf = bufor_.find('\n'); lf != std::string::npos) {
            std::string linia = bufor_.substr(0, lf);
            bufor_.erase(0, lf + 1);
            // Drops the carriage return of a "\r\n" ending.
            if (!linia.empty() && linia.back() == '\r') linia.pop_back();
            return linia;
        }
        if (zamkniete_ || termin.hasExpired()) return std::nullopt;
        // The wait gets at least 1 ms, because a remaining time of 0 or -1 would not be a bounded
        // wait.
        if (gniazdo_.bytesAvailable() == 0 && !gniazdo_.waitForReadyRead(static_cast<int>(std::max<qint64>(termin.remainingTime(), 1)))) {
            if (gniazdo_.state() != QAbstractSocket::ConnectedState) zamkniete_ = true;
            if (zamkniete_ || termin.hasExpired()) {
                // When the wait fails but bytes are still pending, the loop goes on and reads them
                // with readAll before giving up.
                if (gniazdo_.bytesAvailable() == 0) return std::nullopt;
            }
        }
        const QByteArray d = gniazdo_.readAll();
        bufor_.append(d.constData(), static_cast<std::size_t>(d.size()));
    }
}

// Returns true only if write took every byte, and they were then flushed within 5 s or none are
// left to write.
bool KlientUslugi::Wyslij(const std::string& linia) {
    const std::string dane = linia + "\r\n";
    if (gniazdo_.write(dane.data(), static_cast<qint64>(dane.size())) != static_cast<qint64>(dane.size())) return false;
    return gniazdo_.waitForBytesWritten(5000) || gniazdo_.bytesToWrite() == 0;
}

}  // namespace tamrisk::narzedzia
