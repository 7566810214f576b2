#pragma once

// The real AktSRV process on a free loopback port over a temporary data root, and
// a blocking line client for it.

#include <QProcess>
#include <QTcpSocket>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace tamrisk::test {

// A QCoreApplication for the whole test program (QProcess and sockets want one).
void ZapewnijAplikacje();

// The data root under `root` and the machine registry file under it.
std::filesystem::path KatalogDanychPod(const std::filesystem::path& root);
RejestrSystemu RejestrPod(const std::filesystem::path& root);

class ProcesUslugi {
public:
    explicit ProcesUslugi(std::filesystem::path root, std::map<std::string, std::string> srodowisko = {});
    ~ProcesUslugi();

    // Starts AktSRV and waits until it listens. False with the stderr so far in `blad`.
    bool Start(std::string& blad);
    std::uint16_t port() const { return port_; }
    qint64 pid() const { return proces_.processId(); }

    // Waits until stderr holds `tekst` (after `odPozycji` bytes); the position after it.
    std::optional<std::size_t> CzekajNaLog(const std::string& tekst, std::chrono::milliseconds limit,
                                          std::size_t odPozycji = 0);
    const std::string& Log();

    // Signals; Czekaj returns true when the process ended within the limit.
    void Sygnal(int sygnal);
    bool Czekaj(std::chrono::milliseconds limit);
    int KodWyjscia() const { return proces_.exitCode(); }
    // False when a signal ended it (an abort, a crash).
    bool ZakonczonyNormalnie() const { return proces_.exitStatus() == QProcess::NormalExit; }

private:
    std::filesystem::path root_;
    QProcess proces_;
    std::string log_;
    std::uint16_t port_ = 0;
};

class KlientTestowy {
public:
    bool Polacz(std::uint16_t port);
    bool Wyslij(const std::string& bajty);
    // The next line without its end, or nothing (time out or closed).
    std::optional<std::string> Linia(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // The next line that is not a broadcast (a reply to this client).
    std::optional<std::string> Odpowiedz(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Lines until one equals `koniec` (included); nothing when it never comes.
    std::optional<std::vector<std::string>> Do(const std::string& koniec,
                                               std::chrono::milliseconds limit = std::chrono::milliseconds(20000));
    // "@SERVER:STARTED" and the eight SET lines.
    std::vector<std::string> Powitanie();
    // True when the service closed the connection within the limit.
    bool Zamkniety(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // Sends Lookup and reads to its reply: every command before it has run.
    bool Plot();

private:
    std::unique_ptr<QTcpSocket> wsk_ = std::make_unique<QTcpSocket>();  // movable
    std::string bufor_;
};

}  // namespace tamrisk::test
