/*
 * Saves a generated data set as a folder of plain files and reads such a folder back. ZapiszFolder
 * writes the manifest, one quote file per quoted instrument, the quotation archives, then
 * katalog.txt and the program-file list with its archives. WczytajFolder reads the manifest,
 * katalog.txt and LstFiles.txt in that order and reloads the quote and archive files they name.
 * The archiwa directory is only written, never read back. Any read, write or parse failure stops
 * the whole operation with a Blad, and files already written stay on disk.
 */
#include "tools/dataserver/folder_danych.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/dataserver/awarie.h"
#include "tools/dataserver/kalendarz.h"
#include "tools/dataserver/odpowiedzi.h"

namespace tamrisk::dataserver {

namespace fs = std::filesystem;

namespace {

// Creates the parent directories first. A failure there is not reported by itself; it shows up as
// the stream failing, which the check after close catches along with write errors.
WynikOperacji Zapisz(const fs::path& plik, std::string_view bajty) {
    std::error_code ec;
    fs::create_directories(plik.parent_path(), ec);
    std::ofstream out(plik, std::ios::binary | std::ios::trunc);
    out.write(bajty.data(), static_cast<std::streamsize>(bajty.size()));
    out.close();
    if (!out) return Blad{"nie można zapisać " + plik.string()};
    return Sukces();
}

// Reads the whole file as raw bytes. A missing file fails at open, and a stream error during the
// copy is reported with the same message.
Wynik<std::string> Czytaj(const fs::path& plik) {
    std::ifstream in(plik, std::ios::binary);
    if (!in) return Blad{"nie można odczytać " + plik.string()};
    std::ostringstream tresc;
    tresc << in.rdbuf();
    if (in.bad()) return Blad{"nie można odczytać " + plik.string()};
    return std::move(tresc).str();
}

// Splits on ';' and keeps only fields that a ';' ends. Text after the last ';' is dropped, so
// "G;1;a;" gives three fields and "a;b" gives one. A line with no ';' gives none.
std::vector<std::string> Pola(const std::string& linia) {
    std::vector<std::string> pola;
    std::string pole;
    for (char c : linia) {
        if (c == ';') {
            pola.push_back(pole);
            pole.clear();
        } else {
            pole.push_back(c);
        }
    }
    return pola;
}

// Splits on '\n' and skips empty lines, so blank lines and a final newline add nothing.
std::vector<std::string> Linie(const std::string& tekst) {
    std::vector<std::string> linie;
    std::istringstream in(tekst);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty()) linie.push_back(l);
    }
    return linie;
}

// Accepts only a string that is one whole decimal int. "12" passes, while "12a", "" and values
// beyond the int range fail.
bool Liczba(const std::string& t, int& wynik) {
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), wynik);
    return ec == std::errc{} && p == t.data() + t.size();
}

// Rejects empty names, names containing either slash, and "." and "..". A name that passes
// therefore names one entry directly inside the directory it is joined to.
bool BezpiecznaNazwa(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n.find('\\') == std::string::npos && n != "." &&
           n != "..";
}

}  // namespace

WynikOperacji ZapiszFolder(const DanePrzykladowe& d, const fs::path& folder) {
    std::string manifest = "ziarno=" + std::to_string(d.ziarno) + "\nod=" + TekstDnia(d.od) + "\ndo=" +
                           TekstDnia(d.do_) + "\ndzisiaj=" + TekstDnia(d.dzisiaj) + "\nrozmiar=" + d.rozmiar + "\n";
    // Each Zapisz result is checked at once, and the first failure returns that error unchanged.
    if (auto w = Zapisz(folder / "tamrisk-dane.txt", manifest); !w) return w;

    std::string katalog;
    for (const auto& g : d.grupy) {
        // Each group line ends with ';', so Pola gives exactly the 7 fields WczytajFolder
        // requires. Each instrument line likewise gives 9.
        katalog += "G;" + std::to_string(g.lp) + ";" + g.nazwa + ";" + g.typ + ";" + g.etykieta + ";" +
                   std::to_string(g.g7) + ";" + g.anFund + ";\n";
        for (const auto& i : g.instrumenty) {
            katalog += "I;" + std::to_string(i.lp) + ";" + std::to_string(i.rodzic) + ";" + i.tck + ";" + i.zip + ";" +
                       i.kategoria + ";" + i.jednostka + ";" + i.nazwa + ";" + i.pelnaNazwa + ";\n";
            // Only instruments with rodzic 0 carry their own quote text. The loader follows the
            // same rule when it looks for notowania files.
            if (i.rodzic == 0) {
                const auto plik = folder / "notowania" / g.nazwa / (std::to_string(i.lp) + ".txt");
                if (auto w = Zapisz(plik, i.tekst); !w) return w;
            }
        }
        // Archives are built for d.dzisiaj with Awaria::Brak, so these files show what a normal
        // request on that day would return.
        auto full = ArchiwumNotowan(d, g.nazwa, "full", d.dzisiaj, Awaria::Brak);
        if (!full) return Blad{g.nazwa + ": " + full.error()};
        if (auto w = Zapisz(folder / "archiwa" / g.nazwa / "full.zip", *full); !w) return w;
        for (const Instrument* i : NotowaneNaDzien(g, d.dzisiaj)) {
            auto zip = ArchiwumNotowan(d, g.nazwa, i->zip, d.dzisiaj, Awaria::Brak);
            if (!zip) return Blad{g.nazwa + ": " + zip.error()};
            if (auto w = Zapisz(folder / "archiwa" / g.nazwa / i->zip, *zip); !w) return w;
        }
    }
    // katalog.txt is written only after every group's quote files and archives have been written.
    if (auto w = Zapisz(folder / "katalog.txt", katalog); !w) return w;

    std::string lista;
    // Each row has four ';'-ended fields, matching the p.size() != 4 check in WczytajFolder.
    for (const auto& p : d.plikiProgramu) lista += p.nazwa + ";" + p.md + ";" + p.zip + ";" + p.wersja + ";\n";
    if (auto w = Zapisz(folder / "pliki" / "LstFiles.txt", lista); !w) return w;
    for (const auto& [nazwa, bajty] : d.archiwaProgramu) {
        if (auto w = Zapisz(folder / "pliki" / nazwa, bajty); !w) return w;
    }
    return Sukces();
}

