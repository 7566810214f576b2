#include "engine/quotes/private/pobierz_wszystkie_dane.h"

#include <exception>
#include <system_error>

#include "common/cp1250.h"
#include "common/day.h"
#include "common/locale_formats.h"
#include "engine/blokada_magazynu.h"
#include "engine/endpoints.h"
#include "engine/index_sync.h"
#include "engine/opoznienia.h"
#include "engine/quotes/incremental.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db.h"
#include "store/data_db_pair.h"

namespace tamrisk {

namespace {

namespace fs = std::filesystem;

// After a fresh build: everything in the group's folder except the new pair goes, as
// if the folder had been emptied before the build. Leftovers that cannot be removed
// are left behind; they do not affect the store.
void OproznijOproczDataDb(const fs::path& katalog) {
    std::error_code ec;
    const bool zamianaWToku = fs::exists(fs::symlink_status(katalog / std::string(kNazwaDziennikaZamiany), ec));
    for (fs::directory_iterator it(katalog, ec), koniec; !ec && it != koniec; it.increment(ec)) {
        const auto nazwa = it->path().filename().string();
        // The lock file stays: another writer may be waiting on it. So does the journal
        // of a replacement not yet completed, with the files it names.
        if (nazwa == kNazwaDataDb || nazwa == kNazwaKontynuacji || nazwa == kPlikBlokadyMagazynu) continue;
        if (zamianaWToku && (nazwa == kNazwaDziennikaZamiany || nazwa.find(".nowy.") != std::string::npos)) continue;
        std::error_code ecUsun;
        fs::remove_all(it->path(), ecUsun);
    }
}

}  // namespace

void ZwyklePliki(const fs::path& katalog) {
    std::error_code ec;
    for (fs::directory_iterator it(katalog, ec), koniec; !ec && it != koniec; it.increment(ec)) {
        std::error_code ecPlik;
        if (!it->is_regular_file(ecPlik) || it->is_symlink(ecPlik)) continue;
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ecPlik);
    }
}

bool PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa, bool swieze,
                          typDataDbHeader& naglowek, const ZegarLokalny& zegar) {
    if (k.mierzony()) k.Loguj("<P>Pobierz Wszystkie Dane NEW : " + rodzaj);
    bool wynik = false;
    // Every failure ends here, `powod` ending its line.
    auto nieudane = [&](const std::string& powod) {
        k.Loguj("EXCEPT Line 4425: " + grupa + " bo " + powod);
        k.opoznienieNastepnego = Ms(kNastepnyPrzebieg);
        if (k.mierzony()) k.Loguj("</P>Pobierz Wszystkie Dane NEW : " + rodzaj);
        return false;
    };
    try {
        auto katalogGrupy = KatalogGrupy(k.katalogDanych, grupa);
        if (!katalogGrupy.ok()) return nieudane(katalogGrupy.error());

        // A leftover file named like the archive kind. The kind comes from the server's
        // index, so only "full" or an archive's name directly in the data root is
        // considered: the service's own files there are never the server's to remove.
        if (rodzaj == "full" || NazwaArchiwumZip(rodzaj)) {
            std::error_code ec;
            const fs::path resztka = k.katalogDanych / rodzaj;
            if (fs::is_regular_file(fs::symlink_status(resztka, ec))) fs::remove(resztka, ec);
        }

        k.host.StatusGrupy(grupa, "Pobieram...");
        std::string archiwum;
        if (!k.klient.PobierzDoStrumienia(endpoint::kGetZipDane,
                                          endpoint::GetZipDane(Utf8NaCp1250(rodzaj), Utf8NaCp1250(grupa)), archiwum)) {
            k.host.KoniecGrupy(grupa, false);
            return nieudane("Nie pobrałem danych");
        }

        std::error_code ec;
        fs::create_directories(k.katalogDanych / "Data", ec);
        // From here to the end of the group folder's clean-up no other writer may touch it.
        auto blokada = ZajmijMagazyn(*katalogGrupy, k.czasNaMagazyn);
        if (!blokada.ok()) {
            k.host.KoniecGrupy(grupa, false);
            return nieudane(blokada.error());
        }
        ZwyklePliki(*katalogGrupy);
        k.host.StatusGrupy(grupa, "Dekompresja...");

        const KontekstMagazynu magazyn = KontekstMagazynuSilnika(k);
        const bool rozpakowane = swieze ? ZbudujDataDb(magazyn, grupa, archiwum, naglowek)
                                        : AktualizujOLD(magazyn, grupa, archiwum, naglowek);
        archiwum.clear();
        archiwum.shrink_to_fit();
        if (!rozpakowane) return nieudane("Nie rozpakowałem danych");
        if (swieze) OproznijOproczDataDb(*katalogGrupy);

        ZwyklePliki(*katalogGrupy);
        ZapiszIndexNew(k, naglowek, grupa);
        wynik = true;
        k.host.KoniecGrupy(grupa, true);

        const CzasLokalny teraz = zegar();
        const std::string plik = grupa + rodzaj;
        (void)k.baza.Wykonaj("DELETE FROM Pobrane WHERE Plik = ?", {plik});
        (void)k.baza.Wykonaj("INSERT INTO Pobrane (Plik, Data, Godz) VALUES (?, ?, ?)",
                             {plik, DzienNaTekst(DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien)),
                              FormatujCzasDlugi(teraz, k.formaty)});
    } catch (const std::exception& e) {
        return nieudane(e.what());
    }
    if (k.mierzony()) k.Loguj("</P>Pobierz Wszystkie Dane NEW : " + rodzaj);
    return wynik;
}

}  // namespace tamrisk
