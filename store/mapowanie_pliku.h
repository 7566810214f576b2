#pragma once

// A shared memory mapping of a whole file, with bounds-checked access.
//
// This is the only file of the engine that talks to the operating system's memory
// mapping (POSIX mmap with MAP_SHARED here); a Windows port swaps this file for one
// built on CreateFileMapping named "Updates" + group. Every read and write goes
// through Czytaj/Zapisz/Wyzeruj, which refuse any range that is not wholly inside
// the mapping: nothing is ever read or written outside the file.
//
// Threading: one object belongs to one thread. Other processes may map the same file
// at the same time (the tray program reads it); they see writes as they happen.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "common/result.h"

namespace tamrisk {

class MapowaniePliku {
public:
    enum class Tryb {
        Odczyt,  // read-only; maps at most the file's present length
        Zapis,   // read-write; grows the file to the asked length (new bytes read as 0)
    };

    // Opens an existing file and maps `rozmiar` bytes of it. In Odczyt mode a file
    // shorter than `rozmiar` is mapped with its own length (check rozmiar()).
    // In Zapis mode the file is never shortened: a length below the present one maps
    // only that many bytes and leaves the rest of the file alone.
    static Wynik<MapowaniePliku> Otworz(const std::filesystem::path& plik, Tryb tryb, std::size_t rozmiar);

    // Opens an existing file and maps its whole present length.
    static Wynik<MapowaniePliku> OtworzCaly(const std::filesystem::path& plik, Tryb tryb);

    // Creates the file anew (an existing one is emptied first) with `rozmiar` zero bytes
    // and maps it for writing.
    static Wynik<MapowaniePliku> Utworz(const std::filesystem::path& plik, std::size_t rozmiar);

    MapowaniePliku(MapowaniePliku&& inne) noexcept;
    MapowaniePliku& operator=(MapowaniePliku&& inne) noexcept;
    MapowaniePliku(const MapowaniePliku&) = delete;
    MapowaniePliku& operator=(const MapowaniePliku&) = delete;
    ~MapowaniePliku();

    std::size_t rozmiar() const { return rozmiar_; }
    bool zapisywalne() const { return tryb_ == Tryb::Zapis; }

    // True when [offset, offset + dlugosc) lies wholly inside the mapping.
    bool Miesci(std::size_t offset, std::size_t dlugosc) const {
        return offset <= rozmiar_ && dlugosc <= rozmiar_ - offset;
    }

    // Each returns false and touches nothing when the range is not wholly inside the
    // mapping (or the mapping is read-only, for the writers).
    bool Czytaj(std::size_t offset, std::span<std::byte> cel) const;
    bool Zapisz(std::size_t offset, std::span<const std::byte> zrodlo);
    bool Wyzeruj(std::size_t offset, std::size_t dlugosc);

    // Little-endian 32-bit value helpers over the same checks (inline: the build writes
    // one value per archive line through them).
    bool CzytajU32(std::size_t offset, std::uint32_t& wartosc) const {
        std::byte b[4];
        if (!Czytaj(offset, b)) return false;
        wartosc = std::to_integer<std::uint32_t>(b[0]) | (std::to_integer<std::uint32_t>(b[1]) << 8) |
                  (std::to_integer<std::uint32_t>(b[2]) << 16) | (std::to_integer<std::uint32_t>(b[3]) << 24);
        return true;
    }
    bool ZapiszU32(std::size_t offset, std::uint32_t wartosc) {
        if (tryb_ != Tryb::Zapis || !Miesci(offset, 4)) return false;
        auto* p = static_cast<std::byte*>(adres_) + offset;
        p[0] = std::byte(wartosc & 0xFF);
        p[1] = std::byte((wartosc >> 8) & 0xFF);
        p[2] = std::byte((wartosc >> 16) & 0xFF);
        p[3] = std::byte((wartosc >> 24) & 0xFF);
        return true;
    }

    // Flushes the mapped pages and the file to the disk (before a rename makes the
    // file visible under its final name).
    WynikOperacji Utrwal();

private:
    MapowaniePliku(int fd, void* adres, std::size_t rozmiar, Tryb tryb)
        : fd_(fd), adres_(adres), rozmiar_(rozmiar), tryb_(tryb) {}
    // Maps `rozmiar` bytes of an open descriptor; owns fd from here on, also on failure.
    static Wynik<MapowaniePliku> zmapuj(int fd, std::size_t rozmiar, Tryb tryb, const std::filesystem::path& plik);
    void zamknij() noexcept;

    int fd_ = -1;
    void* adres_ = nullptr;  // null when rozmiar_ is 0
    std::size_t rozmiar_ = 0;
    Tryb tryb_ = Tryb::Odczyt;
};

}  // namespace tamrisk
