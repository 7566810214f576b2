/*
 * Builds the data server's response bodies: the investment list, group index, program file list,
 * daily dat and prf texts, and zip archives, all as seen on a given "today". Each view comes from
 * OstatnieDo, the last quote on or before that day. An instrument whose first quote lies after
 * today is left out, and a child shows its parent's figures. Awaria selects deliberate deviations
 * such as a maintenance message, missing rows, short rows or damaged archives. Most text bodies
 * are converted from UTF-8 to Windows-1250 just before they are returned.
 */
#include "tools/dataserver/odpowiedzi.h"

#include <algorithm>
#include <cstdlib>

#include "common/cp1250.h"
#include "common/md5.h"
#include "tools/dataserver/archiwum.h"
#include "tools/dataserver/kalendarz.h"

namespace tamrisk::dataserver {

namespace {

// Sent in place of the data under Awaria::Msg.
constexpr std::string_view kKomunikatMsg = "MSG Trwa aktualizacja bazy na serwerze. Spróbuj ponownie za kilka minut.";
constexpr std::string_view kCrLf = "\r\n";

// Returns the instrument itself when it has no parent, or null when the parent's Lp is not in the
// group.
const Instrument* Rodzic(const Grupa& g, const Instrument& i) {
    return i.rodzic == 0 ? &i : ZnajdzInstrument(g, i.rodzic);
}

// Change between the last two quotes in percent x 10000; -1000000 without a previous one,
// as the client's store marks it.
std::int64_t Zmiana(const Instrument& i, int dzis) {
    // Example: a previous value of 100000 and a last value of 105000 give 5000 * 1000000 / 100000
    // = 50000, which is 5 % x 10000. The result is rounded half away from zero.
    const auto* ost = OstatnieDo(i, dzis);
    if (!ost || ost == i.notowania.data()) return -1000000;
    const auto poprzednia = (ost - 1)->wartoscX10000;
    if (poprzednia == 0) return -1000000;
    const long double z = static_cast<long double>(ost->wartoscX10000 - poprzednia) * 1000000.0L /
                          static_cast<long double>(poprzednia);
    return static_cast<std::int64_t>(z < 0 ? z - 0.5L : z + 0.5L);
}

// Produces the 30 index fields. Identity fields come from i, while figures come from the parent.
// Callers must pass only instruments from InstrumentyNaDzien, since a missing parent would be
// dereferenced here.
std::vector<std::string> WierszIndeksu(const Grupa& g, const Instrument& i, int dzis) {
    const Instrument& zrodlo = *Rodzic(g, i);
    const Notowanie* ost = OstatnieDo(zrodlo, dzis);
    const std::string pierwszy = zrodlo.notowania.empty() ? "" : TekstDnia(zrodlo.notowania.front().dzien);
    const std::string ostatni = ost ? TekstDnia(ost->dzien) : "";
    const bool dziecko = i.rodzic != 0;
    std::vector<std::string> p;
    p.reserve(30);
    p.push_back(std::to_string(i.lp));          // Lp
    p.push_back(g.nazwa);                       // GRP
    p.push_back(std::to_string(i.lp));          // PLK
    p.push_back(i.pelnaNazwa);                  // FN
    p.push_back(i.tck);                         // TCK
    p.push_back(i.zip);                         // ZIP
    p.push_back(dziecko ? "" : pierwszy);       // OD
    p.push_back(dziecko ? "" : ostatni);        // DO
    p.push_back("1");                           // G1
    p.push_back(g.typ);                         // G2
    p.push_back(i.kategoria);                   // G3
    p.push_back("");                            // G4
    p.push_back("");                            // G5
    p.push_back("");                            // G6
    // G7: the parent's Lp; quoted instruments alternate between "0" and empty, both meaning none.
    p.push_back(dziecko ? std::to_string(i.rodzic) : (g.lp % 2 ? "0" : ""));
    p.push_back("");                            // LA
    p.push_back("");                            // WK
    p.push_back("");                            // DWK
    p.push_back("");                            // CZ
    p.push_back("");                            // DCZ
    p.push_back(i.nazwa);                       // R1
    p.push_back("");                            // R2
    p.push_back("");                            // R3
    p.push_back(i.kategoria);                   // R4
    p.push_back("");                            // R5
    p.push_back(i.jednostka);                   // R6
    // A nonzero g7 gives four decimals, otherwise two, e.g. 123456 -> "12,3456" or "12,35".
    p.push_back(ost ? TekstWartosci(ost->wartoscX10000, g.g7 != 0 ? 4 : 2) : "");  // R7
    p.push_back(ost ? TekstWartosci(Zmiana(zrodlo, dzis), 2) : "");                 // R8
    p.push_back(ost ? pierwszy : "");           // R9
    p.push_back(ostatni);                       // R10
    return p;
}

// Newest quote of the group on or before today: the group's "last change".
int OstatniaZmianaGrupy(const Grupa& g, int dzis) {
    // 0 means no quote yet; the list then leaves the day and time fields empty.
    int wynik = 0;
    for (const auto& i : g.instrumenty) {
        if (const auto* o = OstatnieDo(i, dzis)) wynik = std::max(wynik, o->dzien);
    }
    return wynik;
}

// Cuts the archive text at the end of today's last line, or returns empty when nothing is quoted
// yet.
std::string TekstDoDnia(const Instrument& i, int dzis) {
    const auto* ost = OstatnieDo(i, dzis);
    return ost ? i.tekst.substr(0, ost->koniec) : std::string{};
}

// Entries whose paths leave the target folder, or an entry marked as a link. Any other mode yields
// an empty entry, but it is only called for these three.
WpisArchiwum WpisAwarii(Awaria a) {
    switch (a) {
        case Awaria::ZipKropki:
            return {"../poza_folderem.txt", "Ten plik nie powinien opuścić folderu docelowego.\r\n", false};
        case Awaria::ZipAbsolutna:
            return {"/tmp/tamrisk_poza_folderem.txt", "Ten plik nie powinien opuścić folderu docelowego.\r\n", false};
        case Awaria::ZipDowiazanie:
            return {"dowiazanie", "/etc/passwd", true};
        default:
            return {};
    }
}

// Passes a failed build through unchanged. ZipPusty returns an empty body, and ZipUszkodzony keeps
// the first half (1000 bytes -> 500). The path modes prepend the bad entry and rebuild the zip
// with the given day.
Wynik<std::string> ZastosujDoZip(Wynik<std::string> zip, std::vector<WpisArchiwum> wpisy, int dzien, Awaria a) {
    if (!zip) return zip;
    switch (a) {
        case Awaria::ZipPusty:
            return std::string{};
        case Awaria::ZipUszkodzony:
            return zip->substr(0, zip->size() / 2);
        case Awaria::ZipKropki:
        case Awaria::ZipAbsolutna:
        case Awaria::ZipDowiazanie:
            wpisy.insert(wpisy.begin(), WpisAwarii(a));
            return ZbudujZip(wpisy, dzien);
        default:
            return zip;
    }
}

}  // namespace

// Ends each field with ';' and the row with LF then CR, e.g. {"a","b"} -> "a;b;\n\r".
std::string Wiersz(const std::vector<std::string>& pola) {
    std::string w;
    for (const auto& p : pola) {
        w += p;
        w += ';';
    }
    w += "\n\r";
    return w;
}

// Frames a body as its MD5 text, "\n\r", the body itself and a closing "<END>".
std::string Koperta(std::string_view tresc) {
    std::string k = MD5Tekstu(tresc);
    k += "\n\r";
    k += tresc;
    k += "<END>";
    return k;
}

// Formats a value x 10000 with miejsca decimals and a comma, rounding half away from zero. 123456
// with 2 gives dzielnik 100 and a = 1235, so "12,35". -5000 gives "-0,50". -40 gives a = 0, so
// "0,00" without a minus.
std::string TekstWartosci(std::int64_t v, int miejsca) {
    std::int64_t dzielnik = 1;
    for (int i = miejsca; i < 4; ++i) dzielnik *= 10;
    const bool ujemna = v < 0;
    std::int64_t a = std::llabs(v);
    a = (a + dzielnik / 2) / dzielnik;
    std::int64_t skala = 1;
    for (int i = 0; i < miejsca; ++i) skala *= 10;
    std::string ulamek = std::to_string(a % skala);
    ulamek.insert(0, static_cast<std::size_t>(miejsca) - ulamek.size(), '0');
    std::string wynik = (ujemna && a != 0 ? "-" : "") + std::to_string(a / skala);
    if (miejsca > 0) wynik += "," + ulamek;
    return wynik;
}

// Binary search over ascending days. Returns null when dzis lies before the first quote.
const Notowanie* OstatnieDo(const Instrument& i, int dzis) {
    const auto it = std::upper_bound(i.notowania.begin(), i.notowania.end(), dzis,
                                     [](int d, const Notowanie& n) { return d < n.dzien; });
    return it == i.notowania.begin() ? nullptr : &*(it - 1);
}

// Keeps quoted instruments with a quote by today, plus children whose parent is such an
// instrument. A child of a child is left out by the rodzic check.
std::vector<const Instrument*> InstrumentyNaDzien(const Grupa& g, int dzis) {
    std::vector<const Instrument*> wynik;
    for (const auto& i : g.instrumenty) {
        const Instrument* zrodlo = Rodzic(g, i);
        if (zrodlo && zrodlo->rodzic == 0 && OstatnieDo(*zrodlo, dzis)) wynik.push_back(&i);
    }
    return wynik;
}

std::vector<const Instrument*> NotowaneNaDzien(const Grupa& g, int dzis) {
    auto wynik = InstrumentyNaDzien(g, dzis);
    std::erase_if(wynik, [](const Instrument* i) { return i->rodzic != 0; });
    return wynik;
}

// The daily window covers the last 30 days, but never starts before the data's first day.
int PierwszyDzienDzienny(const DanePrzykladowe& d, int dzis) { return std::max(d.od, dzis - 30); }

std::string TrescListyInwestycji(const DanePrzykladowe& d, int dzis, Awaria a) {
    std::string t = Wiersz({"NR", "NAZWA", "ZMIANA_DATA", "ZMIANA_CZAS", "ZIP_DATA", "ZIP_CZAS", "ILOSC", "G1", "G2",
                            "G3", "G4", "G5", "G6", "G7", "ANFUND"});
    // Under Msg the header row is kept and the message follows it. BezWierszy sends the header
    // alone.
    if (a == Awaria::Msg) return Utf8NaCp1250(t + std::string(kKomunikatMsg));
    if (a == Awaria::BezWierszy) return Utf8NaCp1250(t);
    std::vector<std::vector<std::string>> wiersze;
    for (const auto& g : d.grupy) {
        const int zmiana = OstatniaZmianaGrupy(g, dzis);
        const std::string dzien = zmiana ? TekstDnia(zmiana) : "";
        // ILOSC counts every instrument visible today, children included.
        wiersze.push_back({std::to_string(g.lp), g.nazwa, dzien, zmiana ? "18:00:00" : "", dzien,
                           zmiana ? "18:30:00" : "", std::to_string(InstrumentyNaDzien(g, dzis).size()), "1", g.typ,
                           g.etykieta, "", "", "", std::to_string(g.g7), g.anFund});
    }
    // DubelGrupy repeats the first group's row with different times.
    if (a == Awaria::DubelGrupy && !wiersze.empty()) {
        auto drugi = wiersze.front();
        drugi[3] = "19:45:00";  // ChngTI differs, so the client sees a change on the second row
        drugi[5] = "19:45:00";
        wiersze.push_back(std::move(drugi));
    }
    for (const auto& w : wiersze) t += Wiersz(w);
    return Utf8NaCp1250(t);
}

// An unknown group, or the BezWierszy mode, gives an empty body.
std::string TrescIndeksu(const DanePrzykladowe& d, std::string_view grupa, int dzis, Awaria a) {
    if (a == Awaria::Msg) return Utf8NaCp1250(kKomunikatMsg);
    const Grupa* g = ZnajdzGrupe(d, grupa);
    if (!g || a == Awaria::BezWierszy) return {};
    std::string t;
    std::size_t n = 0;
    for (const Instrument* i : InstrumentyNaDzien(*g, dzis)) {
        auto pola = WierszIndeksu(*g, *i, dzis);
        // KrotkieWiersze cuts rows 0, 3, 6 and so on to 25 fields.
        if (a == Awaria::KrotkieWiersze && n % 3 == 0) pola.resize(25);
        t += Wiersz(pola);
        ++n;
    }
    return Utf8NaCp1250(t);
}

std::string TrescListyPlikow(const DanePrzykladowe& d, Awaria a) {
    if (a == Awaria::Msg) return Utf8NaCp1250(kKomunikatMsg);
    if (a == Awaria::BezWierszy) return {};
    std::string t;
    for (const auto& p : d.plikiProgramu) t += Wiersz({p.nazwa, p.md, p.zip, p.wersja});
    return Utf8NaCp1250(t);
}

// Two lines give the daily window's first and last day, then one "Lp.txt;last;first;" line per
// quoted instrument. This body is returned without code-page conversion.
std::string TrescDat(const DanePrzykladowe& d, std::string_view grupa, int dzis, Awaria a) {
    if (a == Awaria::Msg) return Utf8NaCp1250(kKomunikatMsg);
    const Grupa* g = ZnajdzGrupe(d, grupa);
    if (!g) return {};
    std::string t = TekstDnia(PierwszyDzienDzienny(d, dzis));
    t += kCrLf;
    t += TekstDnia(dzis);
    t += kCrLf;
    if (a == Awaria::BezWierszy) return t;
    std::size_t n = 0;
    for (const Instrument* i : NotowaneNaDzien(*g, dzis)) {
        if (a == Awaria::LiniaNieczytelna && n++ == 1) {
            t += "???";
        } else {
            t += std::to_string(i->lp) + ".txt;" + TekstDnia(OstatnieDo(*i, dzis)->dzien) + ";" +
                 TekstDnia(i->notowania.front().dzien) + ";";
        }
        t += kCrLf;
    }
    return t;
}

// One line per quoted instrument in index order: the value and day when it was quoted exactly on
// dzien, otherwise "E". A day after dzis always gives "E".
std::string TrescPrf(const DanePrzykladowe& d, std::string_view grupa, int dzis, int dzien, Awaria a) {
    if (a == Awaria::Msg) return Utf8NaCp1250(kKomunikatMsg);
    const Grupa* g = ZnajdzGrupe(d, grupa);
    if (!g) return {};
    std::string t;
    for (const Instrument* i : NotowaneNaDzien(*g, dzis)) {
        const Notowanie* n = dzien <= dzis ? OstatnieDo(*i, dzien) : nullptr;
        if (n && n->dzien == dzien) {
            t += n->wartosc + ";" + OsiemCyfr(dzien) + ";";
        } else {
            t += "E";
        }
        t += kCrLf;
    }
    return t;
}

// "full" packs every quoted instrument under the group's folder name. Any other rodzaj is a ZIP
// name and packs the matching instruments with flat names; no match is an error. Each text is cut
// at today.
Wynik<std::string> ArchiwumNotowan(const DanePrzykladowe& d, std::string_view grupa, std::string_view rodzaj,
                                   int dzis, Awaria a) {
    const Grupa* g = ZnajdzGrupe(d, grupa);
    if (!g) return Blad{"nieznana grupa"};
    std::vector<WpisArchiwum> wpisy;
    if (rodzaj == "full") {
        for (const Instrument* i : NotowaneNaDzien(*g, dzis)) {
            wpisy.push_back({g->nazwa + "/" + std::to_string(i->lp) + ".txt", TekstDoDnia(*i, dzis), false});
        }
    } else {
        for (const Instrument* i : NotowaneNaDzien(*g, dzis)) {
            if (i->zip == rodzaj) wpisy.push_back({std::to_string(i->lp) + ".txt", TekstDoDnia(*i, dzis), false});
        }
        if (wpisy.empty()) return Blad{"nieznane archiwum"};
    }
    return ZastosujDoZip(ZbudujZip(wpisy, dzis), wpisy, dzis, a);
}

Wynik<std::string> ArchiwumProgramu(const DanePrzykladowe& d, std::string_view plik, Awaria a) {
    for (const auto& [nazwa, bajty] : d.archiwaProgramu) {
        // Matches on the name up to the first dot, e.g. "abc.zip" matches "abc". The first match
        // in map order wins.
        if (nazwa.substr(0, nazwa.find('.')) != plik) continue;
        // The path modes unpack the stored entries so the archive can be rebuilt with the bad
        // entry first, dated d.dzisiaj.
        if (a == Awaria::ZipKropki || a == Awaria::ZipAbsolutna || a == Awaria::ZipDowiazanie) {
            auto wpisy = CzytajZip(bajty);
            if (!wpisy) return Blad{wpisy.error()};
            return ZastosujDoZip(bajty, std::move(*wpisy), d.dzisiaj, a);
        }
        return ZastosujDoZip(bajty, {}, d.dzisiaj, a);
    }
    return Blad{"nieznane archiwum"};
}

}  // namespace tamrisk::dataserver
