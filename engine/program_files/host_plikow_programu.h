#pragma once

// What the program-file work asks of the program that runs it (the setup wizard).
//
// Threading contract: the program-file work runs on the wizard's UI thread before the
// engine thread starts, so every call comes on the caller's own thread and may touch
// widgets directly. The base class ignores everything and accepts every archive name,
// which suits a run without a download list.

#include <filesystem>
#include <string>

namespace tamrisk {

// An installer that arrived in a program-file archive, offered to the user.
// Nothing in the engine, the service or an unattended run starts it: the code came over
// plain HTTP without a signature. The setup program may start it only after the user has
// confirmed a dialog that names the file and its digest.
struct GotowyInstalator {
    std::filesystem::path plik;  // data root + "update.exe" or "install.exe"
    std::string md5;             // MD5Pliku of that file as it lies on disk now
    // The program-file list's digest for that file; empty when the list names none.
    // When given, `md5` equals it (a mismatch is never offered).
    std::string md5ZListy;
    // Its one argument: the data root in double quotes.
    std::string parametr;
    // update.exe (the listed file was on disk before) or install.exe (it was missing).
    bool aktualizacja = false;
};

class HostPlikowProgramu {
public:
    virtual ~HostPlikowProgramu() = default;

    // Whether the download list has a row whose caption equals `archiwum` (letter case
    // ignored). An archive without a row is not downloaded.
    virtual bool MaWiersz(const std::string& /*archiwum*/) { return true; }
    // The row shows `status`: "Pobieram..." (its busy animation starts) or
    // "Dekompresja..." (the list is repainted).
    virtual void StatusWiersza(const std::string& /*archiwum*/, const std::string& /*status*/) {}
    // The row gets the success or failure icon and "Zakończono"; the animation stops.
    virtual void KoniecWiersza(const std::string& /*archiwum*/, bool /*sukces*/) {}
    // An installer is ready to be offered. Called at most once per list row that asks for
    // one; the host must not start it without the user's confirmation.
    virtual void InstalatorGotowy(const GotowyInstalator& /*instalator*/) {}
};

}  // namespace tamrisk
