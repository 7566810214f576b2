/*
 * Supplies test inputs for a test process. FolderDanych runs the program's generate command once
 * into a static temporary folder and hands back that path on every later call. CzytajZip opens raw
 * archive bytes held in memory with libzip and copies out each entry's name, contents and symlink
 * flag.
 */
#include "tests/support/dane_testowe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "tests/support/proces_serwera.h"
#include "tests/support/temp_dir.h"

namespace tamrisk::test {

const std::filesystem::path& FolderDanych() {
    static TempDir folder;
    // The lambda runs only on the first call. EXPECT rather than ASSERT is used because the
    // function must still return a path, so a failed generate is recorded while the path is
    // returned anyway.
    static const std::filesystem::path dane = [] {
        const auto sciezka = folder / "dane";
        const int kod = UruchomProgram({"generate", "--out", sciezka.string(), "--seed", "7"});
        EXPECT_EQ(kod, 0) << "generate failed";
        return sciezka;
    }();
    return dane;
}

bool CzytajZip(const std::string& bajty, std::vector<WpisZip>& wpisy) {
    wpisy.clear();
    zip_error_t blad;
    zip_error_init(&blad);
    // With freep 0 the source does not own the bytes, so bajty must outlive the archive.
    zip_source_t* zrodlo = zip_source_buffer_create(bajty.data(), bajty.size(), 0, &blad);
    if (!zrodlo) return false;
    zip_t* archiwum = zip_open_from_source(zrodlo, ZIP_RDONLY | ZIP_CHECKCONS, &blad);
    // When opening fails the source is still the caller's to free. Once opened, zip_discard
    // releases both.
    if (!archiwum) {
        zip_source_free(zrodlo);
        return false;
    }
    bool ok = true;
    const zip_int64_t n = zip_get_num_entries(archiwum, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        const auto idx = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_uint8_t system = 0;
        zip_uint32_t atrybuty = 0;
        if (zip_stat_index(archiwum, idx, 0, &st) != 0 ||
            zip_file_get_external_attributes(archiwum, idx, 0, &system, &atrybuty) != 0) {
            ok = false;
            break;
        }
        WpisZip w;
        w.nazwa = st.name;
        // Unix entries keep the file mode in the upper 16 bits of the external attributes.
        w.dowiazanie = system == ZIP_OPSYS_UNIX && S_ISLNK(atrybuty >> 16);
        w.dane.resize(static_cast<std::size_t>(st.size));
        zip_file_t* plik = zip_fopen_index(archiwum, idx, 0);
        if (!plik) {
            ok = false;
            break;
        }
        // A short read clears ok and ends the loop, but the partly read entry is still pushed.
        ok = zip_fread(plik, w.dane.data(), st.size) == static_cast<zip_int64_t>(st.size);
        zip_fclose(plik);
        wpisy.push_back(std::move(w));
    }
    zip_discard(archiwum);
    return ok;
}

}  // namespace tamrisk::test
