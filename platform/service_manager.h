#pragma once

// The service manager: install, start, stop, delete and status of the background
// update service, the one interface the setup program, the tray program and
// `AktSRV /install` use.
//
// Two implementations: a systemd system unit (tamupd-svc.service) where systemd
// runs, and otherwise (containers, CI, a portable install under TAMRISK_ROOT) a
// pid-file manager that starts the program detached and tracks it by a pid file
// under the data root. Both behave alike towards their callers.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace tamrisk {

inline constexpr const char* kNazwaUslugi = "TamUpd_SVC";
inline constexpr const char* kNazwaWyswietlanaUslugi = "Aktualizator Tamrisk";
inline constexpr const char* kJednostkaSystemd = "tamupd-svc.service";

enum class StanUslugi {
    NieZainstalowana,
    Zatrzymana,
    Dziala,
};

struct OpisUslugi {
    std::filesystem::path program;       // the AktSRV executable
    std::vector<std::string> argumenty;  // usually none
};

class MenedzerUslug {
public:
    virtual ~MenedzerUslug() = default;
    // Registers the service (replacing an earlier registration) without starting it.
    virtual WynikOperacji Zainstaluj(const OpisUslugi& opis) = 0;
    // Starts it; success also when it already runs.
    virtual WynikOperacji Uruchom() = 0;
    // `ZatrzymajUsluge`: asks it to stop and waits; true when it ended up stopped
    // (also when it was not running or is not installed).
    virtual bool Zatrzymaj() = 0;
    // Stops it and removes the registration.
    virtual WynikOperacji Usun() = 0;
    virtual StanUslugi Stan() = 0;
};

// The pid-file manager: registration file `TamUpd_SVC.conf` and pid file
// `TamUpd_SVC.pid` in `katalog` (the data root); the started program's output is
// appended to Log/AktSRV.log there.
class MenedzerPlikowPid final : public MenedzerUslug {
public:
    explicit MenedzerPlikowPid(std::filesystem::path katalog);
    WynikOperacji Zainstaluj(const OpisUslugi& opis) override;
    WynikOperacji Uruchom() override;
    bool Zatrzymaj() override;
    WynikOperacji Usun() override;
    StanUslugi Stan() override;

    std::filesystem::path PlikPid() const;

private:
    std::optional<OpisUslugi> Opis() const;
    std::filesystem::path katalog_;
};

// The systemd manager: /etc/systemd/system/tamupd-svc.service and systemctl.
class MenedzerSystemd final : public MenedzerUslug {
public:
    explicit MenedzerSystemd(std::filesystem::path katalogJednostek = "/etc/systemd/system");
    WynikOperacji Zainstaluj(const OpisUslugi& opis) override;
    WynikOperacji Uruchom() override;
    bool Zatrzymaj() override;
    WynikOperacji Usun() override;
    StanUslugi Stan() override;

    // The unit file's text.
    static std::string TrescJednostki(const OpisUslugi& opis);

private:
    std::filesystem::path katalogJednostek_;
};

// systemd when /run/systemd/system exists and TAMRISK_ROOT does not move the
// installation; otherwise the pid-file manager under the data root.
std::unique_ptr<MenedzerUslug> UtworzMenedzerUslug();

}  // namespace tamrisk
