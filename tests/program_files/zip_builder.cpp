/*
 * Test helpers that make zip archives and snapshot folder trees. Archives are written with libzip
 * into a temporary file and returned as bytes. Two patch helpers then alter those bytes in place
 * to get names or sizes libzip would not write. The snapshot turns a folder into a sorted map of
 * relative paths, so tests can compare whole trees before and after an operation.
 */
#include "tests/program_files/zip_builder.h"

#include "tests/support/temp_dir.h"

#include <zip.h>

#include <stdexcept>

namespace tamrisk::test {
namespace fs = std::filesystem;

std::string ZbudujZip(const std::vector<WpisDoZipu>& wpisy) {
    TempDir tmp;
    const fs::path plik = tmp / "a.zip";
    int blad = 0;
    zip_t* za = zip_open(plik.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &blad);
    if (za == nullptr) throw std::runtime_error("zip_open");
    for (const auto& w : wpisy) {
        // The buffer is not copied; libzip reads it when zip_close writes the archive, so each
        // entry's data must outlive that call, which it does because the entries belong to the
        // caller.
        zip_source_t* src = zip_source_buffer(za, w.dane.data(), w.dane.size(), 0);
        // A name ending in '/' with no data becomes a folder entry, added without the slash, which
        // libzip puts back; the unused source is then freed.
        const zip_int64_t i = w.nazwa.back() == '/' && w.dane.empty()
                                  ? zip_dir_add(za, w.nazwa.substr(0, w.nazwa.size() - 1).c_str(), 0)
                                  : zip_file_add(za, w.nazwa.c_str(), src, 0);
        if (w.nazwa.back() == '/' && w.dane.empty()) zip_source_free(src);
        if (i < 0) throw std::runtime_error("zip add " + w.nazwa + ": " + zip_strerror(za));
        if (w.bezKompresji) zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
        if (w.trybUnix) {
            // The Unix mode goes in the high 16 bits of the external attributes.
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, *w.trybUnix << 16);
        }
    }
    if (zip_close(za) != 0) throw std::runtime_error(std::string("zip_close: ") + zip_strerror(za));
    return readFile(plik);
}

std::string Podmien(std::string bajty, const std::string& z, const std::string& na) {
    // Equal lengths keep every offset and size field in the archive valid. Every occurrence is
    // replaced, so a name is changed in both the local header and the central directory.
    if (z.size() != na.size()) throw std::logic_error("Podmien: different lengths");
    bool byl = false;
    for (std::size_t at = 0; (at = bajty.find(z, at)) != std::string::npos; at += z.size()) {
        bajty.replace(at, z.size(), na);
        byl = true;
    }
    if (!byl) throw std::logic_error("Podmien: not found: " + z);
    return bajty;
}

std::string ZmienZapowiedzianyRozmiar(std::string bajty, std::uint32_t rozmiar) {
    const auto zapisz = [&](std::size_t at) {
        for (int k = 0; k < 4; ++k) bajty[at + static_cast<std::size_t>(k)] = static_cast<char>((rozmiar >> (8 * k)) & 0xFF);
    };
    // Only the first local and central signatures are found, so only the first entry changes.
    // Offsets 22 and 24 are the uncompressed-size fields of those ZIP headers, written
    // little-endian, e.g. 1000 becomes E8 03 00 00.
    const std::size_t lokalny = bajty.find(std::string("PK\x03\x04", 4));
    const std::size_t centralny = bajty.find(std::string("PK\x01\x02", 4));
    if (lokalny == std::string::npos || centralny == std::string::npos) throw std::logic_error("no headers");
    zapisz(lokalny + 22);
    zapisz(centralny + 24);
    return bajty;
}

ObrazDrzewa Obraz(const fs::path& korzen) {
    ObrazDrzewa obraz;
    for (auto it = fs::recursive_directory_iterator(korzen); it != fs::recursive_directory_iterator(); ++it) {
        // generic_string gives '/' separators, matching the keys tests write.
        const std::string wzgledna = fs::relative(it->path(), korzen).generic_string();
        // symlink_status does not follow links, so a link is recorded as itself with its target,
        // and the iterator does not descend through it.
        const auto status = it->symlink_status();
        if (fs::is_symlink(status)) {
            obraz[wzgledna] = "L:" + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            obraz[wzgledna] = "D";
        } else {
            obraz[wzgledna] = "F:" + readFile(it->path());
        }
    }
    return obraz;
}

}  // namespace tamrisk::test
