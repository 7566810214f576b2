#pragma once

// Checks of a zip archive's stored entry names, made before anything is written.
//
// The names are read from the archive's central directory here, byte for byte, because
// libzip hands names out as C strings with NUL bytes turned into blanks: a name such as
// "a.txt<NUL>../../x" would otherwise pass unnoticed.

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk {

// One central-directory record as stored.
struct SurowyWpisZip {
    std::string nazwa;               // the stored bytes, NUL bytes included
    std::uint8_t systemTworcy = 0;   // high byte of "version made by" (3 = UNIX)
    std::uint16_t flagi = 0;         // general purpose bit flags (bit 0: encrypted)
    std::uint32_t crc = 0;           // CRC-32 of the inflated bytes
    std::uint32_t atrybutyZewnetrzne = 0;
};

// Reads every central-directory record of a zip archive held in memory (ZIP64 included).
// Fails when the end record or a central record is missing, out of bounds or cut short,
// and when the archive announces more than maksWpisow entries (checked before the
// records are read, so a forged count costs nothing).
Wynik<std::vector<SurowyWpisZip>> CzytajKatalogCentralny(std::span<const std::byte> archiwum,
                                                         std::uint64_t maksWpisow);

// Checks one stored name and splits it into its path components. A trailing "/" marks a
// folder entry (folder = true) and is not a component. Refused: the empty name, a NUL
// byte, a backslash, a leading "/" (absolute path), a drive letter ("C:"), empty
// components ("a//b"), "." and ".." components.
struct SciezkaWpisu {
    std::vector<std::string> skladniki;
    bool folder = false;
};
Wynik<SciezkaWpisu> SprawdzNazweWpisu(std::string_view nazwa);

}  // namespace tamrisk
