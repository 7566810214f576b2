#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "common/result.h"

namespace tamrisk {

// The file a group's store is built or merged into: "data.db.nowy.XXXXXX" beside
// data.db, renamed over it only when the work is complete. Whatever was not renamed is
// removed when this goes out of scope, so a failed build or merge leaves the last good
// store and no leftover. The name is new for every build or merge, so a writer can
// never open, truncate or rename another one's file. (A process killed mid-way leaves
// its file behind; the next build or merge, holding the group's lock, removes it.)
class ZastepczyDataDb {
public:
    static constexpr const char* kPrzedrostek = "data.db.nowy";

    // Removes the leftovers of killed writers (the caller holds the group's lock, so
    // none of them is in use), then creates an empty file of a fresh name.
    static Wynik<ZastepczyDataDb> Utworz(const std::filesystem::path& dataDb) {
        const std::filesystem::path katalog = dataDb.parent_path();
        std::error_code ec;
        for (std::filesystem::directory_iterator it(katalog, ec), koniec; !ec && it != koniec; it.increment(ec)) {
            if (it->path().filename().string().rfind(kPrzedrostek, 0) != 0) continue;
            std::error_code ecUsun;
            std::filesystem::remove(it->path(), ecUsun);
        }
        std::string wzor = (katalog / (std::string(kPrzedrostek) + ".XXXXXX")).string();
        const int fd = ::mkstemp(wzor.data());
        if (fd < 0) return Blad{"Nie można utworzyć pliku w " + katalog.string() + ": " + std::strerror(errno)};
        // mkstemp gives 0600; the store is read by the user's programs as well.
        ::fchmod(fd, 0644);
        ::close(fd);
        return ZastepczyDataDb(dataDb, wzor);
    }

    ZastepczyDataDb(ZastepczyDataDb&& inny) noexcept
        : cel_(std::move(inny.cel_)), sciezka_(std::move(inny.sciezka_)),
          zastapiony_(std::exchange(inny.zastapiony_, true)) {}
    ZastepczyDataDb& operator=(ZastepczyDataDb&&) = delete;
    ~ZastepczyDataDb() {
        if (!zastapiony_) {
            std::error_code ec;
            std::filesystem::remove(sciezka_, ec);
        }
    }
    ZastepczyDataDb(const ZastepczyDataDb&) = delete;
    ZastepczyDataDb& operator=(const ZastepczyDataDb&) = delete;

    const std::filesystem::path& sciezka() const { return sciezka_; }

    // Renames the finished file over data.db; an error leaves it to be removed.
    std::error_code ZastapOryginal() {
        std::error_code ec;
        std::filesystem::rename(sciezka_, cel_, ec);
        zastapiony_ = !ec;
        return ec;
    }

private:
    ZastepczyDataDb(std::filesystem::path cel, std::filesystem::path sciezka)
        : cel_(std::move(cel)), sciezka_(std::move(sciezka)) {}

    std::filesystem::path cel_;
    std::filesystem::path sciezka_;
    bool zastapiony_ = false;
};

}  // namespace tamrisk
