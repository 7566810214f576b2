/*
 * Starts the data-server program as a child process. UruchomProgram runs one command and waits for
 * its exit status. ProcesSerwera runs serve on port 0 with stdout on a pipe and stderr in a
 * per-object log file, then reads the first stdout line as the port. Zatrzymaj, also called by the
 * destructor, sends SIGTERM and reaps the child.
 */
#include "tests/support/proces_serwera.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace tamrisk::test {

namespace {

// The pointers refer to the strings inside argumenty, so that vector must outlive the result and
// must not change meanwhile.
std::vector<char*> Argv(std::vector<std::string>& argumenty) {
    std::vector<char*> argv;
    for (auto& a : argumenty) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

std::filesystem::path ProgramSerwera() { return TAMRISK_DATASERVER_PROGRAM; }

int UruchomProgram(const std::vector<std::string>& argumenty) {
    std::vector<std::string> pelne{ProgramSerwera().string()};
    pelne.insert(pelne.end(), argumenty.begin(), argumenty.end());
    auto argv = Argv(pelne);
    const pid_t pid = fork();
    if (pid == 0) {
        // If exec fails, the child leaves with 127 through _exit, so none of the parent's exit
        // handlers run in the copy.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcesSerwera::ProcesSerwera(const std::filesystem::path& dane, const std::vector<std::string>& dodatkowe) {
    // The process id plus a counter keeps log names distinct across processes and across objects
    // within one process.
    static std::atomic<int> licznik{0};
    plikLogu_ = std::filesystem::temp_directory_path() /
                ("tamrisk-dataserver-" + std::to_string(getpid()) + "-" + std::to_string(licznik++) + ".log");
    std::vector<std::string> argumenty{ProgramSerwera().string(), "serve", "--data", dane.string(), "--port", "0"};
    argumenty.insert(argumenty.end(), dodatkowe.begin(), dodatkowe.end());
    auto argv = Argv(argumenty);

    int rura[2];
    // If pipe fails, pid_ stays -1 and port_ stays 0, so Zatrzymaj does nothing.
    if (pipe(rura) != 0) return;
    // O_CLOEXEC keeps this descriptor out of the exec'd program except through the dup2 copy on
    // stderr.
    const int log = open(plikLogu_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(rura[1], STDOUT_FILENO);
        if (log >= 0) dup2(log, STDERR_FILENO);
        close(rura[0]);
        close(rura[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its write end so a read sees end of file once the child's stdout closes.
    close(rura[1]);
    if (log >= 0) close(log);
    // The first line carries the port; loading the data can take a while on a busy machine.
    std::string linia;
    pollfd p{rura[0], POLLIN, 0};
    // Reads one byte at a time until a newline, end of file, a read error, or 120 seconds with no
    // data.
    while (pid_ > 0 && poll(&p, 1, 120000) > 0) {
        char c = 0;
        if (read(rura[0], &c, 1) != 1 || c == '\n') break;
        linia.push_back(c);
    }
    close(rura[0]);
    try {
        // A non-numeric line also leaves port 0.
        port_ = linia.empty() ? 0 : std::stoi(linia);
    } catch (const std::exception&) {
        port_ = 0;
    }
}

ProcesSerwera::~ProcesSerwera() {
    Zatrzymaj();
    std::error_code ec;
    std::filesystem::remove(plikLogu_, ec);
}

int ProcesSerwera::Zatrzymaj() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    const pid_t wynik = waitpid(pid_, &status, 0);
    // Resetting pid_ makes a second call, such as the destructor's, return -1 without signalling
    // again.
    pid_ = -1;
    return wynik > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ProcesSerwera::Log() const {
    std::ifstream in(plikLogu_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tamrisk::test
