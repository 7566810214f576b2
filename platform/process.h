#pragma once

// Processes by pid: start detached, tell whether one still runs, stop one, and the
// pid files that track them.
//
// A pid alone can be reused by an unrelated process after ours has ended, so a pid
// counts as ours only while /proc/<pid>/cmdline still names the same program.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tamrisk {

// Starts `program` with `argumenty`, detached from this process (it outlives it),
// with the current environment; its stdout and stderr are appended to `plikWyjscia`
// (when given) instead of the caller's terminal. The pid, or nothing when it could
// not start.
std::optional<std::int64_t> UruchomOdlaczony(const std::filesystem::path& program,
                                            const std::vector<std::string>& argumenty,
                                            const std::filesystem::path& plikWyjscia = {});

// True while process `pid` exists and its program file name equals that of `program`.
bool ProcesDziala(std::int64_t pid, const std::filesystem::path& program);

// SIGTERM, then up to `czekaj` for it to end, then SIGKILL and a short wait.
// True when the process is gone.
bool ZakonczProces(std::int64_t pid, const std::filesystem::path& program, std::chrono::milliseconds czekaj);

// `ZamknijProgram`: the program whose pid file is `plikPid` gets SIGTERM, up to 5000 ms
// to end, then SIGKILL. No pid file, or a pid that is no longer that program: nothing.
// True when it is not running afterwards.
bool ZamknijProgram(const std::filesystem::path& plikPid, const std::filesystem::path& program,
                    std::chrono::milliseconds czekaj = std::chrono::milliseconds(5000));

// As UruchomOdlaczony, the program running under another account (root starting a
// program for the user who asked for the installation): its uid, gid and HOME.
std::optional<std::int64_t> UruchomOdlaczonyJako(const std::filesystem::path& program,
                                                const std::vector<std::string>& argumenty, std::uint32_t uid,
                                                std::uint32_t gid, const std::string& katalogDomowy);

// The pid stored in a pid file (one decimal number), or nothing.
std::optional<std::int64_t> CzytajPlikPid(const std::filesystem::path& plik);
// Writes the pid file through a temporary file and a rename.
bool ZapiszPlikPid(const std::filesystem::path& plik, std::int64_t pid);

}  // namespace tamrisk

namespace tamrisk {

// Lowers this process to the lowest CPU priority: nice 19, and SCHED_IDLE where the
// kernel allows it. False when neither could be set.
bool UstawPriorytetJalowy();

}  // namespace tamrisk
