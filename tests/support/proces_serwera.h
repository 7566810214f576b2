#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tamrisk::test {

// The real tamrisk-dataserver program, started for one test: runs `serve` on port 0,
// reads the chosen port from its first stdout line, and on destruction stops it with
// SIGTERM and waits for it. Its stderr (the request log) goes to a file.
class ProcesSerwera {
public:
    ProcesSerwera(const std::filesystem::path& dane, const std::vector<std::string>& dodatkoweArgumenty = {});
    ~ProcesSerwera();
    ProcesSerwera(const ProcesSerwera&) = delete;
    ProcesSerwera& operator=(const ProcesSerwera&) = delete;

    // 0 when the program did not announce a port.
    int port() const { return port_; }
    // Sends SIGTERM and waits; the program's exit status (-1 if it did not exit normally).
    int Zatrzymaj();
    // Everything the program wrote to stderr so far.
    std::string Log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path plikLogu_;
};

// The program's path (set by CMake).
std::filesystem::path ProgramSerwera();
// Runs the program with the arguments and waits; its exit status.
int UruchomProgram(const std::vector<std::string>& argumenty);

}  // namespace tamrisk::test
