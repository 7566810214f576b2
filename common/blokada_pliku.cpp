#include "common/blokada_pliku.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace tamrisk {

namespace {

// True when `fd` is still the file at `plik`: a lock taken on a file that was replaced
// or removed in the meantime keeps no one else out.
bool NadalTenSamPlik(int fd, const std::filesystem::path& plik) {
    struct stat otwarty {};
    struct stat naDysku {};
    if (::fstat(fd, &otwarty) != 0 || ::stat(plik.c_str(), &naDysku) != 0) return false;
    return otwarty.st_dev == naDysku.st_dev && otwarty.st_ino == naDysku.st_ino;
}

int ZablokujBezCzekania(int fd, int rodzaj) {
    int kod;
    do {
        kod = ::flock(fd, rodzaj | LOCK_NB);
    } while (kod != 0 && errno == EINTR);
    return kod;
}

}  // namespace

Wynik<BlokadaPliku> BlokadaPliku::Zajmij(const std::filesystem::path& plik, std::chrono::milliseconds limit) {
    std::error_code ec;
    if (plik.has_parent_path()) std::filesystem::create_directories(plik.parent_path(), ec);
    const auto termin = std::chrono::steady_clock::now() + limit;
    auto przerwa = std::chrono::milliseconds(5);
    for (;;) {
        // Readable by all, so a program running as another user can still wait on it.
        const int fd = ::open(plik.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return Blad{"Nie można otworzyć blokady " + plik.string() + ": " + std::strerror(errno)};
        BlokadaPliku blokada(fd);
        if (ZablokujBezCzekania(fd, LOCK_EX) == 0) {
            if (NadalTenSamPlik(fd, plik)) return blokada;
            continue;  // the file was replaced while we waited: lock the new one
        }
        if (errno != EWOULDBLOCK) {
            return Blad{"Nie można zablokować " + plik.string() + ": " + std::strerror(errno)};
        }
        if (std::chrono::steady_clock::now() >= termin) {
            return Blad{"zajęta przez inny program: " + plik.string() + " (czekano " + std::to_string(limit.count()) +
                        " ms)"};
        }
        std::this_thread::sleep_for(przerwa);
        przerwa = std::min(przerwa * 2, std::chrono::milliseconds(200));
    }
}

bool BlokadaPliku::Zajeta(const std::filesystem::path& plik) {
    const int fd = ::open(plik.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    BlokadaPliku proba(fd);
    if (ZablokujBezCzekania(fd, LOCK_SH) == 0) return false;
    return errno == EWOULDBLOCK;
}

BlokadaPliku::BlokadaPliku(BlokadaPliku&& inna) noexcept : fd_(std::exchange(inna.fd_, -1)) {}

BlokadaPliku& BlokadaPliku::operator=(BlokadaPliku&& inna) noexcept {
    if (this != &inna) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(inna.fd_, -1);
    }
    return *this;
}

// Closing the descriptor releases the lock.
BlokadaPliku::~BlokadaPliku() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tamrisk
