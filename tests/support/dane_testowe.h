#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamrisk::test {

// A sample data folder made by the program itself (`generate --seed 7`), once per test
// process, removed at exit.
const std::filesystem::path& FolderDanych();

// Entries of a zip archive read with libzip directly (not through the tool's own reader).
struct WpisZip {
    std::string nazwa;
    std::string dane;
    bool dowiazanie = false;
};
// False when the bytes are not a readable zip archive.
bool CzytajZip(const std::string& bajty, std::vector<WpisZip>& wpisy);

}  // namespace tamrisk::test
