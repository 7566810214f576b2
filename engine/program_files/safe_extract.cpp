/*
 * Unpacks a zip held in memory into a target folder in three stages, so an archive that fails any
 * check never reaches the target. First every entry is checked against both the raw central
 * directory and libzip's view: name, type, encryption, duplicates and size limits. Then each entry
 * is inflated into a hidden staging folder through descriptors opened with O_NOFOLLOW, with
 * lengths and the CRC counted while writing. Last the target is checked for conflicts and the
 * files are renamed into it. The staging folder is removed on every exit.
 */
#include "engine/program_files/safe_extract.h"

#include "engine/archiwum_zip.h"
#include "engine/program_files/file_ops.h"
#include "engine/program_files/safe_extract_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tamrisk {
namespace fs = std::filesystem;
namespace {

// ---- small RAII helpers -------------------------------------------------------------

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    // Moving leaves the source at -1, so only one Fd ever closes the descriptor.
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes and reports the close error (a delayed write error shows up here).
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }
    int fd_ = -1;
};

std::string ErrnoTekst(int err) { return std::generic_category().message(err); }

// CRC-32 as zip stores it (IEEE 802.3, reflected).
constexpr std::array<std::uint32_t, 256> TablicaCrc32() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr std::array<std::uint32_t, 256> kTablicaCrc32 = TablicaCrc32();

class Crc32 {
public:
    void update(const unsigned char* p, std::size_t n) {
        // One table step per byte. crc_ starts as all ones and value() inverts it, so an entry
        // with no bytes gives 0.
        for (std::size_t i = 0; i < n; ++i) crc_ = kTablicaCrc32[(crc_ ^ p[i]) & 0xFF] ^ (crc_ >> 8);
    }
    std::uint32_t value() const { return crc_ ^ 0xFFFFFFFFu; }

private:
    std::uint32_t crc_ = 0xFFFFFFFFu;
};

