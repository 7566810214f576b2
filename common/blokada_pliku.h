#pragma once

// An advisory lock on a lock file (flock(2)), held while this object lives, across
// processes: the kernel drops it with its holder, so a killed process never leaves
// anything locked. The file itself stays; nobody may delete it (a waiter could then
// hold a lock on a file no one else sees).

#include <chrono>
#include <filesystem>

#include "common/result.h"

namespace tamrisk {

class BlokadaPliku {
public:
    // Takes the lock of `plik` (created, with its folder, when missing), waiting up to
    // `limit` for another holder; 0 tries once. The error says whether another
    // holder kept it all the time (`zajeta`) or the file could not be used.
    static Wynik<BlokadaPliku> Zajmij(const std::filesystem::path& plik, std::chrono::milliseconds limit);

    // True when someone holds the lock of `plik` right now (a missing file: no one).
    static bool Zajeta(const std::filesystem::path& plik);

    BlokadaPliku(BlokadaPliku&& inna) noexcept;
    BlokadaPliku& operator=(BlokadaPliku&& inna) noexcept;
    BlokadaPliku(const BlokadaPliku&) = delete;
    BlokadaPliku& operator=(const BlokadaPliku&) = delete;
    ~BlokadaPliku();

private:
    explicit BlokadaPliku(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace tamrisk
