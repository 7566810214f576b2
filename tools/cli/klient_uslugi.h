#pragma once

// A blocking client of the service's line protocol for a terminal program: connect to
// 127.0.0.1, read lines with a time limit, write commands.
//
// Threading: one thread (the program's main thread); Qt's blocking socket calls.

#include <QTcpSocket>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tamrisk::narzedzia {

// A line of the service: "@SERVER:" + rest, or a reply ("400 Unknown Command").
struct LiniaUslugi {
    std::string tekst;       // the whole line, without its end
    bool serwer = false;     // begins with "@SERVER:" (key compared without regard to case)
    std::string reszta;      // for a server line: what follows ':' with blanks trimmed
};
LiniaUslugi RozbierzLinie(const std::string& linia);

class KlientUslugi {
public:
    // False with a message when the service does not answer on the port.
    bool Polacz(std::uint16_t port, std::chrono::milliseconds limit, std::string& blad);
    // The next line, or nothing when the time ran out or the connection closed
    // (Zamkniete() tells which).
    std::optional<std::string> CzytajLinie(std::chrono::milliseconds limit);
    bool Zamkniete() const { return zamkniete_; }
    bool Wyslij(const std::string& linia);

private:
    QTcpSocket gniazdo_;
    std::string bufor_;
    bool zamkniete_ = false;
};

}  // namespace tamrisk::narzedzia
