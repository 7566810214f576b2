#pragma once

// Extraction of a zip archive into a folder such that a hostile or broken archive
// changes nothing.
//
// Contract:
//  - Every entry's stored name is checked before anything is written (see
//    SprawdzNazweWpisu); symbolic links and other special entries (UNIX file types
//    other than regular file and folder), encrypted entries and duplicate names
//    (also a file used as a folder by another entry) refuse the whole archive.
//  - Entries are written into a fresh staging folder beside the target (inside it when
//    the target is a mount point), each file created with O_CREAT|O_EXCL|O_NOFOLLOW
//    relative to an open folder descriptor, its CRC-32 and size checked against the
//    central directory.
//  - Only when every entry is written and checked are the files renamed into the target,
//    replacing files of the same name; existing symbolic links on the way into the target
//    are never followed. A conflict found in the target (a folder where a file goes, a
//    link or file where a folder goes) is detected before the first rename.
//  - Limits on the number of entries, the bytes of one entry and the bytes of all entries
//    stop a zip bomb; sizes are counted while decompressing, so a forged size does not help.
//  - The staging folder is removed in every case.
// Not thread-safe for the same target; independent targets may be extracted concurrently.

#include "common/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace tamrisk {

struct LimityRozpakowania {
    std::uint64_t maksWpisow = 10'000;
    std::uint64_t maksBajtowWpisu = std::uint64_t{512} << 20;
    std::uint64_t maksBajtowRazem = std::uint64_t{2} << 30;
};

// Extracts an archive held in memory into `cel` (created when missing), restoring
// the stored folders.
WynikOperacji RozpakujBezpiecznie(std::span<const std::byte> archiwum, const std::filesystem::path& cel,
                                  const LimityRozpakowania& limity = {});

// The same for an archive file (read into memory first, so the checks and the
// extraction see the same bytes).
WynikOperacji RozpakujPlikBezpiecznie(const std::filesystem::path& plikZip, const std::filesystem::path& cel,
                                      const LimityRozpakowania& limity = {});

}  // namespace tamrisk