Wynik<DanePrzykladowe> WczytajFolder(const fs::path& folder) {
    DanePrzykladowe d;
    auto manifest = Czytaj(folder / "tamrisk-dane.txt");
    // A folder without the manifest is rejected before any other file is read.
    if (!manifest) return Blad{manifest.error() + " (to nie jest folder danych serwera)"};
    for (const auto& l : Linie(*manifest)) {
        const auto rowna = l.find('=');
        // Lines without '=' and unknown keys are skipped. A non-numeric ziarno is read by strtoull
        // as 0.
        if (rowna == std::string::npos) continue;
        const std::string klucz = l.substr(0, rowna);
        const std::string wartosc = l.substr(rowna + 1);
        if (klucz == "ziarno") {
            d.ziarno = std::strtoull(wartosc.c_str(), nullptr, 10);
        } else if (klucz == "rozmiar") {
            d.rozmiar = wartosc;
        } else if (klucz == "od" || klucz == "do" || klucz == "dzisiaj") {
            const auto dzien = CzytajDzien(wartosc);
            // A bad day is fatal, unlike the lenient handling of the other keys.
            if (!dzien) return Blad{"tamrisk-dane.txt: zły dzień " + wartosc};
            (klucz == "od" ? d.od : klucz == "do" ? d.do_ : d.dzisiaj) = *dzien;
        }
    }

    auto katalog = Czytaj(folder / "katalog.txt");
    if (!katalog) return Blad{katalog.error()};
    for (const auto& l : Linie(*katalog)) {
        const auto p = Pola(l);
        if (p.size() == 7 && p[0] == "G") {
            Grupa g;
            // The group name becomes a directory name under notowania, so it must pass
            // BezpiecznaNazwa. The text fields are taken as they are.
            if (!Liczba(p[1], g.lp) || !Liczba(p[5], g.g7) || !BezpiecznaNazwa(p[2])) {
                return Blad{"katalog.txt: zła grupa: " + l};
            }
            g.nazwa = p[2];
            g.typ = p[3];
            g.etykieta = p[4];
            g.anFund = p[6];
            d.grupy.push_back(std::move(g));
        } else if (p.size() == 9 && p[0] == "I" && !d.grupy.empty()) {
            Instrument i;
            if (!Liczba(p[1], i.lp) || !Liczba(p[2], i.rodzic)) return Blad{"katalog.txt: zły instrument: " + l};
            i.tck = p[3];
            i.zip = p[4];
            i.kategoria = p[5];
            i.jednostka = p[6];
            i.nazwa = p[7];
            i.pelnaNazwa = p[8];
            Grupa& g = d.grupy.back();
            // The quote file name is rebuilt from the parsed lp, so it is always numeric. The same
            // text is kept both raw and parsed, so it can be served as written.
            if (i.rodzic == 0) {
                auto tekst = Czytaj(folder / "notowania" / g.nazwa / (std::to_string(i.lp) + ".txt"));
                if (!tekst) return Blad{tekst.error()};
                auto n = CzytajNotowania(*tekst);
                if (!n) return Blad{g.nazwa + "/" + std::to_string(i.lp) + ".txt: " + n.error()};
                i.tekst = std::move(*tekst);
                i.notowania = std::move(*n);
            }
            g.instrumenty.push_back(std::move(i));
        } else {
            return Blad{"katalog.txt: nieznana linia: " + l};
        }
    }

    auto lista = Czytaj(folder / "pliki" / "LstFiles.txt");
    if (!lista) return Blad{lista.error()};
    for (const auto& l : Linie(*lista)) {
        const auto p = Pola(l);
        // Only the ZIP column is used as a file name, so only it is name-checked. A repeated ZIP
        // name adds a second list row, but emplace keeps the first archive.
        if (p.size() != 4 || !BezpiecznaNazwa(p[2])) return Blad{"LstFiles.txt: zły wiersz: " + l};
        auto zip = Czytaj(folder / "pliki" / p[2]);
        if (!zip) return Blad{zip.error()};
        d.plikiProgramu.push_back({p[0], p[1], p[2], p[3]});
        d.archiwaProgramu.emplace(p[2], std::move(*zip));
    }
    return d;
}

}  // namespace tamrisk::dataserver
