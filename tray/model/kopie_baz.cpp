/*
 * File copying and database upkeep for the tray. Every copy here goes through KopiujPlik, which
 * writes a hidden temporary file next to the target and renames it into place. KopiaPortfeli makes
 * a dated portfolio backup when the last recorded one is more than 20 rounded days old, and
 * KontrolaBazyUstawien runs SprawdzenieIntegralnosci to decide between backing up a healthy
 * settings file and saving a damaged one. PrzywrocOryginalneBazy stops the service, copies
 * template files back and starts it again.
 */
#include "tray/model/kopie_baz.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "common/day.h"
#include "platform/service_manager.h"
#include "platform/settings_store.h"
#include "store/opening.h"
#include "store/portfolio_db.h"

namespace tamrisk::tray {
namespace fs = std::filesystem;

namespace {

fs::path NazwaTymczasowa(const fs::path& cel) {
    std::random_device los;
    // A hidden name with a random number in the target's own folder, so the rename stays in one
    // folder and two copies do not share a temporary file.
    return cel.parent_path() / ("." + cel.filename().string() + ".tmp" + std::to_string(los()));
}

// Pads one digit with a zero: 7 gives "07", 12 gives "12".
std::string DwieCyfry(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

bool KopiujPlik(const fs::path& zrodlo, const fs::path& cel) {
    std::error_code ec;
    // A missing or non-regular source returns false and leaves the target untouched.
    if (!fs::is_regular_file(zrodlo, ec)) return false;
    const fs::path tymczasowy = NazwaTymczasowa(cel);
    {
        std::ifstream we(zrodlo, std::ios::binary);
        std::ofstream wy(tymczasowy, std::ios::binary | std::ios::trunc);
        if (!we || !wy) {
            fs::remove(tymczasowy, ec);
            return false;
        }
        char blok[65536];
        // Ends when a read reaches end of file or a write fails.
        while (we) {
            we.read(blok, sizeof blok);
            const std::streamsize n = we.gcount();
            if (n > 0 && !wy.write(blok, n)) break;
        }
        wy.flush();
        // Success needs the source read to its end and every write accepted; otherwise the partial
        // file is removed and the target is kept.
        if (we.bad() || !wy || !we.eof()) {
            wy.close();
            fs::remove(tymczasowy, ec);
            return false;
        }
    }
    // Gives the copy the source's permission bits; a failure here is ignored.
    fs::permissions(tymczasowy, fs::status(zrodlo, ec).permissions(), ec);
    // Rename replaces the target in one step, so a reader sees either the old file or the complete
    // new one.
    fs::rename(tymczasowy, cel, ec);
    if (ec) {
        std::error_code ec2;
        fs::remove(tymczasowy, ec2);
        return false;
    }
    return true;
}

int ZaokraglonyDzien(const CzasLokalny& teraz) {
    const int dzien = DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien);
    // From noon on, the next day counts: day number 100 at 13:00 gives 101, at 11:59 gives 100.
    return teraz.godzina >= 12 ? dzien + 1 : dzien;
}

fs::path KopiaPortfeli(UstawieniaAktualizatora& ustawienia, const fs::path& katalogUzytkownika, const CzasLokalny& teraz,
                       const LogKopii& log) {
    const std::int64_t ostatnia = ustawienia.OstatniaKopiaPortfeli();
    const int dzisiaj = ZaokraglonyDzien(teraz);
    // With the last copy on day 100, days up to 120 skip and day 121 copies.
    if (ostatnia + 20 >= dzisiaj) return {};
    const bool debug = ustawienia.FlagaDebug();
    if (debug && log) log("Kopia portfele", 2);
    // Named after the calendar day, which is what a user looks for in the folder.
    const fs::path cel = katalogUzytkownika / "Backup" /
                         (std::to_string(teraz.rok) + "-" + DwieCyfry(teraz.miesiac) + "-" + DwieCyfry(teraz.dzien) +
                          "_portfele.db");
    std::error_code ec;
    fs::create_directories(cel.parent_path(), ec);
    if (!KopiujPlik(katalogUzytkownika / "Settings" / "portfele.db", cel)) {
        // A missing portfele.db (first start) is no error; try again next start.
        if (debug && log) log("Exception kopiowanie portfeli nie skopiowano do " + cel.string(), 2);
        return {};
    }
    // Recorded only after a successful copy, as the rounded day number rather than the calendar
    // date in the file name.
    ustawienia.RejestrPrivPisz("PBackup", std::to_string(dzisiaj));
    return cel;
}

int SprawdzenieIntegralnosci(Baza& baza) {
    if (!baza.Otwarta()) return SQLITE_MISUSE;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(baza.Uchwyt(), "PRAGMA integrity_check;", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        // A prepare failing with plain SQLITE_ERROR counts as damage (1); any other code is
        // reduced to its primary code by the low byte.
        return rc == SQLITE_ERROR ? 1 : (rc & 0xFF);
    }
    rc = sqlite3_step(st);
    int wynik;
    if (rc == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Only the first row is read: exactly "ok" is healthy, and any other text is damage.
        wynik = (t && std::string_view(t) == "ok") ? 0 : 1;
    } else {
        // A step ending in SQLITE_ERROR also gives 1 and so reads as damage; other codes stay as
        // their non-zero primary code.
        wynik = rc & 0xFF;
    }
    sqlite3_finalize(st);
    return wynik;
}

Wynik<Baza> OtworzBazeUstawien(const fs::path& katalogDanych, std::string_view haslo) {
    return OtworzUstawieniaZasobnika(SciezkaBazyUstawien(katalogDanych), haslo);
}

Wynik<Baza> OtworzBazePortfeli(const fs::path& plik, const fs::path& szablon, std::string_view haslo) {
    std::error_code ec;
    if (!fs::exists(plik, ec)) {
        fs::create_directories(plik.parent_path(), ec);
        // The template copy's result is not used; the open below then reports whatever state the
        // file is in.
        KopiujPlik(szablon, plik);
    }
    return OtworzPlikPortfeli(plik, KluczBazy(haslo));
}

KontrolaUstawien KontrolaBazyUstawien(Baza* baza, const fs::path& plikUstawien, const fs::path& katalogUzytkownika,
                                      const std::string& dzien) {
    KontrolaUstawien k;
    std::error_code ec;
    fs::create_directories(katalogUzytkownika / "Backup", ec);
    // A file that opens neither with nor without the key is as damaged as one whose
    // check fails; a missing or empty file is neither.
    const bool otwarta = baza && baza->Otwarta();
    // A null or closed handle counts as result 1.
    const int wynik = otwarta ? SprawdzenieIntegralnosci(*baza) : 1;
    const bool pusty = !fs::exists(plikUstawien, ec) || fs::file_size(plikUstawien, ec) == 0;
    // A file that failed to open (result 1) but has bytes is treated as damaged and copied to
    // Err_<dzien>.db; if that copy fails the path is cleared.
    if (wynik == 1 && !pusty) {
        k.stan = StanBazyUstawien::Uszkodzona;
        k.kopia = katalogUzytkownika / "Backup" / ("Err_" + dzien + ".db");
        if (!KopiujPlik(plikUstawien, k.kopia)) k.kopia.clear();
        k.opis = "Baza ustawien uszkodzona";
        return k;
    }
    if (wynik != 0 || pusty) {
        // A check that could not run says nothing about the file: copying it could
        // replace a good copy with a broken one.
        k.opis = "Sprawdzenie bazy ustawien nie wykonane: " + std::to_string(wynik);
        return k;
    }
    // Under a read transaction's shared lock no writer can commit mid-copy.
    auto tr = Transakcja::Rozpocznij(*baza);
    // A deferred transaction takes its shared lock only at the first read, which this count query
    // performs.
    if (tr && baza->Wartosc("SELECT count(*) FROM sqlite_master")) {
        const fs::path cel = katalogUzytkownika / "Backup" / "settings.db";
        if (KopiujPlik(plikUstawien, cel)) {
            k.kopia = cel;
            k.opis = "Kopia bazy ustawien: " + cel.string();
        } else {
            k.opis = "Kopia bazy ustawien nieudana: " + cel.string();
        }
    } else {
        k.opis = "Kopia bazy ustawien nieudana: brak blokady odczytu";
    }
    // Marked healthy even when the copy failed; opis tells which happened.
    k.stan = StanBazyUstawien::Zdrowa;
    return k;
}

std::vector<std::string> PrzywrocOryginalneBazy(MenedzerUslug& uslugi, const MiejscaPrzywracania& m) {
    // Nothing is copied unless the service stops, and then the only message asks for administrator
    // rights.
    if (!uslugi.Zatrzymaj()) return {"Uruchom z uprawnieniami administratora"};
    std::vector<std::string> komunikaty;
    std::error_code ec;
    fs::create_directories(m.katalogUzytkownika / "Settings", ec);
    // A failure of this settings restore adds no message; the program file and data copies below
    // do.
    KopiujPlik(m.katalogUzytkownika / "Backup" / "settings.db", m.katalogUzytkownika / "Settings" / "settings.db");
    if (!KopiujPlik(m.katalogWzorcow / "AktSRV", m.katalogProgramu / "AktSRV"))
        komunikaty.emplace_back("nie skopiowałem pliku exe");
    fs::create_directories(m.katalogDanych / "Data" / "Aviva", ec);
    if (!KopiujPlik(m.katalogWzorcow / "Data" / "Aviva" / "data.db", m.katalogDanych / "Data" / "Aviva" / "data.db"))
        komunikaty.emplace_back("nie skopiowałem pliku dane");
    // The service is started again whatever the copies did; an empty result means each reported
    // step succeeded.
    if (auto w = uslugi.Uruchom(); !w) komunikaty.push_back("Nie uruchomiono usługi: " + w.error());
    return komunikaty;
}

}  // namespace tamrisk::tray
