#pragma once

// How each program opens settings.db (and the shared key rules portfele.db uses).
//
// The key is MD5Tekstu(pass phrase): 32 upper-case hex digits. The pass phrase
// comes from the `DbPassPhrase` setting; kDomyslneHasloBazy is its default.
// Neither the pass phrase nor the key is ever logged or put into an error text.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"
#include "store/database.h"
#include "store/settings_db.h"

namespace tamrisk {

// Default of the `DbPassPhrase` setting.
inline constexpr std::string_view kDomyslneHasloBazy = "Qm7!kR2p#Lx9@Tz4&Wv8^Hn3*Jc6%Bd";

// Time every program except the setup program waits for a database lock.
inline constexpr int kCzasOczekiwaniaBazyMs = 5000;

// MD5Tekstu of the pass phrase.
std::string KluczBazy(std::string_view haslo);

// "Settings/settings.db" under the data root (which ends with '/').
std::filesystem::path SciezkaBazyUstawien(const std::filesystem::path& katalogDanych);

// Runs the probe statement (the table list); `wszystkieWiersze` steps through
// every row, otherwise the statement is only prepared. On failure the
// library's text.
WynikOperacji Sonda(Baza& baza, bool wszystkieWiersze);

// The setup program's opening: read-write, no key, no busy wait; probe through
// every row; on failure an empty key on the same connection and a second probe;
// then the pragmas and SprawdzTabele (progress to `log`). Creates a missing
// file (and its folder). On failure the error is the library's text; show it
// with KomunikatBleduOtwarcia.
Wynik<Baza> OtworzUstawieniaInstalatora(const std::filesystem::path& plik, const LogWiersza& log);

// What the engine's opening does when the file is not in the state "Encrypt" asks for.
// A conversion replaces the file, and every other connection to it then points at the
// old one (its later writes vanish, a live journal may be played into the new file),
// so only a program that knows no other connection is open may convert: the service
// at its start-up, before its own connection, and a tool while the service does not
// run. An update pass never converts.
enum class ZmianaSzyfrowania {
    Wykonaj,  // convert
    Pomin,    // open the file as it is
    Odmow,    // fail with a message saying why (a tool that found the service running)
};

// The engine's and the background service's opening: read-write with the key,
// probe; else reopen without a key and probe (as OtworzKluczemLubBez). Then, with
// ZmianaSzyfrowania::Wykonaj, the file is brought to the
// state `szyfruj` asks for ("Encrypt" == "1"): encrypted under the key, or plain.
// The conversion writes a new file beside the old one through sqlcipher_export,
// checks it, and renames it over the old one, so a failure leaves the old file
// as it was (the connection then stays in the old state and the call still
// succeeds). Busy wait 5000 ms and the pragmas follow. Creates a missing file.
//
// Other connections to the file (other processes, or the same process) still
// point at the replaced file after a conversion and must be reopened.
Wynik<Baza> OtworzUstawieniaSilnika(const std::filesystem::path& plik, std::string_view haslo, bool szyfruj,
                                    ZmianaSzyfrowania zmiana = ZmianaSzyfrowania::Wykonaj);

// The lock file the running service holds for its whole life (Settings/AktSRV.blokada
// under the data root), and whether some service holds it now.
std::filesystem::path PlikBlokadyUslugi(const std::filesystem::path& katalogDanych);
bool UslugaDziala(const std::filesystem::path& katalogDanych);

// The tray program's opening: read-only, with the key then without it, busy wait
// 5000 ms and the pragmas. Never writes an existing file and never converts it
// (a read-only connection cannot). A missing file is created empty (0 bytes).
Wynik<Baza> OtworzUstawieniaZasobnika(const std::filesystem::path& plik, std::string_view haslo);

// Opens with the key, probes (prepare only); when that fails opens again without
// a key and probes once more. `zKluczem` tells which attempt worked. The 5000 ms
// busy time-out is set before each probe, so another program's commit is not
// taken for a wrong key. No pragmas. For other databases under the same key
// (portfele.db).
struct BazaZKluczem {
    Baza baza;
    bool zKluczem;
};
Wynik<BazaZKluczem> OtworzKluczemLubBez(const std::filesystem::path& plik, TrybOtwarcia tryb,
                                       std::string_view klucz);

// The setup program's message on an unusable file: error text, CR, full path.
std::string KomunikatBleduOtwarcia(const std::string& blad, const std::filesystem::path& plik);

}  // namespace tamrisk
