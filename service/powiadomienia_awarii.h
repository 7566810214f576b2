#pragma once

// Why no update happens, told to the tray program once per reason: the texts of the
// URL 4 balloon line that the service broadcasts when its reachability test keeps
// failing or a pass ends with groups it could not fetch, and once more when data
// flows again. A reason already told is not repeated on every retry (the schedule
// retries every 5 minutes after a failed test, hourly after a failed pass).
//
// Plain state, no clock and no I/O: the service feeds it the outcome of each test
// and each pass and broadcasts what it returns. Every text is 7-bit ASCII (the line
// protocol carries nothing else), so Polish is written without diacritics.
//
// Threading: lives on the service's main thread.

#include <optional>
#include <string>
#include <vector>

namespace tamrisk {

inline constexpr const char* kBrakPolaczeniaZSerwerem = "Brak polaczenia z serwerem danych";
inline constexpr const char* kNieUdaloSiePobrac = "Nie udalo sie pobrac: ";
inline constexpr const char* kPolaczeniePrzywrocone = "Polaczenie z serwerem danych przywrocone";
inline constexpr const char* kDaneAktualne = "Dane sa aktualne";

// How a pass ended, as far as the balloon is concerned.
struct WynikPrzebieguDlaUzytkownika {
    std::vector<std::string> nieudaneGrupy;  // watched groups the pass could not fetch
    bool serwerNieodpowiada = false;         // every group failed and the server did not accept a connection
};

class PowiadomieniaAwarii {
public:
    // Consecutive failed reachability tests before the user is told: one failure is
    // often a moment's outage that the next try, 5 minutes later, does not see.
    static constexpr int kProgNieudanychTestow = 2;

    // After each reachability test. The payload of a "URL 4" line, or nothing.
    std::optional<std::string> PoTescie(bool osiagalny);
    // After each pass that reached its end.
    std::optional<std::string> PoPrzebiegu(const WynikPrzebieguDlaUzytkownika& wynik);

    // The reason last told and not yet cleared; empty when all is well.
    const std::string& Zgloszone() const { return zgloszone_; }

private:
    std::optional<std::string> Zglos(std::string powod);

    int nieudaneTesty_ = 0;
    std::string zgloszone_;
};

// The balloon payload for one or more lines: the "#"-list of a URL 4 line, each line
// closed by "#" (the tray reads entries up to each "#"). Lines are UTF-8: Polish
// letters lose their diacritics, any other character outside 7-bit ASCII, a control
// character and a "#" inside a line become "?", so a group name can neither break
// the line protocol nor split the list.
std::string TrescDymka(const std::vector<std::string>& linie);

}  // namespace tamrisk
