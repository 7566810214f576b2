/*
 * Builds a zip archive in memory with libzip and reads one back into entries. ZbudujZip writes
 * into a growing buffer source and gives every entry the same fixed DOS time. It sets Unix mode
 * bits so that link entries are marked as symbolic links, then copies the finished bytes out of
 * the source after zip_close. CzytajZip opens the caller's bytes read-only and copies out each
 * entry whole. Errors come back as Blad with libzip's message. The unique_ptr deleters free the
 * source or discard the unfinished archive on each early return.
 */
#include "tools/dataserver/archiwum.h"

#include <sys/stat.h>
#include <zip.h>

#include <memory>

#include "tools/dataserver/kalendarz.h"

namespace tamrisk::dataserver {

namespace {

struct ZamknijZrodlo {
    void operator()(zip_source_t* z) const { zip_source_free(z); }
};
using Zrodlo = std::unique_ptr<zip_source_t, ZamknijZrodlo>;

struct PorzucArchiwum {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Archiwum = std::unique_ptr<zip_t, PorzucArchiwum>;

std::string BladZip(zip_t* z) { return zip_error_strerror(zip_get_error(z)); }

}  // namespace

Wynik<std::string> ZbudujZip(const std::vector<WpisArchiwum>& wpisy, int dzienZnacznika) {
    zip_error_t blad;
    zip_error_init(&blad);
    // An empty buffer source that grows as the archive is written to it.
    Zrodlo bufor{zip_source_buffer_create(nullptr, 0, 0, &blad)};
    if (!bufor) return Blad{"zip: brak pamięci"};
    Archiwum archiwum{zip_open_from_source(bufor.get(), ZIP_TRUNCATE, &blad)};
    if (!archiwum) return Blad{std::string("zip: ") + zip_error_strerror(&blad)};
    // The archive now holds a reference; keep one of our own to read the bytes after closing.
    zip_source_keep(bufor.get());

    const Data d = DataZDnia(dzienZnacznika);
    // DOS date layout: years since 1980 in bits 9-15, month in bits 5-8, day in bits 0-4.
    const auto dosData = static_cast<zip_uint16_t>(((d.rok - 1980) << 9) | (d.miesiac << 5) | d.dzien);
    // The hour goes in bits 11-15 of a DOS time, so this is 18:00:00.
    const auto dosCzas = static_cast<zip_uint16_t>(18 << 11);

    for (const auto& w : wpisy) {
        // With freep 0 the entry bytes are not copied. They must stay alive until zip_close, which
        // holds here because wpisy outlives the call.
        zip_source_t* dane = zip_source_buffer(archiwum.get(), w.dane.data(), w.dane.size(), 0);
        if (!dane) return Blad{"zip: " + BladZip(archiwum.get())};
        // ZIP_FL_ENC_RAW stores the name bytes unchanged.
        const zip_int64_t nr = zip_file_add(archiwum.get(), w.nazwa.c_str(), dane, ZIP_FL_ENC_RAW);
        if (nr < 0) {
            // libzip takes the source only when zip_file_add succeeds, so it is freed here on
            // failure.
            zip_source_free(dane);
            return Blad{"zip: " + w.nazwa + ": " + BladZip(archiwum.get())};
        }
        const auto indeks = static_cast<zip_uint64_t>(nr);
        zip_file_set_dostime(archiwum.get(), indeks, dosCzas, dosData, 0);
        if (w.dowiazanie) {
            zip_set_file_compression(archiwum.get(), indeks, ZIP_CM_STORE, 0);
            // Under ZIP_OPSYS_UNIX the upper 16 bits of the external attributes hold the Unix
            // mode. A link is stored uncompressed, and its data is the link target.
            zip_file_set_external_attributes(archiwum.get(), indeks, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        } else {
            zip_set_file_compression(archiwum.get(), indeks, ZIP_CM_DEFLATE, 6);
            zip_file_set_external_attributes(archiwum.get(), indeks, 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
        }
    }
    if (zip_close(archiwum.get()) != 0) return Blad{"zip: " + BladZip(archiwum.get())};
    archiwum.release();  // zip_close freed it

    zip_stat_t st;
    if (zip_source_stat(bufor.get(), &st) != 0 || zip_source_open(bufor.get()) != 0) {
        return Blad{"zip: nie można odczytać zbudowanego archiwum"};
    }
    std::string wynik(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t przeczytane = zip_source_read(bufor.get(), wynik.data(), st.size);
    zip_source_close(bufor.get());
    if (przeczytane < 0 || static_cast<zip_uint64_t>(przeczytane) != st.size) {
        return Blad{"zip: nie można odczytać zbudowanego archiwum"};
    }
    return wynik;
}

}  // namespace tamrisk::dataserver

namespace tamrisk::dataserver {

Wynik<std::vector<WpisArchiwum>> CzytajZip(const std::string& bajty) {
    zip_error_t blad;
    zip_error_init(&blad);
    // The caller's bytes are not copied, so they must outlive the archive, which holds within this
    // call.
    zip_source_t* zrodlo = zip_source_buffer_create(bajty.data(), bajty.size(), 0, &blad);
    if (!zrodlo) return Blad{"zip: brak pamięci"};
    Archiwum archiwum{zip_open_from_source(zrodlo, ZIP_RDONLY, &blad)};
    if (!archiwum) {
        // A source that zip_open_from_source refused still belongs to the caller; on success it
        // belongs to the archive and is freed with it.
        zip_source_free(zrodlo);
        return Blad{std::string("zip: ") + zip_error_strerror(&blad)};
    }
    std::vector<WpisArchiwum> wpisy;
    const zip_int64_t n = zip_get_num_entries(archiwum.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const auto indeks = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(archiwum.get(), indeks, 0, &st) != 0) return Blad{"zip: " + BladZip(archiwum.get())};
        WpisArchiwum w;
        w.nazwa = st.name;
        w.dane.resize(static_cast<std::size_t>(st.size));
        zip_file_t* plik = zip_fopen_index(archiwum.get(), indeks, 0);
        if (!plik) return Blad{"zip: " + BladZip(archiwum.get())};
        // Each entry is read in one call and must yield exactly its stat size, otherwise the whole
        // read fails.
        const zip_int64_t przeczytane = zip_fread(plik, w.dane.data(), st.size);
        zip_fclose(plik);
        if (przeczytane < 0 || static_cast<zip_uint64_t>(przeczytane) != st.size) {
            return Blad{"zip: nie można odczytać " + w.nazwa};
        }
        wpisy.push_back(std::move(w));
    }
    return wpisy;
}

}  // namespace tamrisk::dataserver
