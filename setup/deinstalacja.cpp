/*
 * Removes an installation step by step: it deletes the service, closes the two running programs,
 * and deletes the file-type association, the uninstall entry and its key. It then removes the
 * program's files and its data and user folders, then the autostart entries, and refreshes the
 * desktop databases. Each step ignores its own errors and the sequence carries on, so a partly
 * removed installation can be removed again. Folders go through UsunKatalogZachowujac, which walks
 * the tree without following links and leaves whatever the caller's predicate keeps.
 */
#include "setup/deinstalacja.h"

#include "platform/process.h"
#include "setup/instalacja.h"
#include "setup/wpisy_pulpitu.h"
#include "setup/wpisy_rejestru.h"

namespace tamrisk {

namespace fs = std::filesystem;

bool KopiaPortfeliUzytkownika(const fs::path& plik) {
    const std::string n = plik.filename().string();
    const std::string koncowka = "_portfele.db";
    // The name must be longer than the suffix. "x_portfele.db" matches, while "_portfele.db" alone
    // and plain "portfele.db" do not.
    return n.size() > koncowka.size() && n.compare(n.size() - koncowka.size(), koncowka.size(), koncowka) == 0;
}

// The result of `Usun` is dropped.
void UsunUsluge(MenedzerUslug& uslugi) { [[maybe_unused]] auto w = uslugi.Usun(); }

void UsunKatalogZachowujac(const fs::path& folder, const std::function<bool(const fs::path&)>& zachowaj) {
    std::error_code ec;
    // symlink_status describes a link itself rather than its target. An unreadable or missing path
    // leaves nothing to do.
    const auto stan = fs::symlink_status(folder, ec);
    if (ec || !fs::exists(stan)) return;
    if (fs::is_symlink(stan)) {
        fs::remove(folder, ec);  // the link, never what it points to
        return;
    }
    if (!fs::is_directory(stan)) return;
    // Owner rights are added so the entries can be listed and removed even when the folder lost
    // its write or search bit.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    // The walk stops at the first iteration error. Entries already removed stay removed, and the
    // final remove then fails on a non-empty folder.
    for (fs::directory_iterator it(folder, ec), koniec; !ec && it != koniec; it.increment(ec)) {
        const fs::path p = it->path();
        std::error_code e;
        const auto s = it->symlink_status(e);
        // An entry whose status cannot be read is left in place, and so is the folder holding it.
        if (e) continue;
        if (fs::is_directory(s)) {
            // The status comes from symlink_status, so a link to a folder is not a folder here. It
            // falls to the else branch and only the link is removed.
            UsunKatalogZachowujac(p, zachowaj);
        } else if (!zachowaj || !zachowaj(p)) {
            // nofollow keeps the permission change on the link and off its target.
            fs::permissions(p, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, e);
            fs::remove(p, e);
        }
    }
    fs::remove(folder, ec);  // only when it has become empty
}

void Deinstall(const SrodowiskoDeinstalacji& s) {
    const auto& f = s.foldery;
    std::error_code ec;
    // 1.
    if (s.uslugi) UsunUsluge(*s.uslugi);
    // 2.
    ZamknijProgram(PlikPidProgramuGlownego(f), "Fundusze.exe");
    ZamknijProgram(PlikPidAktualizatora(f), "Aktualizator");
    // 3. ".rzp", "Velmora_Portfel" and the uninstall key.
    for (const auto& p : PlikiSkojarzenia(f, {})) fs::remove(p.plik, ec);
    fs::remove(WpisDeinstalacji(f, {}, {}).plik, ec);
    if (s.rejestr) s.rejestr->usunKlucz(Korzen::Maszyna, kKluczDeinstalacji);
    // 4. Only with a program folder of more than four characters.
    const std::string katalog = s.rejestr ? s.rejestr->czytaj(Korzen::Maszyna, kKluczProduktu, "Katalog") : "";
    // Without a registry the text is empty, so step 4 is skipped entirely.
    if (katalog.size() > 4) {
        const fs::path program = ZUkosnikiem(katalog);
        for (const char* n : {"Aktualizator", "AktSRV", "Fundusze.exe", "Licencja.txt"}) fs::remove(program / n, ec);
        for (const char* n : {"Log", "Data", "Help", "Pobrane", "Temp", "Backup"}) {
            // Settings is not in this list, so the user's Settings folder and its portfele.db
            // stay, and KopiaPortfeliUzytkownika keeps the dated copies in Backup.
            UsunKatalogZachowujac(f.uzytkownik / n, KopiaPortfeliUzytkownika);
        }
        const fs::path siebie = s.programInstalatora;
        const auto toSiebie = [&siebie](const fs::path& p) {
            std::error_code e;
            // An empty `siebie` keeps nothing, and a failed comparison counts as a different file.
            return !siebie.empty() && fs::equivalent(p, siebie, e);
        };
        for (const char* n : {"Log", "Data", "Help", "Pobrane", "Temp", "Settings", "Backup"}) {
            UsunKatalogZachowujac(f.dane / n, toSiebie);
        }
        // The two settings.db files are named one by one. The user's Settings folder, holding
        // portfele.db, is kept.
        for (const fs::path& p : {f.dane / "Settings" / "settings.db", f.uzytkownik / "Settings" / "settings.db",
                                  f.uzytkownik / "kolory.dat", f.uzytkownik / "Aktualizator.md5"}) {
            fs::remove(p, ec);
        }
        for (const auto& p : PlikiDoUsuniecia(f)) fs::remove(p, ec);
        // No predicate is given, so the whole program group goes.
        UsunKatalogZachowujac(f.grupaProgramu);
    }
    // 5. The autostart entry, the user's and the machine-wide one.
    fs::remove(WpisAutostartu(f, {}).plik, ec);
    // The machine-wide autostart folder is found two levels above the machine registry file.
    fs::remove(f.plikRejestruMaszyny.parent_path().parent_path() / "autostart" / "AktTamrisk.desktop", ec);
    OdswiezBazyPulpitu(f);
}

}  // namespace tamrisk
