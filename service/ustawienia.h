#pragma once

// The service's copy of its settings, read from the product key of the machine
// root, and the eight values it sends to its clients.
//
// Threading: the record lives on the service's main thread; nothing here locks.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tamrisk {

struct UstawieniaUslugi {
    bool automatyczna = true;     // `Auto`
    bool testPolaczenia = true;   // `CONN_TEST`
    bool wersjeTestowe = false;   // `WER_TESTOWE`
    bool proxy = false;           // `Proxy`
    std::string proxyAdres;       // `PA`, kept while the proxy is off
    std::uint16_t proxyPort = 8080;  // `PP`, kept while the proxy is off
    std::string ostatniaData;     // `LastUpdate_Data`, as stored
    std::string ostatniCzas;      // `LastUpdate_Time`, as stored
    bool pobieranie = false;      // a pass runs
};

// RegRead: the product key's value in the machine root, empty when missing.
std::string CzytajRejestr(const InterfejsRejestru& rejestr, std::string_view nazwa);
// RegWrite into the same place; false when the store cannot be written.
bool PiszRejestr(InterfejsRejestru& rejestr, std::string_view nazwa, std::string_view wartosc);

// ApplySettings: Auto (off only for "0"), Proxy (on only for "1"; only then PA and
// PP, PP as a whole number with 8080 when it is not one), WER_TESTOWE (on only for
// "1"), CONN_TEST (off only for "0"), LastUpdate_Data, LastUpdate_Time. The running
// flag is left alone.
void ZastosujUstawienia(const InterfejsRejestru& rejestr, UstawieniaUslugi& u);

// The values of the SET lines 0..7 (SendSettings).
std::array<std::string, 8> WartosciUstawien(const UstawieniaUslugi& u);

// The settings REGW may change: the ones the tray program keeps in step with the
// service. Any other name could redirect the data server, the program folder or the
// database pass phrase, so it is refused.
bool NazwaDozwolonaDlaREGW(std::string_view nazwa);

// The install folder: `Katalog`, or the default program folder when that value is
// shorter than 10 characters. Always ends with '/'.
std::filesystem::path KatalogInstalacji(const InterfejsRejestru& rejestr, const std::filesystem::path& domyslny);

// The command port: TAMRISK_SERVICE_PORT when it holds a number 0..65535 (0 = any
// free port, announced on stderr), else 6414.
inline constexpr std::uint16_t kDomyslnyPortUslugi = 6414;
std::uint16_t PortUslugi(const std::optional<std::string>& zmienna);

}  // namespace tamrisk
