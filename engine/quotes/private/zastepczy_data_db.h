#pragma once

#include <filesystem>
#include <system_error>
#include <utility>

namespace tamrisk {

// The file a group's store is built or merged into: "data.db.nowy" beside data.db,
// renamed over it only when the work is complete. Whatever was not renamed is removed
// when this goes out of scope, so a failed build or merge leaves the last good store
// and no leftover. (A process killed mid-way leaves the leftover; the next build or
// merge replaces it.)
class ZastepczyDataDb {
public:
    explicit ZastepczyDataDb(std::filesystem::path dataDb)
        : cel_(std::move(dataDb)), sciezka_(cel_.parent_path() / (cel_.filename().string() + ".nowy")) {}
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
    std::filesystem::path cel_;
    std::filesystem::path sciezka_;
    bool zastapiony_ = false;
};

}  // namespace tamrisk
