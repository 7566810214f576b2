#pragma once

// Program-file archives: downloaded to the data root, kept under their digest in
// Pobrane/, unpacked safely into their target folder (see safe_extract.h).

#include "engine/program_files/program_files.h"

#include <filesystem>
#include <string>

namespace tamrisk {

// `PobierzArchiwum`: downloads the archive `nazwa` (get_zip.php, FILE = the name up to
// its first ".") into the data root, copies it to Pobrane/ + its MD5, unpacks it into
// `cel` and deletes the downloaded file. The download-list row of that name shows
// "Pobieram...", then "Dekompresja...", and ends with the success or failure icon and
// "Zakończono". Without a row, or with a name that is not a plain file name, nothing is
// requested. On success the Pobrane row of `nazwa` is replaced (Data = today, Godz = now).
bool PobierzArchiwum(KontekstPlikowProgramu& k, const std::filesystem::path& cel, const std::string& nazwa);

// `ArchiwumZKopii`: unpacks the kept copy `kopia` into `cel` when it exists and its MD5
// equals `oczekiwaneMd5` (letter case ignored). No request, no Pobrane row, no list
// effect. The digest is computed over the same bytes that are unpacked.
bool ArchiwumZKopii(KontekstPlikowProgramu& k, const std::filesystem::path& cel, const std::filesystem::path& kopia,
                    const std::string& oczekiwaneMd5);

// The kept copy's path for a Wersja: Pobrane/ + the digest in upper case, as the copies
// are named. Empty for a Wersja that is not 32 hexadecimal digits ("1" among them):
// such a row has no copy.
std::filesystem::path KopiaArchiwum(const KontekstPlikowProgramu& k, const std::string& wersja);

}  // namespace tamrisk
