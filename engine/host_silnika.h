#pragma once

// What the engine asks of the program that runs it.
//
// Threading contract: every call is made on the engine thread, and the engine
// waits for it to return. A host with a user interface runs the effect on its UI
// thread and returns only when that has been done (a blocking queued call), so the
// engine never races ahead of what the user sees. The base class ignores every
// call except the log write, so `HostSilnika` itself is the host of a headless run.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log.h"

namespace tamrisk {

class HostSilnika {
public:
    virtual ~HostSilnika() = default;

    // The download-list row whose caption equals `grupa` (letter case ignored) shows `status`.
    virtual void StatusGrupy(const std::string& /*grupa*/, const std::string& /*status*/) {}
    // The row gets the success or failure mark and "Zakończono".
    virtual void KoniecGrupy(const std::string& /*grupa*/, bool /*sukces*/) {}
    // Archive transfers: the announced size (only when > 0), then the bytes so far.
    virtual void MaksPostepu(std::int64_t /*ile*/) {}
    virtual void PozycjaPostepu(std::int64_t /*ile*/) {}
    // The pass is over (the service re-arms its schedule and tells its clients).
    virtual void KoniecPrzebiegu() {}
    // "Zaktualizowano :;" followed by one line per updated group.
    virtual void ZaktualizowaneGrupy(const std::vector<std::string>& /*lista*/) {}
    // One "EXCEPT" log line, trimmed, when timing logging is on.
    virtual void LiniaBledu(const std::vector<std::string>& /*linie*/) {}

    // One log line to append to the pass's log file. The default writes it on the
    // engine thread; a UI host may move the write to its own thread.
    virtual void ZapiszLinieLogu(const std::filesystem::path& plik, const std::string& linia) {
        DopiszLinieLogu(plik, linia);
    }

    // An error the user must see ("Cant create directory" while unpacking): a message
    // box with an OK button in the setup program. The engine also logs the text, so a
    // headless host may ignore it.
    virtual void PokazBlad(const std::string& /*tekst*/) {}

    // Notifications only the background service uses.
    // A server message or a status for the tray program; `rodzaj` 0..5.
    virtual void PokazURL(int /*rodzaj*/, const std::string& /*tekst*/) {}
    // The delay after which the next scheduled pass should run.
    virtual void UstawTimer(std::int32_t /*milisekundy*/) {}
    // The tray program must close (one of its files is about to be replaced).
    virtual void Zabij() {}
};

}  // namespace tamrisk
