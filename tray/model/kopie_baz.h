#pragma once

// The tray program's databases: how it opens them, the start-up check of
// settings.db with its safety copies, the periodic portfolio copy, and the admin
// command that puts the reference files back.
//
// settings.db (in the data root) belongs to the service, which checks and restores
// it at its own start-up. The tray program only reads it: it never writes, restores
// or converts it. Its own copies of it go to the user folder (Backup/settings.db,
// Backup/Err_YYYY-MM-DD.db), where a user can reach them.
//
// Every file written here appears complete or not at all: a temporary file in the
// destination's folder, then a rename.
//
// Threading: the UI thread (plain C++, no Qt).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/result.h"
#include "store/database.h"

namespace tamrisk {
class UstawieniaAktualizatora;
class MenedzerUslug;
}  // namespace tamrisk

namespace tamrisk::tray {

using LogKopii = std::function<void(std::string_view tekst, int kategoria)>;

// Copies `zrodlo` over `cel` through a temporary file beside `cel` and a rename;
// the copy takes the source's permission bits. True when the copy is in place
// (a missing source, an unwritable folder: false, and `cel` is untouched).
bool KopiujPlik(const std::filesystem::path& zrodlo, const std::filesystem::path& cel);

// The current moment rounded to the nearest whole day number (from midday on,
// the next day's number).
int ZaokraglonyDzien(const CzasLokalny& teraz);

// `KopiaPortfeli`: when the per-user "PBackup" is more than 20 days before the
// rounded today, copies the user's Settings/portfele.db to
// Backup/YYYY-MM-DD_portfele.db and stores today in "PBackup". Returns the copy's
// path, or empty when none was due or it failed (logged).
std::filesystem::path KopiaPortfeli(UstawieniaAktualizatora& ustawienia, const std::filesystem::path& katalogUzytkownika,
                                    const CzasLokalny& teraz, const LogKopii& log);

// The integrity check as a number: 0 = ran and answered "ok", 1 = ran and
// answered anything else, otherwise the library's result code of its failure.
int SprawdzenieIntegralnosci(Baza& baza);

// `OtworzBazeUstawien`: the data root's settings.db, read-only, with the key and
// then without it, 5000 ms busy wait and the tray program's pragmas.
Wynik<Baza> OtworzBazeUstawien(const std::filesystem::path& katalogDanych, std::string_view haslo);

// `OtworzBazePortfeli`: copies the template (data root's Settings/portfele.db)
// onto a missing `plik` first, then opens it read-write with the key or without it
// and sends the portfolio pragmas.
Wynik<Baza> OtworzBazePortfeli(const std::filesystem::path& plik, const std::filesystem::path& szablon,
                               std::string_view haslo);

// The start-up check (damaged exactly when the check gives 1, or when the file
// opens neither with nor without the key).
enum class StanBazyUstawien {
    Zdrowa,      // "ok": Backup/settings.db in the user folder refreshed
    Uszkodzona,  // damaged: copied to Backup/Err_<day>.db in the user folder; the user is told
    Nieznany,    // the check could not run (busy, missing file): nothing copied
};
struct KontrolaUstawien {
    StanBazyUstawien stan = StanBazyUstawien::Nieznany;
    std::filesystem::path kopia;  // the copy made, if any
    std::string opis;             // for the log
};
// `baza` is the open read-only connection (may be closed when opening failed).
// `dzien` is today's date as YYYY-MM-DD, for the Err_ name.
KontrolaUstawien KontrolaBazyUstawien(Baza* baza, const std::filesystem::path& plikUstawien,
                                      const std::filesystem::path& katalogUzytkownika, const std::string& dzien);

// "Przywroc oryginalne bazy". Stops the service; when it did not end up stopped,
// returns the one message "Uruchom z uprawnieniami administratora" and changes
// nothing. Otherwise copies, each through a temporary file and a rename:
// user Backup/settings.db -> user Settings/settings.db, the reference AktSRV ->
// program folder, the reference Data/Aviva/data.db -> the data root's; then starts
// the service again, whatever happened. Returns the messages to show, in order.
struct MiejscaPrzywracania {
    std::filesystem::path katalogUzytkownika;  // ends with '/'
    std::filesystem::path katalogDanych;       // ends with '/'
    std::filesystem::path katalogProgramu;     // ends with '/'
    std::filesystem::path katalogWzorcow;      // the maker's reference folder
};
std::vector<std::string> PrzywrocOryginalneBazy(MenedzerUslug& uslugi, const MiejscaPrzywracania& m);

}  // namespace tamrisk::tray
