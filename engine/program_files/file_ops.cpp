/*
 * Implements the file helpers with POSIX calls and std::filesystem. The copy streams the source
 * through a 4096-byte buffer into a temporary file beside the target, then renames that file onto
 * the target. The folder delete walks the tree recursively, keeps going past failures and reports
 * the first one. The whole-file read sizes its buffer from the stream's end position. Failures
 * come back as Polish texts carrying the errno message, and Fd closes descriptors on every early
 * return.
 */
#include "engine/program_files/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace tamrisk {
namespace fs = std::filesystem;
namespace {

std::string ErrnoTekst(int err) { return std::generic_category().message(err); }

// Owns one descriptor and closes it on destruction. close() returns the close result and sets the
// descriptor to -1, so the destructor does not close it a second time.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// Copies from descriptor z to na until read returns 0. A short write is continued from where it
// stopped, so a 4096-byte block written as 1000 and then 3096 bytes still lands whole. EINTR on
// either call retries the same call.
WynikOperacji Skopiuj(int z, int na) {
    std::array<char, 4096> blok{};
    while (true) {
        const ssize_t n = ::read(z, blok.data(), blok.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Blad{"odczyt: " + ErrnoTekst(errno)};
        }
        if (n == 0) return Sukces();
        for (ssize_t zapisano = 0; zapisano < n;) {
            const ssize_t w = ::write(na, blok.data() + zapisano, static_cast<std::size_t>(n - zapisano));
            if (w < 0) {
                if (errno == EINTR) continue;
                return Blad{"zapis: " + ErrnoTekst(errno)};
            }
            zapisano += w;
        }
    }
}

}  // namespace

WynikOperacji KopiujPlik(const fs::path& zrodlo, const fs::path& cel) {
    // ENOENT is accepted, because a target that does not exist yet needs no deleting. The target
    // is deleted before the source is opened, so a missing source still leaves the target gone.
    if (::unlink(cel.c_str()) != 0 && errno != ENOENT) {
        return Blad{"nie usunąłem pliku \"" + cel.string() + "\": " + ErrnoTekst(errno)};
    }
    Fd z(::open(zrodlo.c_str(), O_RDONLY | O_CLOEXEC));
    if (!z.valid()) return Blad{"nie otworzyłem pliku \"" + zrodlo.string() + "\": " + ErrnoTekst(errno)};

    // mkostemp replaces the six X's in place, so wzor holds the real temporary name afterwards for
    // unlink and rename.
    std::string wzor = cel.string() + ".kopia-XXXXXX";
    Fd na(::mkostemp(wzor.data(), O_CLOEXEC));
    if (!na.valid()) return Blad{"nie utworzyłem pliku przy \"" + cel.string() + "\": " + ErrnoTekst(errno)};
    // Every failure after the temporary file exists removes it, so no stray .kopia- file is left
    // beside the target.
    const auto porzuc = [&](std::string tekst) {
        ::unlink(wzor.c_str());
        return Blad{std::move(tekst)};
    };
    if (auto r = Skopiuj(z.get(), na.get()); !r) return porzuc("\"" + zrodlo.string() + "\": " + r.error());
    // The usual permissions of a data file, not mkstemp's 0600.
    if (::fchmod(na.get(), 0644) != 0 || ::fsync(na.get()) != 0 || na.close() != 0) {
        return porzuc("nie zapisałem pliku \"" + cel.string() + "\": " + ErrnoTekst(errno));
    }
    // rename replaces the target in one step within the same folder, so the target name shows
    // either the old state or the whole copy.
    if (::rename(wzor.c_str(), cel.c_str()) != 0) {
        return porzuc("nie zapisałem pliku \"" + cel.string() + "\": " + ErrnoTekst(errno));
    }
    return Sukces();
}

WynikOperacji UsunKatalog(const fs::path& folder) {
    std::error_code ec;
    const auto stan = fs::symlink_status(folder, ec);
    // A path that cannot be examined or does not exist counts as already deleted. symlink_status
    // does not follow a link, so a link given as the folder is refused as "not a folder" rather
    // than having its target emptied.
    if (ec || !fs::exists(stan)) return Sukces();
    if (!fs::is_directory(stan)) return Blad{"\"" + folder.string() + "\" nie jest folderem"};

    std::string pierwszyBlad;
    // Keeps only the first error text; later failures do not overwrite it.
    const auto zanotuj = [&](const fs::path& p, const std::error_code& e) {
        if (pierwszyBlad.empty()) pierwszyBlad = "nie usunąłem \"" + p.string() + "\": " + e.message();
    };
    // A read-only folder cannot lose its entries: give the owner write access first.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(folder, ec), koniec; !ec && it != koniec; it.increment(ec)) {
        const fs::path p = it->path();
        std::error_code e;
        // is_directory follows links, so the is_symlink check sends a link to a folder down the
        // remove path, which deletes only the link. Real subfolders recurse, and their first error
        // counts too.
        if (it->is_directory(e) && !it->is_symlink(e)) {
            if (auto r = UsunKatalog(p); !r && pierwszyBlad.empty()) pierwszyBlad = r.error();
        } else if (!fs::remove(p, e) && e) {
            zanotuj(p, e);
        }
    }
    // Here ec is an error from opening or advancing the listing, and it is reported against the
    // folder itself.
    if (ec) zanotuj(folder, ec);
    std::error_code e;
    if (!fs::remove(folder, e) && e) zanotuj(folder, e);
    if (!pierwszyBlad.empty()) return Blad{pierwszyBlad};
    return Sukces();
}

Wynik<std::string> WczytajPlik(const fs::path& plik) {
    // Opened at the end, so tellg gives the size; the buffer is sized once, then filled by a
    // single read after seeking back to 0.
    std::ifstream in(plik, std::ios::binary | std::ios::ate);
    if (!in) return Blad{"nie otworzyłem pliku \"" + plik.string() + "\""};
    const std::streamoff rozmiar = in.tellg();
    if (rozmiar < 0) return Blad{"nie odczytałem pliku \"" + plik.string() + "\""};
    std::string dane(static_cast<std::size_t>(rozmiar), '\0');
    in.seekg(0);
    if (!in.read(dane.data(), rozmiar)) return Blad{"nie odczytałem pliku \"" + plik.string() + "\""};
    return dane;
}

}  // namespace tamrisk
