#pragma once

// One running copy of a program per user, and the pid file other programs use to
// find it (the setup program closes the tray program through it).
//
// The lock is an flock on "<name>.lock" in the given folder, held for the life of
// the object: the kernel drops it when the process ends in any way, so a crash
// never leaves a stale lock behind. The pid file "<name>.pid" beside it is written
// once the lock is held and removed when the object goes.

#include <filesystem>
#include <memory>
#include <string>

namespace tamrisk {

class JednaInstancja {
public:
    // Takes the lock and writes the pid file; nullptr when another process holds
    // the lock (that copy is running) or the folder cannot be used.
    static std::unique_ptr<JednaInstancja> Zajmij(const std::filesystem::path& katalog, const std::string& nazwa);

    ~JednaInstancja();
    JednaInstancja(const JednaInstancja&) = delete;
    JednaInstancja& operator=(const JednaInstancja&) = delete;

    const std::filesystem::path& PlikPid() const { return plikPid_; }

    // "<katalog>/<nazwa>.pid", for the programs that look for a running copy.
    static std::filesystem::path SciezkaPlikuPid(const std::filesystem::path& katalog, const std::string& nazwa);

private:
    struct Klucz {};

public:
    JednaInstancja(Klucz, int fd, std::filesystem::path plikPid) : fd_(fd), plikPid_(std::move(plikPid)) {}

private:
    int fd_ = -1;
    std::filesystem::path plikPid_;
};

}  // namespace tamrisk
