#include "platform/process.h"

#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/types.h>
#include <signal.h>

namespace tamrisk {

std::optional<std::int64_t> UruchomOdlaczony(const std::filesystem::path& program,
                                            const std::vector<std::string>& argumenty,
                                            const std::filesystem::path& plikWyjscia) {
    QStringList args;
    for (const auto& a : argumenty) args << QString::fromStdString(a);
    QProcess p;
    p.setProgram(QString::fromStdString(program.string()));
    p.setArguments(args);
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
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    std::ifstream f("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string argv0;
    if (!f || !std::getline(f, argv0, '\0')) return false;
    // A zombie has an empty command line: it has ended.
    if (argv0.empty()) return false;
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
    for (int i = 0; i < 40; ++i) {
        if (!ProcesDziala(pid, program)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::optional<std::int64_t> CzytajPlikPid(const std::filesystem::path& plik) {
    std::ifstream f(plik);
    long long pid = 0;
    if (!(f >> pid) || pid <= 0) return std::nullopt;
    return pid;
}

bool ZapiszPlikPid(const std::filesystem::path& plik, std::int64_t pid) {
    std::error_code ec;
    std::filesystem::create_directories(plik.parent_path(), ec);
    QSaveFile f(QString::fromStdString(plik.string()));
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray t = QByteArray::number(static_cast<qlonglong>(pid)) + "\n";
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
    const bool nice = ::setpriority(PRIO_PROCESS, 0, 19) == 0;
    sched_param p{};
    p.sched_priority = 0;
    const bool idle = ::sched_setscheduler(0, SCHED_IDLE, &p) == 0;
    return nice || idle;
}

}  // namespace tamrisk
