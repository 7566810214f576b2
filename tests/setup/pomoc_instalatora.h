#pragma once

// What the setup tests share: a temporary root with HOME and the XDG folders under it,
// a free loopback port, and readers for the files an installation leaves.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "setup/foldery_instalacji.h"

namespace tamrisk::test {

struct KorzenTestowy {
    std::filesystem::path katalog;  // the test's temporary folder
    std::map<std::string, std::string> zmienne;  // TAMRISK_ROOT, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME

    explicit KorzenTestowy(const std::filesystem::path& tmp);
    FolderyInstalacji Foldery(bool systemowa = true) const;
    // Sets the variables in this process's environment (one test per process).
    void Ustaw() const;
};

std::uint16_t WolnyPort();

// The value of `klucz` in a desktop entry's [Desktop Entry] group; empty when missing.
std::string PoleWpisu(const std::filesystem::path& plik, const std::string& klucz);

// The words of an Exec line, unquoted and unescaped as the desktop entry rules say.
std::vector<std::string> SlowaExec(const std::string& exec);

}  // namespace tamrisk::test
