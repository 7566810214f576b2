#pragma once

// The program files the data server offers: its list kept in FileVer, the comparison of
// every listed file with the copy on disk by MD5, and the download of what differs.
//
// Threading: everything runs on the caller's thread (the wizard's UI thread) and blocks
// it for the requests; the context's connection belongs to that thread.

#include "common/clock.h"
#include "common/locale_formats.h"
#include "engine/klient_serwera.h"
#include "engine/program_files/host_plikow_programu.h"
#include "engine/program_files/safe_extract.h"
#include "store/database.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrisk {

struct KontekstPlikowProgramu {
    Baza& baza;  // settings.db
    KlientSerwera& klient;
    HostPlikowProgramu& host;
    std::filesystem::path katalogDanych;    // the data root, ends with '/'
    std::filesystem::path katalogProgramu;  // the program folder, ends with '/'
    FormatyLokalne formaty;
    ZegarLokalny zegar = TerazLokalnie;
    // The wizard's log (the statements written and why something was refused); may be empty.
    std::function<void(const std::string&)> log;
    LimityRozpakowania limity;

    void Loguj(const std::string& linia) const {
        if (log) log(linia);
    }
    std::filesystem::path katalogPobranych() const { return katalogDanych / "Pobrane"; }
};

// One FileVer row as the comparison reads it (UTF-8).
struct WierszFileVer {
    std::string nazwa;
    std::string md;
    std::string zip;
    std::string wersja;
};

// True when a file goes to the program folder: its name holds ".exe" or "licencja",
// letter case ignored. Every other file goes to the data root.
bool DoKataloguProgramu(std::string_view nazwa);

// A name from the server used as a file name in one of our folders: not empty, no
// folder separator of either kind, no NUL, not "." or "..".
bool ZwyklaNazwaPliku(std::string_view nazwa);

// The list download: the request with Beta = "0", digest check number 1, then every row
// (Nazwa, MD, ZIP, Wersja) replaces the FileVer row of its Nazwa, with Data = today and
// Godz = now. True when the reply held at least one row with a field and every row was
// stored. A failed request, an empty reply, a "MSG" reply, or a row with fewer than four
// fields leaves FileVer as it was (the rows go in one transaction).
bool PobierzListePlikow(KontekstPlikowProgramu& k);

// The FileVer rows in table order.
Wynik<std::vector<WierszFileVer>> CzytajListePlikow(Baza& baza);

enum class TrybPorownania {
    Raport,     // name the archives that are needed
    Pobieranie  // download and unpack them
};

// The comparison over every FileVer row. A row with MD "0" is skipped; a file that
// matches its MD is left alone; otherwise the kept copy Pobrane/<Wersja> is unpacked when
// its digest matches Wersja, and only then is the archive reported (into `raport`, each
// archive name once) or downloaded. After a download of a row whose Wersja is "1" the
// installer is offered through the host (see GotowyInstalator), never started.
// False when a file downloaded in this call still differs from its MD, or an installer
// was refused for a digest that differs from the list's; true otherwise.
bool PorownajPliki(KontekstPlikowProgramu& k, TrybPorownania tryb, std::vector<std::string>* raport = nullptr);

// What the setup program does when the user starts the installation: the comparison in
// download mode, then, at most three more times while the program folder holds no
// "Fundusze.exe", the list download and the comparison again. The last comparison's result.
bool PobierzPlikiProgramu(KontekstPlikowProgramu& k);

}  // namespace tamrisk
