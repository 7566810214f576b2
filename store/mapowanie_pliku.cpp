/*
 * Maps a regular file into memory, shared with other processes, and gives bounds-checked reads and
 * writes over the mapping. Otworz, OtworzCaly and Utworz open the descriptor and settle the
 * length. They reserve disk blocks for any growth and then hand the descriptor to zmapuj, which
 * owns it from then on. Each accessor checks its range with Miesci before touching memory. Utrwal
 * pushes the mapped pages and then the file itself to disk. Moving transfers the descriptor and
 * mapping, and zamknij releases both.
 */
#include "store/mapowanie_pliku.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace tamrisk {

namespace {

// The text is built from errno, so it must be called before ::close, which can change errno.
Blad bladSystemowy(const std::string& co, const std::filesystem::path& plik) {
    return Blad{co + " " + plik.string() + ": " + std::strerror(errno)};
}

// Makes [od, od + ile) part of the file with its disk blocks reserved. A write through
// a shared mapping into a hole that the disk cannot fill kills the process with SIGBUS;
// with the blocks reserved here a full disk fails this call instead.
WynikOperacji zarezerwuj(int fd, std::size_t od, std::size_t ile, const std::filesystem::path& plik) {
    if (ile == 0) return Sukces();
    // posix_fallocate returns its error code rather than setting errno. It is copied into errno
    // for bladSystemowy. A zero length is skipped above because posix_fallocate rejects it.
    const int kod = ::posix_fallocate(fd, static_cast<off_t>(od), static_cast<off_t>(ile));
    if (kod != 0) {
        errno = kod;
        return bladSystemowy("Brak miejsca na", plik);
    }
    return Sukces();
}

}  // namespace

Wynik<MapowaniePliku> MapowaniePliku::Otworz(const std::filesystem::path& plik, Tryb tryb, std::size_t rozmiar) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int flagi = (tryb == Tryb::Zapis ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd = ::open(plik.c_str(), flagi);
    if (fd < 0) return bladSystemowy("Nie można otworzyć", plik);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        Blad b = bladSystemowy("Nie można odczytać rozmiaru", plik);
        ::close(fd);
        return b;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Blad{"To nie jest zwykły plik: " + plik.string()};
    }
    // Example for a 100-byte file. Odczyt asking 4096 maps 100. Zapis asking 4096 reserves 3996
    // bytes at offset 100, grows the file to 4096 and maps 4096. Zapis asking 50 maps 50 and
    // leaves the file at 100.
    const auto obecny = static_cast<std::size_t>(st.st_size);
    if (tryb == Tryb::Odczyt) {
        if (rozmiar > obecny) rozmiar = obecny;
    } else if (rozmiar > obecny) {
        if (auto w = zarezerwuj(fd, obecny, rozmiar - obecny, plik); !w.ok()) {
            ::close(fd);
            return Blad{w.error()};
        }
    }
    return zmapuj(fd, rozmiar, tryb, plik);
}

Wynik<MapowaniePliku> MapowaniePliku::OtworzCaly(const std::filesystem::path& plik, Tryb tryb) {
    std::error_code ec;
    // The length is read by path and the file is opened again in Otworz. A file that changes in
    // between is handled by Otworz's own checks.
    const auto dlugosc = std::filesystem::file_size(plik, ec);
    if (ec) return Blad{"Nie można otworzyć " + plik.string() + ": " + ec.message()};
    return Otworz(plik, tryb, static_cast<std::size_t>(dlugosc));
}

