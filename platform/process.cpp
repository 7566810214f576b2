/*
 * Starts, watches and stops processes on Linux. Detached starts go through QProcess or, for
 * another account, through a double fork whose intermediate child reports the final pid over a
 * pipe. Liveness checks pair kill with signal 0 and the process's /proc command line, and stopping
 * escalates from SIGTERM to SIGKILL while polling that check. Pid files are read as one number and
 * written atomically through QSaveFile.
 */
#include "platform/process.h"

#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <QProcessEnvironment>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/types.h>
#include <signal.h>
#include <unistd.h>

namespace tamrisk {

std::optional<std::int64_t> UruchomOdlaczony(const std::filesystem::path& program,
                                            const std::vector<std::string>& argumenty,
                                            const std::filesystem::path& plikWyjscia) {
    QStringList args;
    for (const auto& a : argumenty) args << QString::fromStdString(a);
    QProcess p;
    p.setProgram(QString::fromStdString(program.string()));
    p.setArguments(args);
    // The child reads no input from this process's terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    if (!plikWyjscia.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(plikWyjscia.parent_path(), ec);
        p.setStandardOutputFile(QString::fromStdString(plikWyjscia.string()), QIODevice::Append);
        p.setStandardErrorFile(QString::fromStdString(plikWyjscia.string()), QIODevice::Append);
    }
    qint64 pid = 0;
    if (!p.startDetached(&pid)) return std::nullopt;
    return pid;
}

bool ProcesDziala(std::int64_t pid, const std::filesystem::path& program) {
    // Signal 0 only probes; it also fails for a live process of another user, which then counts as
    // not running.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argv0;
    // Reading up to the first NUL yields argv[0].
    if (!f || !std::getline(f, argv0, '\0')) return false;
    // A zombie has an empty command line: it has ended.
    if (argv0.empty()) return false;
    // Only the file names are compared, so /opt/x/app and ./app match.
    return std::filesystem::path(argv0).filename() == program.filename();
}

bool ZakonczProces(std::int64_t pid, const std::filesystem::path& program, std::chrono::milliseconds czekaj) {
    if (!ProcesDziala(pid, program)) return true;
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    const auto koniec = std::chrono::steady_clock::now() + czekaj;
    while (std::chrono::steady_clock::now() < koniec) {
        if (!ProcesDziala(pid, program)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    // After SIGKILL, up to 40 polls of 50 ms, about 2 s, before giving up.
    for (int i = 0; i < 40; ++i) {
        if (!ProcesDziala(pid, program)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ZamknijProgram(const std::filesystem::path& plikPid, const std::filesystem::path& program,
                    std::chrono::milliseconds czekaj) {
    const auto pid = CzytajPlikPid(plikPid);
    // An absent or unreadable pid file means there is nothing to stop.
    if (!pid) return true;
    return ZakonczProces(*pid, program, czekaj);
}

std::optional<std::int64_t> UruchomOdlaczonyJako(const std::filesystem::path& program,
                                                const std::vector<std::string>& argumenty, std::uint32_t uid,
                                                std::uint32_t gid, const std::string& katalogDomowy) {
    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), argumenty.begin(), argumenty.end());
    std::vector<char*> av;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    std::vector<std::string> envp;
    const QStringList pominiete{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "SUDO_UID", "SUDO_GID",
                                "SUDO_USER", "PKEXEC_UID"};
    const auto env = QProcessEnvironment::systemEnvironment();
    // The environment loses the invoking user's identity and home variables; HOME is replaced by
    // the target account's.
    for (const auto& k : env.keys())
        if (!pominiete.contains(k)) envp.push_back((k + "=" + env.value(k)).toStdString());
    envp.push_back("HOME=" + katalogDomowy);
    std::vector<char*> ev;
    for (auto& e : envp) ev.push_back(e.data());
    ev.push_back(nullptr);
    const std::string katalog = program.parent_path().string();

    int potok[2];
    // O_CLOEXEC closes the write end at execve, so it never leaks into the program.
    if (::pipe2(potok, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pierwszy = ::fork();
    if (pierwszy < 0) {
        ::close(potok[0]);
        ::close(potok[1]);
        return std::nullopt;
    }
    if (pierwszy == 0) {
        // A second fork, so the program is not our child and outlives us.
        ::setsid();
        const pid_t drugi = ::fork();
        if (drugi != 0) {
            const long long pid = drugi;
            // The intermediate child reports the grandchild's pid; the parent reaps it below so it
            // leaves no zombie.
            [[maybe_unused]] auto n = ::write(potok[1], &pid, sizeof pid);
            ::_exit(0);
        }
        const int zero = ::open("/dev/null", O_RDWR);
        if (zero >= 0) {
            ::dup2(zero, 0);
            ::dup2(zero, 1);
            ::dup2(zero, 2);
        }
        // Supplementary groups and gid go before setuid, since after dropping root they can no
        // longer change; any failure exits with 127 before exec.
        if (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(gid)) != 0 ||
            ::setuid(static_cast<uid_t>(uid)) != 0)
            ::_exit(127);
        // The program works from its own folder.
        if (::chdir(katalog.c_str()) != 0) ::_exit(127);
        ::execve(av[0], av.data(), ev.data());
        ::_exit(127);
    }
    ::close(potok[1]);
    long long pid = -1;
    const auto n = ::read(potok[0], &pid, sizeof pid);
    ::close(potok[0]);
    int stan = 0;
    ::waitpid(pierwszy, &stan, 0);
    // A short read means the intermediate child ended before writing a pid.
    if (n != sizeof pid || pid <= 0) return std::nullopt;
    return pid;
}

std::optional<std::int64_t> CzytajPlikPid(const std::filesystem::path& plik) {
    std::ifstream f(plik);
    long long pid = 0;
    // Only the first number is read; zero, a negative number or unparsable content gives nothing.
    if (!(f >> pid) || pid <= 0) return std::nullopt;
    return pid;
}

bool ZapiszPlikPid(const std::filesystem::path& plik, std::int64_t pid) {
    std::error_code ec;
    std::filesystem::create_directories(plik.parent_path(), ec);
    QSaveFile f(QString::fromStdString(plik.string()));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray t = QByteArray::number(static_cast<qlonglong>(pid)) + "\n";
    // A short write discards the temporary file and leaves any old pid file unchanged.
    if (f.write(t) != t.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace tamrisk

#include <sched.h>
#include <sys/resource.h>

namespace tamrisk {

bool UstawPriorytetJalowy() {
    // Both are tried, and the call succeeds if either works; SCHED_IDLE needs sched_priority 0.
    const bool nice = ::setpriority(PRIO_PROCESS, 0, 19) == 0;
    sched_param p{};
    p.sched_priority = 0;
    const bool idle = ::sched_setscheduler(0, SCHED_IDLE, &p) == 0;
    return nice || idle;
}

}  // namespace tamrisk
