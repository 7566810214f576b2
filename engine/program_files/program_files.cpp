/*
 * Keeps the server's program-file list in the FileVer table and brings the files on disk in line
 * with it. PobierzListePlikow fetches and verifies the list and rewrites the FileVer rows in one
 * transaction. PorownajPliki reads those rows back and compares each file's MD5 with its row; on a
 * mismatch it tries the kept archive copy before reporting or downloading the archive.
 * PobierzPlikiProgramu repeats the list download and the comparison while Fundusze.exe is absent.
 * After a download for a row whose Wersja is "1", the installer is checked and handed to the host,
 * never run.
 */
#include "engine/program_files/program_files.h"

#include "common/cp1250.h"
#include "common/day.h"
#include "common/md5.h"
#include "engine/endpoints.h"
#include "engine/envelope.h"
#include "engine/program_files/program_files_archive.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace tamrisk {
namespace fs = std::filesystem;
namespace {

// Lower-cases byte by byte with std::tolower. In the default C locale only ASCII letters change,
// and other bytes of UTF-8 names compare as they are.
std::string Male(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return std::tolower(static_cast<unsigned char>(c)); });
    return out;
}

bool RowneBezWielkosci(std::string_view a, std::string_view b) { return Male(a) == Male(b); }

// The check number passed to SprawdzMD5 for the list reply; kDodatkoweRundy is how many extra
// rounds PobierzPlikiProgramu may run after the first comparison.
constexpr int kNumerSkrotuListy = 1;
constexpr int kDodatkoweRundy = 3;

// Picks the folder by name: for example "Fundusze.exe" goes to the program folder and "dane.ini"
// goes to the data root.
fs::path KatalogDocelowy(const KontekstPlikowProgramu& k, std::string_view nazwa) {
    return DoKataloguProgramu(nazwa) ? k.katalogProgramu : k.katalogDanych;
}

// After the archive of a row whose Wersja is "1" has been unpacked: the installer to
// offer, or why none is offered. The listed file must now match its MD, and so must the
// installer itself when the list has a row for it.
Wynik<GotowyInstalator> PrzygotujInstalator(const KontekstPlikowProgramu& k, const WierszFileVer& wiersz,
                                            const fs::path& plikWiersza, bool aktualizacja,
                                            const std::vector<WierszFileVer>& lista) {
    // aktualizacja says whether the listed file existed before the download: an existing file
    // gives update.exe, a new one gives install.exe. The installer is always looked for in the
    // data root, whichever folder the listed file went to.
    const std::string nazwa = aktualizacja ? "update.exe" : "install.exe";
    GotowyInstalator inst;
    inst.plik = k.katalogDanych / nazwa;
    inst.aktualizacja = aktualizacja;
    inst.parametr = "\"" + k.katalogDanych.string() + "\"";
    std::error_code ec;
    if (!fs::is_regular_file(inst.plik, ec)) return Blad{"brak pliku " + inst.plik.string()};
    // The listed file itself must now match its row; if the download left it different, no
    // installer is offered.
    if (!RowneBezWielkosci(MD5Pliku(plikWiersza), wiersz.md)) {
        return Blad{wiersz.nazwa + " po pobraniu nie zgadza się z listą plików"};
    }
    inst.md5 = MD5Pliku(inst.plik);
    // The last FileVer row named like the installer with a real digest wins. With no such row
    // md5ZListy stays empty, and the comparison below is skipped.
    for (const auto& w : lista) {
        if (RowneBezWielkosci(w.nazwa, nazwa) && w.md != "0") inst.md5ZListy = w.md;
    }
    if (!inst.md5ZListy.empty() && !RowneBezWielkosci(inst.md5, inst.md5ZListy)) {
        return Blad{nazwa + " nie zgadza się z sumą MD5 z listy plików"};
    }
    return inst;
}

}  // namespace

bool DoKataloguProgramu(std::string_view nazwa) {
    const std::string m = Male(nazwa);
    return m.find(".exe") != std::string::npos || m.find("licencja") != std::string::npos;
}

