#pragma once

// Read access to a zip archive (libzip), held in memory or in a file.
//
// Entries are listed by index and read one at a time, streamed in pieces to a
// receiver, so no entry is ever inflated whole into memory. Shared by the quotation
// store (archives downloaded into memory) and by the program-file archives.
//
// Threading: one object belongs to one thread. An archive opened from memory reads the
// caller's bytes in place: they must stay alive and unchanged while the object lives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tamrisk {

struct WpisArchiwum {
    std::string nazwa;          // stored name, raw bytes as in the archive
    std::uint64_t rozmiar = 0;  // inflated size as the central directory claims it
    bool katalog = false;       // name ends with "/"
};

class ArchiwumZip {
public:
    static Wynik<ArchiwumZip> ZPamieci(std::string_view dane);
    static Wynik<ArchiwumZip> ZPliku(const std::filesystem::path& plik);

    ArchiwumZip(ArchiwumZip&&) noexcept;
    ArchiwumZip& operator=(ArchiwumZip&&) noexcept;
    ~ArchiwumZip();

    std::size_t LiczbaWpisow() const;
    Wynik<WpisArchiwum> Wpis(std::size_t indeks) const;

    // Receives inflated bytes in order; returning an error stops reading with it.
    using Odbiorca = std::function<WynikOperacji(std::string_view kawalek)>;

    // Inflates entry `indeks` and hands its bytes to `odbiorca` in pieces of at most
    // 64 KiB. Fails on a damaged or encrypted entry, on a CRC mismatch, and when the
    // entry inflates to more than `maksBajtow` (counted as it inflates, so a forged
    // size in the directory does not help).
    WynikOperacji CzytajWpis(std::size_t indeks, const Odbiorca& odbiorca,
                             std::uint64_t maksBajtow = UINT64_MAX) const;

private:
    struct Stan;
    explicit ArchiwumZip(std::unique_ptr<Stan> stan);
    std::unique_ptr<Stan> stan_;
};

}  // namespace tamrisk
