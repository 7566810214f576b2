#pragma once

// The waits of the update schedule in one place: the delay a pass asks for before
// the next one, the service's own timers and the request time-outs. The timers and
// the pass's report take whole milliseconds: Ms() gives them.

#include <chrono>
#include <cstdint>

namespace tamrisk {

// Next pass after an ordinary pass; also the delay a pass starts with, and the one the
// service falls back on when a pass never chose its own.
inline constexpr std::chrono::milliseconds kNastepnyPrzebieg = std::chrono::hours{2};
// Next pass after a group's store was built from the full archive.
inline constexpr std::chrono::milliseconds kPoPelnymArchiwum = std::chrono::minutes{1};
// Next pass after a group's procedure ended with a finish text.
inline constexpr std::chrono::milliseconds kPoKomunikacieKonca = std::chrono::hours{1};

// The service: the wait before its start-up work, the first pass after start and the
// next try when the name server gave no answer.
inline constexpr std::chrono::milliseconds kOpoznienieStartuUslugi = std::chrono::seconds{1};
inline constexpr std::chrono::milliseconds kPierwszyTerminUslugi = std::chrono::seconds{10};
inline constexpr std::chrono::milliseconds kPoBrakuSerweraNazw = std::chrono::minutes{5};
// How long the service waits for the name server's answer.
inline constexpr std::chrono::milliseconds kLimitOdpowiedziDns = std::chrono::seconds{5};

// Silence after which a started transfer is abandoned.
inline constexpr std::chrono::milliseconds kCiszaMaks = std::chrono::seconds{10};

// A wait as the timers and the pass's report take it.
constexpr std::int32_t Ms(std::chrono::milliseconds czas) { return static_cast<std::int32_t>(czas.count()); }

}  // namespace tamrisk