Wynik<MapowaniePliku> MapowaniePliku::Utworz(const std::filesystem::path& plik, std::size_t rozmiar) {
    // O_TRUNC empties an existing file. The new file's permissions are 0644 less the process
    // umask.
    int fd = ::open(plik.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return bladSystemowy("Nie można utworzyć", plik);
    // Reserving from offset 0 grows the empty file to `rozmiar` zero bytes.
    if (auto w = zarezerwuj(fd, 0, rozmiar, plik); !w.ok()) {
        ::close(fd);
        return Blad{w.error()};
    }
    return zmapuj(fd, rozmiar, Tryb::Zapis, plik);
}

Wynik<MapowaniePliku> MapowaniePliku::zmapuj(int fd, std::size_t rozmiar, Tryb tryb,
                                             const std::filesystem::path& plik) {
    // mmap rejects a zero length, so an empty file keeps its descriptor without a mapping. Miesci
    // then accepts only offset 0 with length 0.
    if (rozmiar == 0) return MapowaniePliku(fd, nullptr, 0, tryb);
    const int ochrona = tryb == Tryb::Zapis ? (PROT_READ | PROT_WRITE) : PROT_READ;
    // MAP_SHARED sends writes to the file itself, where other processes mapping it see them.
    void* adres = ::mmap(nullptr, rozmiar, ochrona, MAP_SHARED, fd, 0);
    if (adres == MAP_FAILED) {
        Blad b = bladSystemowy("Nie można zmapować", plik);
        ::close(fd);
        return b;
    }
    return MapowaniePliku(fd, adres, rozmiar, tryb);
}

MapowaniePliku::MapowaniePliku(MapowaniePliku&& inne) noexcept
    : fd_(std::exchange(inne.fd_, -1)),
      adres_(std::exchange(inne.adres_, nullptr)),
      rozmiar_(std::exchange(inne.rozmiar_, 0)),
      tryb_(inne.tryb_) {}

MapowaniePliku& MapowaniePliku::operator=(MapowaniePliku&& inne) noexcept {
    if (this != &inne) {
        zamknij();
        fd_ = std::exchange(inne.fd_, -1);
        adres_ = std::exchange(inne.adres_, nullptr);
        rozmiar_ = std::exchange(inne.rozmiar_, 0);
        tryb_ = inne.tryb_;
    }
    return *this;
}

MapowaniePliku::~MapowaniePliku() { zamknij(); }

void MapowaniePliku::zamknij() noexcept {
    // The mapping is removed before the descriptor is closed. The fields are reset, so a second
    // call does nothing.
    if (adres_ != nullptr) ::munmap(adres_, rozmiar_);
    if (fd_ >= 0) ::close(fd_);
    adres_ = nullptr;
    fd_ = -1;
    rozmiar_ = 0;
}

bool MapowaniePliku::Czytaj(std::size_t offset, std::span<std::byte> cel) const {
    if (!Miesci(offset, cel.size())) return false;
    // The copy is skipped for an empty span, since adres_ is null when the mapping is empty.
    if (!cel.empty()) std::memcpy(cel.data(), static_cast<const std::byte*>(adres_) + offset, cel.size());
    return true;
}

bool MapowaniePliku::Zapisz(std::size_t offset, std::span<const std::byte> zrodlo) {
    // The mode is checked first, so a read-only mapping refuses even an in-range write.
    if (tryb_ != Tryb::Zapis || !Miesci(offset, zrodlo.size())) return false;
    if (!zrodlo.empty()) std::memcpy(static_cast<std::byte*>(adres_) + offset, zrodlo.data(), zrodlo.size());
    return true;
}

bool MapowaniePliku::Wyzeruj(std::size_t offset, std::size_t dlugosc) {
    if (tryb_ != Tryb::Zapis || !Miesci(offset, dlugosc)) return false;
    if (dlugosc != 0) std::memset(static_cast<std::byte*>(adres_) + offset, 0, dlugosc);
    return true;
}

WynikOperacji MapowaniePliku::Utrwal() {
    // MS_SYNC waits until the dirty pages are written. fsync then flushes the file's metadata,
    // such as its length. With no mapping, only fsync runs.
    if (adres_ != nullptr && ::msync(adres_, rozmiar_, MS_SYNC) != 0) {
        return Blad{std::string("msync: ") + std::strerror(errno)};
    }
    if (fd_ >= 0 && ::fsync(fd_) != 0) return Blad{std::string("fsync: ") + std::strerror(errno)};
    return Sukces();
}

}  // namespace tamrisk
