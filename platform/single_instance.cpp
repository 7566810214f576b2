/*
 * Lets only one copy of a program per folder and name run by holding an exclusive flock on
 * "<name>.lock", and records that copy's pid in "<name>.pid" for other programs to find. The
 * lock's descriptor is kept by the object until it is destroyed.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/process.h"

namespace tamrisk {

std::filesystem::path JednaInstancja::SciezkaPlikuPid(const std::filesystem::path& katalog, const std::string& nazwa) {
    return katalog / (nazwa + ".pid");
}

std::unique_ptr<JednaInstancja> JednaInstancja::Zajmij(const std::filesystem::path& katalog, const std::string& nazwa) {
    std::error_code ec;
    std::filesystem::create_directories(katalog, ec);
    const std::string blokada = (katalog / (nazwa + ".lock")).string();
    // O_CLOEXEC keeps started child processes from inheriting the descriptor and holding the lock
    // after this process ends.
    const int fd = ::open(blokada.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    // LOCK_NB fails at once instead of waiting while another copy runs.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    const auto pid = SciezkaPlikuPid(katalog, nazwa);
    // The result of the pid write is not checked; the lock alone decides success.
    ZapiszPlikPid(pid, ::getpid());
    return std::make_unique<JednaInstancja>(Klucz{}, fd, pid);
}

JednaInstancja::~JednaInstancja() {
    // Only our own pid file: a later copy may already have written its own.
    if (CzytajPlikPid(plikPid_) == static_cast<std::int64_t>(::getpid())) {
        std::error_code ec;
        std::filesystem::remove(plikPid_, ec);
    }
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace tamrisk
