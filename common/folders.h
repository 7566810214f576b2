#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tamrisk {

// The system's folders. Machine-wide ones hang under $TAMRISK_ROOT (default "/"); user
// ones follow HOME and the XDG variables. Every folder ends with '/', so a file name can
// be appended to its text directly. Nothing here creates a folder.
//
// Each function reads the environment through `zmienna` (default: getenv); tests pass
// their own lookup instead of changing the process environment.
using OdczytZmiennej = std::function<std::optional<std::string>(std::string_view nazwa)>;
std::optional<std::string> ZmiennaSrodowiska(std::string_view nazwa);

// Data root: $TAMRISK_ROOT/var/lib/Tamrisk/ (settings, data, downloads, backups, logs).
std::filesystem::path KatalogDanych(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);
// User folder: $XDG_DATA_HOME/Tamrisk/, default ~/.local/share/Tamrisk/ (portfele.db,
// the tray program's log and copies).
std::filesystem::path KatalogUzytkownika(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);
// Program-files folder: $TAMRISK_ROOT/opt. Like the system value it stands for, it has
// no trailing '/': callers append "/Harvenco/Tamrisk/".
std::filesystem::path KatalogProgramFiles(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);
// Default program folder (when the "Katalog" setting is missing): $TAMRISK_ROOT/opt/Harvenco/Tamrisk/.
std::filesystem::path KatalogProgramuDomyslny(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);

// Files behind the registry roots: machine $TAMRISK_ROOT/etc/xdg/Harvenco/Tamrisk.conf,
// user $XDG_CONFIG_HOME/Harvenco/Tamrisk.conf (default ~/.config/Harvenco/Tamrisk.conf).
std::filesystem::path PlikRejestruMaszyny(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);
std::filesystem::path PlikRejestruUzytkownika(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);
// $XDG_CONFIG_HOME/ (default ~/.config/), for the autostart entry and the user registry.
std::filesystem::path KatalogKonfiguracjiUzytkownika(const OdczytZmiennej& zmienna = ZmiennaSrodowiska);

}  // namespace tamrisk
