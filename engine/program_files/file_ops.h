#pragma once

// File helpers of the archive work: copying a file and deleting a folder tree.
// Plain file-system calls on the caller's thread; no state.

#include "common/result.h"

#include <filesystem>
#include <string>

namespace tamrisk {

// `KopiujPlik`: deletes `cel`, then copies `zrodlo` to it in blocks of 4096 bytes.
// The bytes go to a temporary file beside `cel` that is renamed onto it when complete,
// so `cel` never holds half a copy (a copy named by its digest must be whole).
// Fails when `cel` cannot be deleted, when `zrodlo` does not exist (`cel` is then gone
// all the same) and on any read or write error.
WynikOperacji KopiujPlik(const std::filesystem::path& zrodlo, const std::filesystem::path& cel);

// `UsunKatalog`: deletes every file of the folder tree (read-only files and folders
// included, their permissions cleared first), then the folders themselves.
// Symbolic links are deleted as links; what they point to is never touched.
// A missing folder is success. Goes on past a file it cannot delete and reports the
// first failure at the end.
WynikOperacji UsunKatalog(const std::filesystem::path& folder);

// A whole file's bytes (to check a digest and unpack the very same bytes).
Wynik<std::string> WczytajPlik(const std::filesystem::path& plik);

}  // namespace tamrisk
