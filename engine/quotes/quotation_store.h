#pragma once

// The quotation store of a group, Data/<group>/data.db with its continuation
// data2020.db (the days after 2019, see data_db_format.h): building the pair from a
// quotation archive, merging an archive into it, and reading its header. data.db gets
// exactly the bytes it always got; the header these functions hand back is the pair's
// (data_db_pair.h: each instrument's newest day across both files).
//
// Threading: called on the engine thread. The tray program may map the same file
// read-only at the same time; it sees a fresh build only once it is complete (the
// build is written beside the old file and renamed over it), and a merge as it
// happens (header entries may name instruments whose blocks are still being filled).
//
// The header in memory (typDataDbHeader, about 200 KiB) is the caller's; keep it on
// the heap or in a long-lived object rather than on a worker thread's stack.
//
// Writers: the caller of a build, a merge or an append holds the group's
// BlokadaMagazynu (engine/blokada_magazynu.h), so no two processes write one store.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/locale_formats.h"
#include "common/log.h"
#include "engine/blokada_magazynu.h"
#include "store/data_db_format.h"

namespace tamrisk {

// What the store operations need from the engine.
struct KontekstMagazynu {
    LogSilnika& log;
    std::filesystem::path katalogDanych;  // data root
    FormatyLokalne formaty;               // decimal separator of the "#>>>" lines
    // Shows an error to the user ("Cant create directory"): a message box in the setup
    // program, a log line in headless hosts. May be empty.
    std::function<void(const std::string&)> pokazBlad;
    ZegarTikow tiki = TikiMs;
    // How long an append waits for another writer of the group's store.
    std::chrono::milliseconds czasNaBlokade = kCzasNaBlokadeMagazynu;

    bool szczegolowy() const { return log.szczegolowy(); }
    bool mierzony() const { return log.szczegolowy() || log.czasow(); }
};

// Largest number of bytes one archive entry may inflate to. A quotation entry holds one
// short line per day (under 1 MiB for the store's whole span); anything near this is
// not a quotation entry, and reading stops instead of spending the machine on it.
inline constexpr std::uint64_t kMaksBajtowWpisuNotowan = std::uint64_t{256} << 20;

// Reads the header of Data/<group>/data.db and its continuation, as the pair's view.
// False (logged as "EXCEPT Line 3692: " + group + " " + message) when data.db is
// missing, unreadable, or damaged (shorter than its header or than the blocks its used
// slots need), or when the continuation is damaged or does not match data.db. A missing
// continuation is a store from before it: data.db's header alone.
bool CzytajNaglowek(const KontekstMagazynu& k, std::string_view grupa, typDataDbHeader& naglowek);
// The same without the failure line: the message is the result's error.
WynikOperacji CzytajNaglowekDataDb(const KontekstMagazynu& k, std::string_view grupa, typDataDbHeader& naglowek);

// Builds Data/<group>/data.db and data2020.db anew from a quotation archive held in
// memory: one slot per entry, in entry order, in both files. The new files are written
// as data.db.nowy.XXXXXX and data2020.db.nowy.XXXXXX (names new for every build) beside the old ones and renamed over them only
// when complete (through the pair's journal), so on failure (logged as
// "EXCEPT Line 3972: ...") the previous store stays as it was. `naglowek` receives the header as built (also the
// partial one after a failure). Shows "Cant create directory" when Data/<group>/ or
// Temp/ under the data root cannot be created.
bool ZbudujDataDb(const KontekstMagazynu& k, std::string_view grupa, std::string_view archiwum,
                  typDataDbHeader& naglowek);

// Merges a quotation archive into the existing Data/<group>/data.db: an instrument
// already in the file has its block zeroed and rewritten, a new one gets the next free
// slot and the file grows by one block for it; the continuation, when the store has
// one, is merged alike (a store without one stays without until its next full build).
// The merge is done on copies beside the files (data.db.nowy.XXXXXX and
// data2020.db.nowy.XXXXXX), renamed over them only when complete,
// so on failure (logged as "EXCEPT Line 4304: ...": a file missing or damaged, the
// archive broken) or when the process is killed the previous store stays as it was.
// `naglowek` receives the header as far as the merge got.
bool AktualizujOLD(const KontekstMagazynu& k, std::string_view grupa, std::string_view archiwum,
                   typDataDbHeader& naglowek);

}  // namespace tamrisk