bool ZwyklaNazwaPliku(std::string_view nazwa) {
    // The three-character view includes the NUL, so an embedded '\0' is refused along with '/' and
    // '\\'.
    return !nazwa.empty() && nazwa != "." && nazwa != ".." && nazwa.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool PobierzListePlikow(KontekstPlikowProgramu& k) {
    const std::string odpowiedz = UtnijDoEND(k.klient.ZapytajSerwer(endpoint::kLstFiles, endpoint::LstFiles()));
    // A reply that fails check number 1 stops here with FileVer untouched.
    if (!SprawdzMD5(odpowiedz, kNumerSkrotuListy)) return false;
    const std::string tresc = UsunLinieSkrotu(odpowiedz);
    // A reply starting with "MSG" is logged from its fifth character on, converted from CP1250;
    // min keeps a reply shorter than four characters from throwing.
    if (tresc.rfind("MSG", 0) == 0) {
        k.Loguj("Lista plików: " + Cp1250NaUtf8(tresc.substr(std::min<std::size_t>(4, tresc.size()))));
        return false;
    }
    const WynikRozbicia rozbicie = RozbijOdpowiedz(tresc);
    if (!rozbicie.saPola) return false;

    // Data and Godz are computed once, so every row of this list gets the same stamp.
    const CzasLokalny teraz = k.zegar();
    const std::string data = DzienNaTekst(DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien));
    const std::string godz = FormatujCzasDlugi(teraz, k.formaty);
    // One transaction: a list that fails half-way leaves the old one whole.
    auto transakcja = Transakcja::Rozpocznij(k.baza, Transakcja::Rodzaj::Natychmiastowa);
    if (!transakcja) {
        k.Loguj("FileVer: " + transakcja.error());
        return false;
    }
    for (const auto& wiersz : rozbicie.tabela) {
        // Fields beyond the fourth are ignored. A row with fewer than four fields stops the whole
        // list before Zatwierdz is reached.
        if (wiersz.size() < 4) {
            k.Loguj("Lista plików: wiersz ma " + std::to_string(wiersz.size()) + " pól zamiast 4");
            return false;
        }
        const std::string nazwa = Cp1250NaUtf8(wiersz[0]);
        const std::string md = Cp1250NaUtf8(wiersz[1]);
        const std::string zip = Cp1250NaUtf8(wiersz[2]);
        const std::string wersja = Cp1250NaUtf8(wiersz[3]);
        // The logged statement shows the values inlined for reading; the statement actually run
        // binds them as parameters.
        k.Loguj("Delete From FileVer Where Nazwa = '" + nazwa + "'");
        if (auto r = k.baza.Wykonaj("DELETE FROM FileVer WHERE Nazwa = ?", {nazwa}); !r) {
            k.Loguj("FileVer: " + r.error());
            return false;
        }
        k.Loguj("Insert Into FileVer (Wersja, ZIP, MD, Nazwa, Data, Godz) Values ('" + wersja + "', '" + zip + "', '" +
                md + "', '" + nazwa + "', '" + data + "', '" + godz + "')");
        if (auto r = k.baza.Wykonaj("INSERT INTO FileVer (Wersja, ZIP, MD, Nazwa, Data, Godz) VALUES (?, ?, ?, ?, ?, ?)",
                                    {wersja, zip, md, nazwa, data, godz});
            !r) {
            k.Loguj("FileVer: " + r.error());
            return false;
        }
    }
    if (auto r = transakcja->Zatwierdz(); !r) {
        k.Loguj("FileVer: " + r.error());
        return false;
    }
    return true;
}