// Removes the staging folder whatever happens.
class FolderRoboczy {
public:
    explicit FolderRoboczy(fs::path p) : path_(std::move(p)) {}
    FolderRoboczy(const FolderRoboczy&) = delete;
    FolderRoboczy& operator=(const FolderRoboczy&) = delete;
    ~FolderRoboczy() {
        std::error_code ec;
        fs::remove_all(path_, ec);  // does not follow links
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// ---- the plan: every entry checked before anything is written --------------------------

struct WpisPlanu {
    // indeks is the entry's position in both the raw list and libzip and is used to read the entry
    // back. rozmiar and crc are the declared values that the extraction must match.
    std::size_t indeks = 0;
    SciezkaWpisu sciezka;
    std::uint64_t rozmiar = 0;
    std::uint32_t crc = 0;
};

// Joins the first ile components with '/': {"a","b","c"} with ile 2 gives "a/b". These texts key
// the name registry and form the relative paths given to fstatat.
std::string Polacz(const std::vector<std::string>& s, std::size_t ile) {
    std::string out;
    for (std::size_t i = 0; i < ile; ++i) {
        if (i) out += '/';
        out += s[i];
    }
    return out;
}

// Entry type from the UNIX mode kept in the external attributes; other hosts carry
// no type beyond the DOS folder bit, which the trailing "/" already says.
WynikOperacji SprawdzTyp(const SurowyWpisZip& w, const std::string& nazwa) {
    constexpr std::uint8_t kUnix = 3;
    if (w.systemTworcy != kUnix) return Sukces();
    // The high 16 bits of the external attributes hold the UNIX mode. A type of 0 is accepted like
    // a regular file or a folder.
    const std::uint32_t typ = (w.atrybutyZewnetrzne >> 16) & S_IFMT;
    if (typ == S_IFLNK) return Blad{"wpis \"" + nazwa + "\" jest dowiązaniem symbolicznym"};
    if (typ != 0 && typ != S_IFREG && typ != S_IFDIR) return Blad{"wpis \"" + nazwa + "\" nie jest zwykłym plikiem"};
    return Sukces();
}

// Refuses a name used twice and a file that another entry uses as a folder.
class RejestrNazw {
public:
    // Every ancestor is registered as a folder first, so "a/b/c" adds "a" and "a/b". An ancestor
    // already registered as a file fails.
    WynikOperacji Dodaj(const SciezkaWpisu& s) {
        for (std::size_t i = 1; i < s.skladniki.size(); ++i) {
            const std::string przodek = Polacz(s.skladniki, i);
            auto [it, nowy] = rodzaj_.emplace(przodek, Rodzaj::folder);
            if (!nowy && it->second == Rodzaj::plik) return Blad{"plik \"" + przodek + "\" użyty jako folder"};
        }
        const std::string pelna = Polacz(s.skladniki, s.skladniki.size());
        const Rodzaj r = s.folder ? Rodzaj::folder : Rodzaj::plik;
        auto [it, nowy] = rodzaj_.emplace(pelna, r);
        // For a name seen before: a change of kind fails, and a file seen twice fails. A folder
        // may appear once as its own entry, besides any number of times implied by its children,
        // which jawneFoldery_ tracks.
        if (!nowy) {
            if (it->second != r) return Blad{"\"" + pelna + "\" jest jednocześnie plikiem i folderem"};
            if (r == Rodzaj::plik || !jawneFoldery_.insert(pelna).second) {
                return Blad{"powtórzona nazwa wpisu \"" + pelna + "\""};
            }
        } else if (r == Rodzaj::folder) {
            jawneFoldery_.insert(pelna);
        }
        return Sukces();
    }

private:
    enum class Rodzaj { plik, folder };
    std::map<std::string, Rodzaj> rodzaj_;
    std::set<std::string> jawneFoldery_;
};

Wynik<std::vector<WpisPlanu>> ZaplanujWpisy(const ArchiwumZip& archiwum, const std::vector<SurowyWpisZip>& surowe,
                                            const LimityRozpakowania& limity) {
    // The raw list and libzip must agree on the entry count before indexes are shared between
    // them.
    if (archiwum.LiczbaWpisow() != surowe.size()) return Blad{"niespójny katalog centralny archiwum"};
    std::vector<WpisPlanu> plan;
    RejestrNazw rejestr;
    std::uint64_t razem = 0;
    for (std::size_t i = 0; i < surowe.size(); ++i) {
        const SurowyWpisZip& surowy = surowe[i];
        auto sciezka = SprawdzNazweWpisu(surowy.nazwa);
        if (!sciezka) return Blad{sciezka.error()};
        // libzip must see the same entry as the bytes checked above.
        auto wpis = archiwum.Wpis(i);
        if (!wpis) return Blad{wpis.error()};
        if (wpis->nazwa != surowy.nazwa) return Blad{"niespójna nazwa wpisu nr " + std::to_string(i)};
        if (auto typ = SprawdzTyp(surowy, surowy.nazwa); !typ) return Blad{typ.error()};
        if (surowy.flagi & 0x0001) return Blad{"wpis \"" + surowy.nazwa + "\" jest zaszyfrowany"};
        if (auto r = rejestr.Dodaj(*sciezka); !r) return Blad{r.error()};
        if (!sciezka->folder) {
            // Limits are checked against libzip's declared size before anything is written, and
            // folders count toward neither limit.
            if (wpis->rozmiar > limity.maksBajtowWpisu) {
                return Blad{"wpis \"" + surowy.nazwa + "\" przekracza dopuszczalny rozmiar"};
            }
            // razem adds up declared sizes: entries of 600 and 500 bytes under a total limit of
            // 1000 fail at the second entry.
            razem += wpis->rozmiar;
            if (razem > limity.maksBajtowRazem) return Blad{"archiwum przekracza dopuszczalny rozmiar po rozpakowaniu"};
        }
        // Folders stay in the plan too, so they are created and moved even when empty.
        plan.push_back(WpisPlanu{i, std::move(*sciezka), wpis->rozmiar, surowy.crc});
    }
    return plan;
}

// ---- writing without following links ----------------------------------------------------

// Opens (and with `utworz`, creates) the folder made of the first `ile` components under
// `baza`. Each step is openat(O_NOFOLLOW), so a link anywhere on the way is refused.
Wynik<Fd> OtworzFolder(int baza, const std::vector<std::string>& skladniki, std::size_t ile, bool utworz) {
    // Works on a duplicate, so the caller's descriptor is neither moved nor closed. Each step
    // replaces biezacy, which closes the previous folder.
    Fd biezacy(::fcntl(baza, F_DUPFD_CLOEXEC, 0));
    if (!biezacy.valid()) return Blad{"dup: " + ErrnoTekst(errno)};
    for (std::size_t i = 0; i < ile; ++i) {
        const char* nazwa = skladniki[i].c_str();
        // EEXIST is accepted, so a folder made by an earlier entry is reused. Whatever already has
        // that name must still pass the openat below.
        if (utworz && ::mkdirat(biezacy.get(), nazwa, 0755) != 0 && errno != EEXIST) {
            return Blad{"nie utworzyłem folderu \"" + Polacz(skladniki, i + 1) + "\": " + ErrnoTekst(errno)};
        }
        Fd nastepny(::openat(biezacy.get(), nazwa, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!nastepny.valid()) {
            return Blad{"nie otworzyłem folderu \"" + Polacz(skladniki, i + 1) + "\": " + ErrnoTekst(errno)};
        }
        biezacy = std::move(nastepny);
    }
    return biezacy;
}

// Loops over short writes, and EINTR retries the same call.
WynikOperacji ZapiszWszystko(int fd, const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return Blad{"zapis: " + ErrnoTekst(errno)};
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return Sukces();
}

WynikOperacji RozpakujWpis(const ArchiwumZip& archiwum, const WpisPlanu& wpis, int folderRoboczy,
                           const LimityRozpakowania& limity, std::uint64_t& razem) {
    const auto& s = wpis.sciezka.skladniki;
    const std::string nazwa = Polacz(s, s.size());
    // A folder entry opens and creates all of its components, then stops. A file entry does this
    // only for its parent.
    auto rodzic = OtworzFolder(folderRoboczy, s, wpis.sciezka.folder ? s.size() : s.size() - 1, true);
    if (!rodzic) return Blad{rodzic.error()};
    if (wpis.sciezka.folder) return Sukces();

    // O_EXCL makes a second file at the same path fail, in addition to the registry's duplicate
    // check.
    Fd plik(::openat(rodzic->get(), s.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!plik.valid()) return Blad{"nie utworzyłem pliku \"" + nazwa + "\": " + ErrnoTekst(errno)};

    Crc32 crc;
    std::uint64_t bajty = 0;
    const auto zapisz = [&](std::string_view kawalek) -> WynikOperacji {
        // bajty counts this entry only, while razem is shared across entries through the caller's
        // counter.
        bajty += kawalek.size();
        razem += kawalek.size();
        // Counted while inflating: the stored sizes may lie.
        if (bajty > wpis.rozmiar) return Blad{"wpis \"" + nazwa + "\" daje więcej danych, niż zapowiada"};
        if (razem > limity.maksBajtowRazem) return Blad{"archiwum przekracza dopuszczalny rozmiar po rozpakowaniu"};
        const auto* p = reinterpret_cast<const unsigned char*>(kawalek.data());
        crc.update(p, kawalek.size());
        if (auto z = ZapiszWszystko(plik.get(), p, kawalek.size()); !z) return Blad{"\"" + nazwa + "\": " + z.error()};
        return Sukces();
    };
    if (auto r = archiwum.CzytajWpis(wpis.indeks, zapisz, limity.maksBajtowWpisu); !r) {
        return Blad{"wpis \"" + nazwa + "\": " + r.error()};
    }
    // A stream shorter than declared fails here; a longer one has already failed in zapisz. Only
    // after both the length and the CRC match is the file synced, and close is checked for a
    // delayed write error.
    if (bajty != wpis.rozmiar) return Blad{"wpis \"" + nazwa + "\" ma złą długość"};
    if (crc.value() != wpis.crc) return Blad{"wpis \"" + nazwa + "\" ma złą sumę CRC"};
    if (::fsync(plik.get()) != 0 || plik.close() != 0) {
        return Blad{"nie zapisałem pliku \"" + nazwa + "\": " + ErrnoTekst(errno)};
    }
    return Sukces();
}

// ---- moving into place ---------------------------------------------------------------------

// Looks for anything in the target that would stop a rename half-way, so that a
// conflict is found before the first file is moved.
WynikOperacji SprawdzCel(int cel, const std::vector<WpisPlanu>& plan) {
    // Components are examined from the top. The first missing one ends that entry's check, since
    // OtworzFolder and renameat create the rest.
    for (const auto& wpis : plan) {
        const auto& s = wpis.sciezka.skladniki;
        for (std::size_t i = 1; i <= s.size(); ++i) {
            const std::string wzgledna = Polacz(s, i);
            struct stat st {};
            if (::fstatat(cel, wzgledna.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) break;  // the rest will be created
                return Blad{"\"" + wzgledna + "\" w folderze docelowym: " + ErrnoTekst(errno)};
            }
            const bool ostatni = i == s.size();
            // Every component but the last must be a folder. The last must be a folder for a
            // folder entry and must not be one for a file, so an existing file "a/b" blocks an
            // entry "a/b/c.txt". An existing file in a file's place passes and is replaced by the
            // rename.
            const bool maBycFolderem = !ostatni || wpis.sciezka.folder;
            if (maBycFolderem && !S_ISDIR(st.st_mode)) {
                return Blad{"\"" + wzgledna + "\" w folderze docelowym nie jest folderem"};
            }
            if (!maBycFolderem && S_ISDIR(st.st_mode)) {
                return Blad{"\"" + wzgledna + "\" w folderze docelowym jest folderem"};
            }
        }
    }
    return Sukces();
}

WynikOperacji PrzeniesNaMiejsce(int roboczy, int cel, const std::vector<WpisPlanu>& plan) {
    for (const auto& wpis : plan) {
        const auto& s = wpis.sciezka.skladniki;
        // Folder entries only create their folder in the target. Files get their parent folders
        // created in the target and opened, without creating, in the staging folder.
        const std::size_t folderow = wpis.sciezka.folder ? s.size() : s.size() - 1;
        auto docelowy = OtworzFolder(cel, s, folderow, true);
        if (!docelowy) return Blad{docelowy.error()};
        if (wpis.sciezka.folder) continue;
        auto zrodlowy = OtworzFolder(roboczy, s, folderow, false);
        if (!zrodlowy) return Blad{zrodlowy.error()};
        // rename replaces a link of that name instead of writing through it
        if (::renameat(zrodlowy->get(), s.back().c_str(), docelowy->get(), s.back().c_str()) != 0) {
            return Blad{"nie przeniosłem \"" + Polacz(s, s.size()) + "\": " + ErrnoTekst(errno)};
        }
    }
    return Sukces();
}

// The staging folder goes beside the target so the final renames stay on one file
// system; when the target is a mount point of its own it goes inside instead.
Wynik<fs::path> UtworzFolderRoboczy(const fs::path& cel) {
    std::error_code ec;
    fs::path rodzic = cel.parent_path();
    struct stat stCel {}, stRodzic {};
    // Falls back to the target itself when it has no parent, is its own parent, or lies on a
    // different device than its parent.
    if (rodzic.empty() || rodzic == cel ||
        (::stat(cel.c_str(), &stCel) == 0 && ::stat(rodzic.c_str(), &stRodzic) == 0 && stCel.st_dev != stRodzic.st_dev)) {
        rodzic = cel;
    }
    fs::create_directories(rodzic, ec);
    if (ec) return Blad{"nie utworzyłem folderu \"" + rodzic.string() + "\": " + ec.message()};
    // For a target /x/dane the staging folder is /x/.dane.rozpakowanie- followed by six characters
    // that mkdtemp picks.
    std::string wzor = (rodzic / ("." + cel.filename().string() + ".rozpakowanie-XXXXXX")).string();
    if (::mkdtemp(wzor.data()) == nullptr) {
        return Blad{"nie utworzyłem folderu roboczego przy \"" + cel.string() + "\": " + ErrnoTekst(errno)};
    }
    return fs::path(wzor);
}

// Makes the path absolute and drops a trailing slash: "data/" becomes the working folder plus
// "/data". parent_path and filename then refer to the folder itself; the root is left as it is.
fs::path BezKoncowegoUkosnika(const fs::path& p) {
    fs::path n = fs::absolute(p).lexically_normal();
    if (!n.has_filename() && n.has_parent_path() && n != n.root_path()) n = n.parent_path();
    return n;
}

}  // namespace

WynikOperacji RozpakujBezpiecznie(std::span<const std::byte> archiwum, const fs::path& celPodany,
                                  const LimityRozpakowania& limity) {
    // The raw central directory is read first, capped at maksWpisow entries, so the plan can
    // compare it with libzip's view.
    auto surowe = CzytajKatalogCentralny(archiwum, limity.maksWpisow);
    if (!surowe) return Blad{surowe.error()};

    const std::string_view widok(reinterpret_cast<const char*>(archiwum.data()), archiwum.size());
    auto zip = ArchiwumZip::ZPamieci(widok);
    if (!zip) return Blad{"uszkodzone archiwum zip: " + zip.error()};

    auto plan = ZaplanujWpisy(*zip, *surowe, limity);
    if (!plan) return Blad{plan.error()};

    const fs::path cel = BezKoncowegoUkosnika(celPodany);
    auto sciezkaRobocza = UtworzFolderRoboczy(cel);
    if (!sciezkaRobocza) return Blad{sciezkaRobocza.error()};
    // From here on the staging folder is removed on every return, including after a successful
    // move.
    FolderRoboczy roboczy(*sciezkaRobocza);
    Fd roboczyFd(::open(roboczy.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!roboczyFd.valid()) return Blad{"nie otworzyłem folderu roboczego: " + ErrnoTekst(errno)};

    std::uint64_t razem = 0;
    for (const auto& wpis : *plan) {
        // The first entry that fails stops extraction, and the target has not been touched yet.
        if (auto r = RozpakujWpis(*zip, wpis, roboczyFd.get(), limity, razem); !r) return r;
    }

    std::error_code ec;
    // The target is created only after every entry was inflated and checked.
    fs::create_directories(cel, ec);
    if (ec) return Blad{"nie utworzyłem folderu \"" + cel.string() + "\": " + ec.message()};
    Fd celFd(::open(cel.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!celFd.valid()) return Blad{"nie otworzyłem folderu \"" + cel.string() + "\": " + ErrnoTekst(errno)};
    // All conflicts are looked for before the first rename. A rename that fails afterwards returns
    // at once, and files moved before it stay in the target.
    if (auto r = SprawdzCel(celFd.get(), *plan); !r) return r;
    return PrzeniesNaMiejsce(roboczyFd.get(), celFd.get(), *plan);
}

// Reads the whole file, then unpacks those bytes as an archive held in memory.
WynikOperacji RozpakujPlikBezpiecznie(const fs::path& plikZip, const fs::path& cel, const LimityRozpakowania& limity) {
    auto dane = WczytajPlik(plikZip);
    if (!dane) return Blad{dane.error()};
    return RozpakujBezpiecznie(std::as_bytes(std::span<const char>(*dane)), cel, limity);
}

}  // namespace tamrisk
