#pragma once

// What every request needs besides its path and fields: where the server is,
// the proxy choice, the shared cookie store and the reply size limits.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/opoznienia.h"

namespace tamrisk {

// `UstawieniaPolaczenia`: the proxy choice handed to the engine by its creator
// or read by the wizard from its connection page.
struct UstawieniaPolaczenia {
    bool proxyWlaczone = false;
    std::string proxyHost;
    std::uint16_t proxyPort = 8080;
};

// The port text of the connection page or the registry as a port; anything that
// is not a whole number from 0 to 65535 gives 8080.
std::uint16_t PortProxyZTekstu(std::string_view tekst);

inline constexpr std::uint64_t kDomyslnyLimitTekstuMB = 16;

// Upper bounds for a reply kept in memory or written to disk: a reply larger than
// the limit fails the request instead of exhausting memory or disk.
struct LimityOdpowiedzi {
    // Text envelopes: the largest, a whole group's index, is a few MB. The programs
    // take it from the MaxTextReplyMB setting (platform/build_settings.h).
    std::uint64_t tekst = kDomyslnyLimitTekstuMB << 20;
    std::uint64_t archiwum = 2ull << 30;    // quotation and program archives
};

// One cookie store per program instance, shared by the wizard's and the engine's
// requests (libcurl share object). Thread-safe: libcurl locks it through the
// callbacks installed here, so handles on different threads may use it.
class MagazynCiasteczek {
public:
    MagazynCiasteczek();
    ~MagazynCiasteczek();
    MagazynCiasteczek(const MagazynCiasteczek&) = delete;
    MagazynCiasteczek& operator=(const MagazynCiasteczek&) = delete;

    // The CURLSH* to attach to an easy handle (opaque here to keep curl out of headers).
    void* uchwyt() const;

    struct Stan;  // defined in the .cpp; public only for libcurl's lock callbacks

private:
    std::unique_ptr<Stan> stan_;
};

// Everything a request client is configured with.
struct KonfiguracjaPolaczenia {
    std::string hostSerwera;  // "host" or "host:port"; requests go to http://host/path
    UstawieniaPolaczenia polaczenie;
    std::shared_ptr<MagazynCiasteczek> ciasteczka;  // may be null: then cookies live per request
    LimityOdpowiedzi limity;
    // Silence after which a started transfer is abandoned. 10 s in the programs;
    // tests may shorten it to exercise a stalled server without waiting.
    std::chrono::milliseconds ciszaMaks{kCiszaMaks};
};

}  // namespace tamrisk