Wynik<std::vector<WierszFileVer>> CzytajListePlikow(Baza& baza) {
    // Rows come in NRId order, which decides which row wins when PrzygotujInstalator meets several
    // rows with the same name.
    auto tabela = baza.Zapytanie("SELECT Nazwa, MD, ZIP, Wersja FROM FileVer ORDER BY NRId");
    if (!tabela) return Blad{tabela.error()};
    std::vector<WierszFileVer> lista;
    for (tabela->Pierwszy(); !tabela->Eof(); tabela->Nastepny()) {
        lista.push_back({tabela->Pole("Nazwa"), tabela->Pole("MD"), tabela->Pole("ZIP"), tabela->Pole("Wersja")});
    }
    return lista;
}

bool PorownajPliki(KontekstPlikowProgramu& k, TrybPorownania tryb, std::vector<std::string>* raport) {
    auto lista = CzytajListePlikow(k.baza);
    if (!lista) {
        k.Loguj("FileVer: " + lista.error());
        return true;  // nothing compared, nothing downloaded that could differ
    }
    bool wynik = true;
    for (const WierszFileVer& w : *lista) {
        // MD "0" marks a row with no digest to check. Such a row is skipped here and is never
        // taken as an installer digest either.
        if (w.md == "0") continue;
        if (!ZwyklaNazwaPliku(w.nazwa)) {
            k.Loguj("Niedozwolona nazwa pliku na liście: " + w.nazwa);
            continue;
        }
        const fs::path cel = KatalogDocelowy(k, w.nazwa);
        const fs::path plik = cel / w.nazwa;
        std::error_code ec;
        // byl records whether the file existed before any download. It later picks update.exe or
        // install.exe, and it limits the after-download check to files that are new.
        const bool byl = fs::exists(plik, ec);
        if (byl) {
            const std::string md5 = MD5Pliku(plik);
            // An empty MD5 (the file could not be hashed) leads to continue just as a match does,
            // so such a file is not downloaded again.
            if (md5.empty() || RowneBezWielkosci(md5, w.md)) continue;
        }
        // The kept copy is tried first in both modes. KopiaArchiwum gives an empty path unless
        // Wersja is 32 hex digits, and ArchiwumZKopii then returns false.
        if (ArchiwumZKopii(k, cel, KopiaArchiwum(k, w.wersja), w.wersja)) continue;

        if (tryb == TrybPorownania::Raport) {
            // Each archive name is reported once, compared without letter case. A null raport just
            // skips the row.
            if (raport != nullptr &&
                std::none_of(raport->begin(), raport->end(), [&](const std::string& z) { return RowneBezWielkosci(z, w.zip); })) {
                raport->push_back(w.zip);
            }
            continue;
        }
        if (!PobierzArchiwum(k, cel, w.zip)) continue;
        // Only a file that did not exist before is rechecked against its MD here. An existing file
        // is rechecked only through PrzygotujInstalator, when its Wersja is "1".
        if (!byl && !RowneBezWielkosci(MD5Pliku(plik), w.md)) wynik = false;
        if (w.wersja != "1") continue;
        auto instalator = PrzygotujInstalator(k, w, plik, byl, *lista);
        if (!instalator) {
            k.Loguj("Instalator nie zostanie zaproponowany: " + instalator.error());
            wynik = false;
            continue;
        }
        k.Loguj("Gotowy instalator " + instalator->plik.string() + " MD5 " + instalator->md5);
        k.host.InstalatorGotowy(*instalator);
    }
    return wynik;
}

bool PobierzPlikiProgramu(KontekstPlikowProgramu& k) {
    bool wynik = PorownajPliki(k, TrybPorownania::Pobieranie);
    // Runs up to three more rounds and stops early once Fundusze.exe is in the program folder. The
    // list download's result is ignored, and each comparison runs on whatever FileVer then holds.
    for (int runda = 0; runda < kDodatkoweRundy; ++runda) {
        std::error_code ec;
        if (fs::exists(k.katalogProgramu / "Fundusze.exe", ec)) break;
        PobierzListePlikow(k);
        wynik = PorownajPliki(k, TrybPorownania::Pobieranie);
    }
    return wynik;
}

}  // namespace tamrisk
