#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "common/result.h"
#include "tools/dataserver/awarie.h"
#include "tools/dataserver/model.h"

namespace tamrisk::dataserver {

struct OpcjeSerwera {
    std::optional<int> dzisiaj;               // default: the data folder's "today"
    std::map<Koncowka, Awaria> stale;         // faults for every request of an endpoint
    std::chrono::milliseconds przestoj{12000};  // how long "cisza" keeps silent
};

// The sample data server on 127.0.0.1: the seven endpoints under /Mody/PRO/, the same
// endpoints under /przekierowane/Mody/PRO/ (where the redirect fault points; never
// faulty), and the control requests under /control/. Requests are served on
// cpp-httplib's worker threads; the state (today, armed faults) is guarded by a mutex.
// One line per request goes to stderr.
class SerwerDanych {
public:
    SerwerDanych(DanePrzykladowe dane, OpcjeSerwera opcje);
    ~SerwerDanych();
    SerwerDanych(const SerwerDanych&) = delete;
    SerwerDanych& operator=(const SerwerDanych&) = delete;

    // Binds 127.0.0.1 only; port 0 picks a free port. Returns the bound port.
    Wynik<int> Zwiaz(int port);
    // Serves until Zatrzymaj(); blocks the calling thread.
    WynikOperacji Sluchaj();
    // Any thread: ends Sluchaj() and wakes replies that are keeping silent.
    void Zatrzymaj();

private:
    struct Wnetrze;
    std::unique_ptr<Wnetrze> w_;
};

}  // namespace tamrisk::dataserver
