#pragma once

// The registry of the system: string values under a key path, in two roots.
//
// Linux form: one INI file per root (QSettings); the key path is a group inside
// it. Files: machine root $TAMRISK_ROOT/etc/xdg/Harvenco/Tamrisk.conf, current
// user $XDG_CONFIG_HOME/Harvenco/Tamrisk.conf (default ~/.config).
//
// Processes: every read first re-reads the file, every write takes the file's
// lock, merges with what other processes wrote and replaces the file
// atomically, so several processes can share the files; a writer changes only
// the value it writes. Threads: the object may be used from several threads.

#include <filesystem>
#include <string>
#include <string_view>

namespace tamrisk {

enum class Korzen {
    Maszyna,     // machine-wide (HKEY_LOCAL_MACHINE)
    Uzytkownik,  // current user (HKEY_CURRENT_USER)
};

// The product key; key paths may use '\' or '/' and may end with either.
inline constexpr std::string_view kKluczProduktu = "SOFTWARE\\Harvenco\\Tamrisk\\";

class InterfejsRejestru {
public:
    virtual ~InterfejsRejestru() = default;
    // The value, or the empty text when it (or its key) is missing or unreadable.
    virtual std::string czytaj(Korzen korzen, std::string_view klucz, std::string_view nazwa) const = 0;
    // Writes the value, creating the key when missing. False when the file
    // cannot be written (nothing is then changed).
    virtual bool pisz(Korzen korzen, std::string_view klucz, std::string_view nazwa, std::string_view wartosc) = 0;
    // Removes the value; true also when it was missing.
    virtual bool usun(Korzen korzen, std::string_view klucz, std::string_view nazwa) = 0;
    // Removes the key with every value and key below it; true also when it was missing.
    // A store that keeps no keys of its own removes nothing.
    virtual bool usunKlucz(Korzen /*korzen*/, std::string_view /*klucz*/) { return false; }
};

class RejestrSystemu final : public InterfejsRejestru {
public:
    // The files of the current environment (TAMRISK_ROOT, XDG_CONFIG_HOME, HOME;
    // PlikRejestruMaszyny / PlikRejestruUzytkownika of common/folders.h), taken
    // when constructed.
    RejestrSystemu();
    // Explicit files (tests, tools).
    RejestrSystemu(std::filesystem::path plikMaszyny, std::filesystem::path plikUzytkownika);

    std::string czytaj(Korzen korzen, std::string_view klucz, std::string_view nazwa) const override;
    bool pisz(Korzen korzen, std::string_view klucz, std::string_view nazwa, std::string_view wartosc) override;
    bool usun(Korzen korzen, std::string_view klucz, std::string_view nazwa) override;
    bool usunKlucz(Korzen korzen, std::string_view klucz) override;

    const std::filesystem::path& plik(Korzen korzen) const;

private:
    std::filesystem::path plikMaszyny_;
    std::filesystem::path plikUzytkownika_;
};

}  // namespace tamrisk
