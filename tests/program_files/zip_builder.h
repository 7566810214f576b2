#pragma once

// Builds zip archives for tests with libzip, including hostile ones: names libzip would
// not write are written with a placeholder and patched in the bytes afterwards.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tamrisk::test {

struct WpisDoZipu {
    WpisDoZipu(std::string n, std::string d, std::optional<std::uint32_t> tryb = std::nullopt, bool bezKompr = false)
        : nazwa(std::move(n)), dane(std::move(d)), trybUnix(tryb), bezKompresji(bezKompr) {}
    std::string nazwa;
    std::string dane;
    std::optional<std::uint32_t> trybUnix;  // st_mode stored in the external attributes
    bool bezKompresji = false;
};

// The archive's bytes.
std::string ZbudujZip(const std::vector<WpisDoZipu>& wpisy);

// Replaces every occurrence of `z` with `na` (same length) in the archive's bytes.
std::string Podmien(std::string bajty, const std::string& z, const std::string& na);

// Sets the uncompressed size of the first entry, in its local header and in the central
// directory, to `rozmiar` (an archive that lies about its size).
std::string ZmienZapowiedzianyRozmiar(std::string bajty, std::uint32_t rozmiar);

// What a folder tree holds, links not followed: relative path -> "F:" + content,
// "D" for a folder, "L:" + link target.
using ObrazDrzewa = std::map<std::string, std::string>;
ObrazDrzewa Obraz(const std::filesystem::path& korzen);

}  // namespace tamrisk::test
