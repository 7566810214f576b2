#pragma once

// The schema of settings.db: creation of every table and index, and the
// grow-only upgrade of older files.

#include <functional>
#include <string_view>

#include "store/database.h"

namespace tamrisk {

// Receives one progress line (UTF-8, no line end).
using LogWiersza = std::function<void(std::string_view)>;

// Brings the file to the current schema. Never stops on a failing statement:
// a failing CREATE TABLE is logged as "Nie utworzyłem tabeli X : " + error,
// failing indexes and column additions pass silently. Logs "Sprawdzam tabele"
// first and "Sprawdzilem tabele podstawowe" last. `log` may be empty.
void SprawdzTabele(Baza& baza, const LogWiersza& log);

// Adds [kolumna] with `deklaracja` to `tabela` unless a column of that name
// (letter case ignored) exists. A failure is ignored.
// `tabela` and `deklaracja` are statement text: pass only names and declarations
// written in the program, never outside input.
void DodajKolumne(Baza& baza, std::string_view tabela, std::string_view kolumna, std::string_view deklaracja);

// The background service's base tables, created when missing, failures ignored:
// Rejestr, Pobrane, Portfel, FileVer (with Wersja varchar(20)), Indeks, LstGrp.
// No indexes.
void UtworzTabeleUslugi(Baza& baza);

}  // namespace tamrisk
