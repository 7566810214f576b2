#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/result.h"
#include "store/data_db_format.h"
#include "store/data_db_pair.h"

namespace tamrisk {

// The files a group's store is built or merged into: "data.db.nowy.XXXXXX" and
// "data2020.db.nowy.XXXXXX" beside the pair, renamed over it only when the work is
// complete. Whatever was not renamed is removed when this goes out of scope, so a
// failed build or merge leaves the last good store and no leftover. The names are new
// for every build or merge, so a writer can never open, truncate or rename another
// one's files. (A process killed mid-way leaves its files behind; the next build or
// merge, holding the group's lock, removes them.)
class ZastepczyDataDb {
public:
    static constexpr const char* kPrzedrostek = "data.db.nowy";

    // Removes the leftovers of killed writers (the caller holds the group's lock, so
    // none of them is in use), then creates two empty files of fresh names. While a
    // journal of an unfinished replacement is in the folder its files are not
    // leftovers, and nothing is removed.
    static Wynik<ZastepczyDataDb> Utworz(const std::filesystem::path& dataDb) {
        namespace fs = std::filesystem;
        const fs::path katalog = dataDb.parent_path();
        const std::string przedrostekKont = std::string(kNazwaKontynuacji) + ".nowy";
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(katalog / std::string(kNazwaDziennikaZamiany), ec))) {
            for (fs::directory_iterator it(katalog, ec), koniec; !ec && it != koniec; it.increment(ec)) {
                const std::string nazwa = it->path().filename().string();
                if (nazwa.rfind(kPrzedrostek, 0) != 0 && nazwa.rfind(przedrostekKont, 0) != 0) continue;
                std::error_code ecUsun;
                fs::remove(it->path(), ecUsun);
            }
        }
        auto glowny = UtworzUnikalny(katalog, kPrzedrostek);
        if (!glowny.ok()) return Blad{glowny.error()};
        auto kont = UtworzUnikalny(katalog, przedrostekKont);
        if (!kont.ok()) {
            fs::remove(*glowny, ec);
            return Blad{kont.error()};
        }
        return ZastepczyDataDb(dataDb, *glowny, *kont);
    }

    ZastepczyDataDb(ZastepczyDataDb&& inny) noexcept
        : cel_(std::move(inny.cel_)), sciezka_(std::move(inny.sciezka_)),
          celKontynuacji_(std::move(inny.celKontynuacji_)),
          sciezkaKontynuacji_(std::move(inny.sciezkaKontynuacji_)),
          zastapiony_(std::exchange(inny.zastapiony_, true)) {}
    ZastepczyDataDb& operator=(ZastepczyDataDb&&) = delete;
    ~ZastepczyDataDb() {
        if (!zastapiony_) {
            std::error_code ec;
            std::filesystem::remove(sciezka_, ec);
            std::filesystem::remove(sciezkaKontynuacji_, ec);
        }
    }
    ZastepczyDataDb(const ZastepczyDataDb&) = delete;
    ZastepczyDataDb& operator=(const ZastepczyDataDb&) = delete;

    const std::filesystem::path& sciezka() const { return sciezka_; }
    const std::filesystem::path& sciezkaKontynuacji() const { return sciezkaKontynuacji_; }

    // Renames the finished files over the pair: data.db always, the continuation when
    // one was written (its file is empty otherwise: every continuation has a header).
    // The journal goes first, so a kill between the renames is completed by
    // DokonczZamianePary instead of leaving one file new and one old. An error before
    // the journal is in place leaves both old files and the new ones to be removed.
    std::error_code ZastapOryginal() {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<std::pair<fs::path, fs::path>> zamiany{{sciezka_, cel_}};
        const auto rozmiarKont = fs::file_size(sciezkaKontynuacji_, ec);
        if (!ec && rozmiarKont > 0) {
            zamiany.emplace_back(sciezkaKontynuacji_, celKontynuacji_);
        } else {
            fs::remove(sciezkaKontynuacji_, ec);
        }

        const fs::path katalog = cel_.parent_path();
        const fs::path dziennik = katalog / std::string(kNazwaDziennikaZamiany);
        const fs::path roboczy = katalog / (std::string(kNazwaDziennikaZamiany) + ".tmp");
        {
            std::ofstream wy(roboczy, std::ios::binary | std::ios::trunc);
            for (const auto& [z, na] : zamiany) wy << z.filename().string() << '\t' << na.filename().string() << '\n';
            wy.flush();
            if (!wy) {
                fs::remove(roboczy, ec);
                return std::make_error_code(std::errc::io_error);
            }
        }
        fs::rename(roboczy, dziennik, ec);
        if (ec) {
            std::error_code ecUsun;
            fs::remove(roboczy, ecUsun);
            return ec;
        }
        // From here on the journal owns the new files: they are kept even on an error.
        zastapiony_ = true;
        return DokonczZamianePary(katalog);
    }

private:
    ZastepczyDataDb(std::filesystem::path cel, std::filesystem::path sciezka, std::filesystem::path sciezkaKont)
        : cel_(std::move(cel)), sciezka_(std::move(sciezka)),
          celKontynuacji_(cel_.parent_path() / std::string(kNazwaKontynuacji)),
          sciezkaKontynuacji_(std::move(sciezkaKont)) {}

    static Wynik<std::filesystem::path> UtworzUnikalny(const std::filesystem::path& katalog,
                                                       const std::string& przedrostek) {
        std::string wzor = (katalog / (przedrostek + ".XXXXXX")).string();
        const int fd = ::mkstemp(wzor.data());
        if (fd < 0) return Blad{"Nie można utworzyć pliku w " + katalog.string() + ": " + std::strerror(errno)};
        // mkstemp gives 0600; the store is read by the user's programs as well.
        ::fchmod(fd, 0644);
        ::close(fd);
        return std::filesystem::path(wzor);
    }

    std::filesystem::path cel_;
    std::filesystem::path sciezka_;
    std::filesystem::path celKontynuacji_;
    std::filesystem::path sciezkaKontynuacji_;
    bool zastapiony_ = false;
};

}  // namespace tamrisk
