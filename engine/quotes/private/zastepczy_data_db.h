#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "store/data_db_format.h"
#include "store/data_db_pair.h"

namespace tamrisk {

// The files a group's store is built or merged into: "data.db.nowy" and
// "data2020.db.nowy" beside the pair, renamed over it only when the work is complete.
// Whatever was not renamed is removed when this goes out of scope, so a failed build
// or merge leaves the last good store and no leftover. (A process killed mid-way
// leaves the leftovers; the next build or merge replaces them.)
class ZastepczyDataDb {
public:
    explicit ZastepczyDataDb(std::filesystem::path dataDb)
        : cel_(std::move(dataDb)),
          sciezka_(cel_.parent_path() / (cel_.filename().string() + ".nowy")),
          celKontynuacji_(cel_.parent_path() / std::string(kNazwaKontynuacji)),
          sciezkaKontynuacji_(cel_.parent_path() / (std::string(kNazwaKontynuacji) + ".nowy")) {}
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
    // one was written. The journal goes first, so a kill between the renames is
    // completed by DokonczZamianePary instead of leaving one file new and one old.
    // An error before the journal is in place leaves both old files and the new ones
    // to be removed.
    std::error_code ZastapOryginal() {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::vector<std::pair<fs::path, fs::path>> zamiany{{sciezka_, cel_}};
        if (fs::exists(sciezkaKontynuacji_, ec)) zamiany.emplace_back(sciezkaKontynuacji_, celKontynuacji_);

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
    std::filesystem::path cel_;
    std::filesystem::path sciezka_;
    std::filesystem::path celKontynuacji_;
    std::filesystem::path sciezkaKontynuacji_;
    bool zastapiony_ = false;
};

}  // namespace tamrisk
