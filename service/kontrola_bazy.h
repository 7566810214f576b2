#pragma once

// The service's start-up check of settings.db: open it, run the integrity check,
// then either refresh the safety copy Backup/settings.db or put the copy back.
//
// Safety rules:
// - the copy is refreshed only from a database whose check answered "ok": a check
//   that could not run says nothing about the file, and copying it would replace a
//   good copy with a possibly broken one;
// - a damaged file (check not "ok", or a file that the library calls not a database
//   or corrupt with and without the key) is moved aside as Backup/Err_<stamp>.db together with its rollback
//   journal, then replaced by the copy, or by a new empty database when there is
//   none, so the service always ends with a usable database and nothing is lost;
// - every copy is written to a temporary file and renamed into place; the copy of
//   the live database is taken while a read transaction holds the database's
//   shared lock, so no writer can commit in the middle of it.
//
// Threading: runs on the service's main thread before anything else uses the file.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/result.h"
#include "store/database.h"

namespace tamrisk {

enum class StanKontroli {
    Zdrowa,       // "ok": the safety copy was refreshed
    Nieznany,     // the check could not run (busy, ...): nothing copied
    Odtworzona,   // damaged: put back from Backup/settings.db
    Nowa,         // damaged and no usable copy: a new empty database
};

// The integrity check's verdict.
enum class WynikSprawdzenia { Ok, Uszkodzona, NieWykonano };
WynikSprawdzenia SprawdzIntegralnosc(Baza& baza, std::string* odpowiedz = nullptr);

// Copies the database behind `baza` to `cel` (temporary file + rename) while a read
// transaction holds its shared lock.
WynikOperacji KopiaMigawkowa(Baza& baza, const std::filesystem::path& cel);

// Copies a file that nobody writes (the safety copy) to `cel` through a temporary file.
WynikOperacji KopiujPrzezPlikTymczasowy(const std::filesystem::path& zrodlo, const std::filesystem::path& cel);

// "Err_YYYY-MM-DD_HHMMSS.db" in `katalog`, with "_2", "_3", ... when taken.
std::filesystem::path NazwaUszkodzonej(const std::filesystem::path& katalog, const CzasLokalny& czas);

struct UstawieniaKontroli {
    std::filesystem::path katalogDanych;  // ends with '/'
    std::string haslo;                    // `DbPassPhrase`
    bool szyfruj = false;                 // "Encrypt" == "1"
    ZegarLokalny zegar = TerazLokalnie;
    std::function<void(std::string_view)> log;  // one diagnostic line; may be empty
    // Openings tried, with this pause between them, before a file that is busy or
    // cannot be read (but is not shown to be damaged) ends the start-up.
    int probyOtwarcia = 3;
    std::chrono::milliseconds przerwaMiedzyProbami{1000};
};

struct BazaPoKontroli {
    Baza baza;
    StanKontroli stan;
};

// Steps 2 to 4 of the start-up: the file attribute, the opening with the key and
// the "Encrypt" conversion, the check and the copy or restore. Fails when the file
// stays busy or unreadable through every try (it is left where it is), or when not
// even a new database can be opened.
Wynik<BazaPoKontroli> OtworzZKontrola(const UstawieniaKontroli& u);

}  // namespace tamrisk
