/*
 * Downloads, keeps and unpacks program-file archives. PobierzArchiwum fetches an archive into the
 * data root and copies it to Pobrane/ under the MD5 of its bytes. It then unpacks those same bytes
 * with RozpakujBezpiecznie and records a Pobrane row. ArchiwumZKopii reuses such a copy while its
 * digest still matches, and KopiaArchiwum maps a list Wersja to the copy's path. The host's
 * download-list row is updated at each step of a download.
 */
#include "engine/program_files/program_files_archive.h"

#include "common/cp1250.h"
#include "common/day.h"
#include "common/md5.h"
#include "store/data_db.h"
#include "engine/endpoints.h"
#include "engine/program_files/file_ops.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace tamrisk {
namespace fs = std::filesystem;
namespace {

// Equal length, with bytes compared after upper-casing; used for hex digests.
bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::span<const std::byte> Bajty(const std::string& s) { return std::as_bytes(std::span<const char>(s)); }

// Deletes the downloaded archive whatever way the operation ends.
class UsunPoWyjsciu {
public:
    explicit UsunPoWyjsciu(fs::path p) : p_(std::move(p)) {}
    UsunPoWyjsciu(const UsunPoWyjsciu&) = delete;
    UsunPoWyjsciu& operator=(const UsunPoWyjsciu&) = delete;
    ~UsunPoWyjsciu() {
        std::error_code ec;
        fs::remove(p_, ec);
    }

private:
    fs::path p_;
};

// Replaces the Pobrane row of plik by a delete followed by an insert, and the insert is skipped
// when the delete fails. A failure is only logged, so the caller's success stands.
void ZapiszPobrane(KontekstPlikowProgramu& k, const std::string& plik) {
    const CzasLokalny teraz = k.zegar();
    const std::string data = DzienNaTekst(DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien));
    const std::string godz = FormatujCzasDlugi(teraz, k.formaty);
    auto usun = k.baza.Wykonaj("DELETE FROM Pobrane WHERE Plik = ?", {plik});
    auto wstaw = usun ? k.baza.Wykonaj("INSERT INTO Pobrane (Plik, Data, Godz) VALUES (?, ?, ?)", {plik, data, godz})
                      : usun;
    if (!wstaw) k.Loguj("Pobrane " + plik + ": " + wstaw.error());
}

}  // namespace

// The hex check also means the name can hold no separator and cannot be "..", so the path always
// stays inside Pobrane/.
fs::path KopiaArchiwum(const KontekstPlikowProgramu& k, const std::string& wersja) {
    if (wersja.size() != 32 ||
        !std::all_of(wersja.begin(), wersja.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return {};
    }
    std::string nazwa = wersja;
    std::transform(nazwa.begin(), nazwa.end(), nazwa.begin(), [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
    return k.katalogPobranych() / nazwa;
}

bool ArchiwumZKopii(KontekstPlikowProgramu& k, const fs::path& cel, const fs::path& kopia, const std::string& oczekiwaneMd5) {
    std::error_code ec;
    // An empty path or a missing copy returns false without logging, and the caller moves on to
    // report or download.
    if (kopia.empty() || !fs::is_regular_file(kopia, ec)) return false;
    auto dane = WczytajPlik(kopia);
    if (!dane) return false;
    // A copy whose bytes no longer hash to the expected digest is left where it is and ignored.
    if (!RowneBezWielkosci(MD5Tekstu(*dane), oczekiwaneMd5)) return false;
    auto r = RozpakujBezpiecznie(Bajty(*dane), cel, k.limity);
    if (!r) k.Loguj("Nie rozpakowałem kopii " + kopia.string() + ": " + r.error());
    return r.ok();
}

bool PobierzArchiwum(KontekstPlikowProgramu& k, const fs::path& cel, const std::string& nazwa) {
    // The archive is written into the data root beside the service's own files.
    if (!NazwaArchiwumZip(nazwa)) {
        k.Loguj("Niedozwolona nazwa archiwum: " + nazwa);
        return false;
    }
    if (!k.host.MaWiersz(nazwa)) return false;
    k.host.StatusWiersza(nazwa, "Pobieram...");

    const fs::path plik = k.katalogDanych / nazwa;
    // The request names the archive up to its first dot: "pliki.zip" asks for "pliki", and a name
    // without a dot is sent whole.
    const std::string doKropki = nazwa.substr(0, nazwa.find('.'));
    // A result of "0" from PobierzDoPliku counts as a failed download, and the row gets the
    // failure icon.
    if (k.klient.PobierzDoPliku(endpoint::kGetZip, endpoint::GetZip(Utf8NaCp1250(doKropki)), plik) == "0") {
        k.host.KoniecWiersza(nazwa, false);
        return false;
    }
    // From here on the downloaded file is deleted on every return, success included.
    const UsunPoWyjsciu usun(plik);
    auto dane = WczytajPlik(plik);
    if (!dane) {
        k.Loguj(dane.error());
        k.host.KoniecWiersza(nazwa, false);
        return false;
    }
    // The copy is named by what arrived, so a later comparison finds it by the list's Wersja.
    const std::string md5 = MD5Tekstu(*dane);
    std::error_code ec;
    // An error creating the folder is ignored here; KopiujPlik then fails and reports it.
    fs::create_directories(k.katalogPobranych(), ec);
    if (auto kopia = KopiujPlik(plik, k.katalogPobranych() / md5); !kopia) {
        k.Loguj("Nie skopiowałem archiwum " + nazwa + ": " + kopia.error());
        k.host.KoniecWiersza(nazwa, false);
        return false;
    }

    k.host.StatusWiersza(nazwa, "Dekompresja...");
    if (auto r = RozpakujBezpiecznie(Bajty(*dane), cel, k.limity); !r) {
        k.Loguj("Nie rozpakowałem archiwum " + nazwa + ": " + r.error());
        k.host.KoniecWiersza(nazwa, false);
        return false;
    }
    k.host.KoniecWiersza(nazwa, true);
    // The Pobrane row is written only after a successful unpack.
    ZapiszPobrane(k, nazwa);
    return true;
}

}  // namespace tamrisk
