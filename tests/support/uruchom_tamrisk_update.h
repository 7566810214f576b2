// Runs tamrisk-update as a real process inside a test's temporary folder.
// The including test target defines TAMRISK_UPDATE_BINARY.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "tests/support/temp_dir.h"

namespace tamrisk::test {

struct WynikProcesu {
    int kod = -1;  // exit status; -1 when the process did not exit normally
    std::string wyjscie;  // standard output and standard error together
};

inline WynikProcesu UruchomTamriskUpdate(const TempDir& d, const std::string& argumenty) {
    // The registry files follow TAMRISK_ROOT and XDG_CONFIG_HOME: keep them in the temp folder.
    const std::string polecenie = "TAMRISK_ROOT='" + d.path().string() + "' XDG_CONFIG_HOME='" +
                                  (d.path() / "cfg").string() + "' '" + TAMRISK_UPDATE_BINARY + "' " + argumenty +
                                  " 2>&1";
    WynikProcesu w;
    FILE* p = ::popen(polecenie.c_str(), "r");
    if (p == nullptr) return w;
    char bufor[4096];
    std::size_t n;
    while ((n = std::fread(bufor, 1, sizeof bufor, p)) > 0) w.wyjscie.append(bufor, n);
    const int status = ::pclose(p);
    w.kod = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return w;
}

}  // namespace tamrisk::test
