#pragma once

// The tray program's settings store: text values under the product key of the registry.
//
// General settings live machine-wide, or under the current user in per-user mode; per-user
// settings always live under the current user. Per-user mode is decided once, when the store
// is made, from the machine-wide "Profile"; "Katalog" is read machine-wide at the same moment.
//
// No operation throws: a registry failure is caught, written to the log when the debug flag is
// on, and gives the empty text (reads) or leaves the old value (writes).
//
// Threading: the tray program's UI thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tamrisk {

class UstawieniaAktualizatora {
public:
    // Receives one log line with its category (the tray log's ZapiszLogAkt). Called only
    // while the debug flag is on.
    using Log = std::function<void(std::string_view tekst, int kategoria)>;

    // Reads "Katalog" and then "Profile" from the machine root and fixes the mode for the
    // store's life. `domyslnyKatalogProgramu` is the program folder used when "Katalog" is
    // shorter than 10 characters (KatalogProgramuDomyslny() in the programs).
    UstawieniaAktualizatora(InterfejsRejestru& rejestr, std::string domyslnyKatalogProgramu, Log log = {});

    bool TrybUzytkownika() const { return trybUzytkownika_; }

    // The debug flag the error lines depend on; the start-up sets it from "Debug" (Debug()).
    void UstawDebug(bool wlaczony) { debug_ = wlaczony; }
    bool FlagaDebug() const { return debug_; }

    // General settings: the user root in per-user mode, else the machine root.
    std::string Rejestr(std::string_view nazwa);
    void RejestrPisz(std::string_view nazwa, std::string_view wartosc);
    // Per-user settings: always the user root.
    std::string RejestrPriv(std::string_view nazwa);
    void RejestrPrivPisz(std::string_view nazwa, std::string_view wartosc);

    // ---- Values with their meaning and defaults ----
    // Program folder: "Katalog" as read at start; under 10 characters the default folder.
    std::string KatalogProgramu() const;
    // "Katalog" as read at start, empty when missing.
    const std::string& Katalog() const { return katalog_; }
    bool Debug();                 // "Debug" is "1"
    bool AktualizacjaAutomatyczna();  // "Auto" is not "0" (missing: on)
    bool PokazPostep();           // "SHOW_POSTEP" is "1"
    bool WersjeTestowe();         // "WER_TESTOWE" is "1"
    bool UzywajProxy();           // per-user "Proxy" is "1" (missing: off)
    std::string AdresProxy();     // per-user "PA"
    int PortProxy();              // per-user "PP"; not an integer: 8080
    bool SprawdzajPolaczenie();   // per-user "CONN_TEST" is not "0" (missing: on)
    bool Szyfruj();               // per-user "Encrypt" is "1"
    std::int64_t OstatniaKopiaPortfeli();  // per-user "PBackup" as a day number; else 0

    static constexpr int kDomyslnyPortProxy = 8080;

private:
    std::string Czytaj(Korzen korzen, std::string_view nazwa, std::string_view tekstBledu);
    void Pisz(Korzen korzen, std::string_view nazwa, std::string_view wartosc, std::string_view tekstBledu);
    void Zaloguj(std::string_view tekstBledu, std::string_view blad);
    Korzen KorzenOgolny() const { return trybUzytkownika_ ? Korzen::Uzytkownik : Korzen::Maszyna; }

    InterfejsRejestru& rejestr_;
    std::string domyslnyKatalogProgramu_;
    Log log_;
    std::string katalog_;
    bool trybUzytkownika_ = false;
    bool debug_ = false;
};

}  // namespace tamrisk
