/*
 * Wraps a libzip handle in a move-only object that opens an archive read-only with consistency
 * checks, either from a caller's buffer or from a file. The handle lives in Stan, which discards
 * it when the object is destroyed. Wpis reports an entry's name, size and directory flag from the
 * central directory. CzytajWpis inflates an entry through a fixed stack buffer and counts bytes
 * against a limit. The methods dereference stan_, so they need an object that has not been moved
 * from.
 */
#include "engine/archiwum_zip.h"

#include <zip.h>

#include <array>
#include <utility>

namespace tamrisk {

// Defined here so that zip.h stays out of the header; zip_discard closes without writing, which
// fits a read-only handle.
struct ArchiwumZip::Stan {
    zip_t* zip = nullptr;
    ~Stan() {
        if (zip != nullptr) zip_discard(zip);  // read-only: nothing to write back
    }
};

namespace {

// The message belongs to the error structure, so it is copied into a std::string before the
// callers run zip_error_fini.
std::string tekstBledu(zip_error_t* blad) {
    std::string tekst = zip_error_strerror(blad);
    return tekst;
}

// Closes the entry file on every return path of CzytajWpis, including an error returned by the
// receiver.
struct PlikWpisu {
    zip_file_t* plik = nullptr;
    ~PlikWpisu() {
        if (plik != nullptr) zip_fclose(plik);
    }
};

}  // namespace

ArchiwumZip::ArchiwumZip(std::unique_ptr<Stan> stan) : stan_(std::move(stan)) {}
// Defaulted here, where Stan is complete, because unique_ptr<Stan> needs the full type to move and
// delete it.
ArchiwumZip::ArchiwumZip(ArchiwumZip&&) noexcept = default;
ArchiwumZip& ArchiwumZip::operator=(ArchiwumZip&&) noexcept = default;
ArchiwumZip::~ArchiwumZip() = default;

Wynik<ArchiwumZip> ArchiwumZip::ZPamieci(std::string_view dane) {
    // libzip takes an empty buffer for an empty archive; an empty download is no archive.
    if (dane.empty()) return Blad{"Archiwum: puste (0 bajtów)"};
    zip_error_t blad;
    zip_error_init(&blad);
    // freep 0: libzip does not take the bytes, so the caller's buffer must outlive the archive
    // object.
    zip_source_t* zrodlo = zip_source_buffer_create(dane.data(), dane.size(), 0, &blad);
    if (zrodlo == nullptr) {
        std::string tekst = "Archiwum: " + tekstBledu(&blad);
        zip_error_fini(&blad);
        return Blad{tekst};
    }
    // From a successful open the source belongs to the zip handle; only on failure does it still
    // need freeing here.
    zip_t* zip = zip_open_from_source(zrodlo, ZIP_RDONLY | ZIP_CHECKCONS, &blad);
    if (zip == nullptr) {
        zip_source_free(zrodlo);  // still ours when the open failed
        std::string tekst = "Archiwum: " + tekstBledu(&blad);
        zip_error_fini(&blad);
        return Blad{tekst};
    }
    zip_error_fini(&blad);
    auto stan = std::make_unique<Stan>();
    stan->zip = zip;
    return ArchiwumZip(std::move(stan));
}

Wynik<ArchiwumZip> ArchiwumZip::ZPliku(const std::filesystem::path& plik) {
    int kod = 0;
    zip_t* zip = zip_open(plik.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &kod);
    if (zip == nullptr) {
        zip_error_t blad;
        // zip_open reports only an int code, so an error structure is built from it to get the
        // text.
        zip_error_init_with_code(&blad, kod);
        std::string tekst = "Archiwum " + plik.string() + ": " + tekstBledu(&blad);
        zip_error_fini(&blad);
        return Blad{tekst};
    }
    auto stan = std::make_unique<Stan>();
    stan->zip = zip;
    return ArchiwumZip(std::move(stan));
}

std::size_t ArchiwumZip::LiczbaWpisow() const {
    const zip_int64_t n = zip_get_num_entries(stan_->zip, 0);
    // A negative count signals an error and is reported as an empty archive.
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

Wynik<WpisArchiwum> ArchiwumZip::Wpis(std::size_t indeks) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_RAW keeps the stored name bytes unconverted.
    if (zip_stat_index(stan_->zip, indeks, ZIP_FL_ENC_RAW, &st) != 0) {
        return Blad{"Wpis " + std::to_string(indeks) + ": " + zip_strerror(stan_->zip)};
    }
    WpisArchiwum wpis;
    if ((st.valid & ZIP_STAT_NAME) != 0 && st.name != nullptr) wpis.nazwa = st.name;
    if ((st.valid & ZIP_STAT_SIZE) != 0) wpis.rozmiar = st.size;
    wpis.katalog = !wpis.nazwa.empty() && wpis.nazwa.back() == '/';
    return wpis;
}

WynikOperacji ArchiwumZip::CzytajWpis(std::size_t indeks, const Odbiorca& odbiorca, std::uint64_t maksBajtow) const {
    PlikWpisu wpis;
    wpis.plik = zip_fopen_index(stan_->zip, indeks, 0);
    if (wpis.plik == nullptr) {
        return Blad{"Wpis " + std::to_string(indeks) + ": " + zip_strerror(stan_->zip)};
    }
    std::array<char, 64 * 1024> bufor;
    std::uint64_t razem = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(wpis.plik, bufor.data(), bufor.size());
        if (n < 0) {
            // Also the CRC check, which libzip makes when the entry's end is reached.
            return Blad{"Wpis " + std::to_string(indeks) + ": " + zip_file_strerror(wpis.plik)};
        }
        if (n == 0) break;
        razem += static_cast<std::uint64_t>(n);
        // The total is checked before the piece is handed on, so the piece that crosses the limit
        // is never delivered. With a limit of 100000, the first 65536 bytes are delivered, but the
        // next full read brings the total to 131072 and fails.
        if (razem > maksBajtow) return Blad{"Wpis " + std::to_string(indeks) + ": za duży"};
        // The receiver's error is returned unchanged and stops the read.
        if (auto w = odbiorca(std::string_view(bufor.data(), static_cast<std::size_t>(n))); !w.ok()) return w;
    }
    return Sukces();
}

}  // namespace tamrisk
