#pragma once

// The reachability test of the schedule: one DNS A query for the data-server host,
// sent over UDP to a chosen server ("address" or "address:port", so tests can answer
// on a loopback port), recursion desired.
//
// The packet code is plain functions (bounds-checked; tested with hostile replies);
// `TestDns` sends and waits on the thread that owns it (the service's main thread).

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/opoznienia.h"

namespace tamrisk {

// The query packet, or nothing for a name that cannot be one (empty label, a label
// over 63 bytes, a name over 253 bytes).
std::optional<std::string> ZapytanieDnsA(std::string_view nazwa, std::uint16_t id);

// True when `pakiet` is the reply to query `id`, without an error code, and carries
// at least one A record (class IN, four bytes of address). Reads nothing outside the
// packet.
bool OdpowiedzMaRekordA(std::string_view pakiet, std::uint16_t id);

struct AdresSerwera {
    QHostAddress adres;
    std::uint16_t port = 53;
};
// "1.2.3.4", "1.2.3.4:5353", "::1", "[::1]:5353"; nothing when not an address.
std::optional<AdresSerwera> CzytajAdresSerweraDns(std::string_view tekst);

// The host part of the `DataServer` setting ("host" or "host:port").
std::string NazwaHostaSerwera(std::string_view serwerDanych);

class TestDns : public QObject {
    Q_OBJECT
public:
    explicit TestDns(QObject* rodzic = nullptr);

    // Starts one test; `zakonczony` follows once (also on a bad setting). A host that
    // is an address needs no name resolution and counts as reachable at once.
    void Start(const std::string& host, const std::string& serwerDns, int limitMs = Ms(kLimitOdpowiedziDns));
    bool Trwa() const { return trwa_; }

signals:
    void zakonczony(bool osiagalny);

private:
    void Koniec(bool osiagalny);
    void Czytaj();

    QUdpSocket gniazdo_;
    QTimer limit_;
    std::uint16_t id_ = 0;
    bool trwa_ = false;
};

}  // namespace tamrisk
