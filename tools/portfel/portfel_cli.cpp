/*
 * Implements the tamrisk-portfel command. CzytajOpcje turns the arguments into OpcjePortfela.
 * WycenPortfele opens the settings and portfolio databases, loads the instrument index and quote
 * access, values each requested portfolio with WycenPortfel and prints it as text or within one
 * JSON document. When no numbers are given, it values the portfolios PortfeleWPodsumowaniu lists.
 * The exit code separates a database that could not be opened (1) from valuations that reported
 * errors (3).
 */
#include "tools/portfel/portfel_cli.h"

#include <cstdio>
#include <ostream>

#include "common/day.h"
#include "common/locale_formats.h"
#include "common/number_format.h"
#include "portfolio/indeks.h"
#include "portfolio/wycena_portfela.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

std::optional<int> DzienZOpcji(const std::string& tekst) {
    int r = 0, m = 0, d = 0;
    char reszta = 0;
    // Exactly RRRR-MM-DD: the size check and the fixed '-' positions reject forms like 2024-1-5,
    // and PoprawnaData rejects impossible days.
    if (tekst.size() != 10 || std::sscanf(tekst.c_str(), "%4d-%2d-%2d%c", &r, &m, &d, &reszta) != 3 ||
        tekst[4] != '-' || tekst[7] != '-' || !PoprawnaData(r, m, d)) {
        return std::nullopt;
    }
    return DzienZDaty(r, m, d);
}

// Exact decimal with four places and '.', for JSON.
std::string Liczba4(Kwota k) {
    const std::int64_t s = k.surowa();
    // The raw value is the amount times 10000. The magnitude is taken in unsigned arithmetic so
    // that the int64 minimum does not overflow; -12345 prints as -1.2345 and 5 as 0.0005.
    const std::uint64_t modul = s < 0 ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s);
    char bufor[48];
    std::snprintf(bufor, sizeof bufor, "%s%llu.%04llu", s < 0 ? "-" : "", static_cast<unsigned long long>(modul / 10000),
                  static_cast<unsigned long long>(modul % 10000));
    return bufor;
}

std::string Json(std::string_view tekst) {
    std::string wynik = "\"";
    for (const char c : tekst) {
        switch (c) {
            case '"': wynik += "\\\""; break;
            case '\\': wynik += "\\\\"; break;
            case '\n': wynik += "\\n"; break;
            case '\r': wynik += "\\r"; break;
            case '\t': wynik += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char bufor[8];
                    std::snprintf(bufor, sizeof bufor, "\\u%04x", static_cast<unsigned>(c));
                    wynik += bufor;
                } else {
                    wynik += c;
                }
        }
    }
    return wynik + "\"";
}

void WypiszJson(std::ostream& o, std::int64_t nr, const WycenaPortfela& w) {
    const typWynikPortfela& c = w.biezacy;
    o << "{\"nrId\":" << nr << ",\"nazwa\":" << Json(c.nazwa) << ",\"dzienDanych\":" << Json(FormatYMD(w.dzienDanych))
      << ",\"dzienPoprzedni\":" << Json(FormatYMD(c.najwczesniejszyPoprzedniDzien))
      << ",\"wartosc\":" << Liczba4(c.wartosc) << ",\"gotowka\":" << Liczba4(c.gotowka)
      << ",\"zysk\":" << Liczba4(c.zysk) << ",\"zyskProcent\":" << Liczba4(c.zyskProcent)
      << ",\"wartoscPoprzednia\":" << Liczba4(w.poprzedni.wartosc)
      << ",\"zmianaProcent\":" << (w.zmiana ? Liczba4(*w.zmiana) : std::string("null"));
    if (!c.blad.empty()) o << ",\"blad\":" << Json(c.blad);
    o << ",\"walory\":[";
    for (std::size_t i = 0; i < c.statystyki.size(); ++i) {
        const typStatsPort& s = c.statystyki[i];
        o << (i ? "," : "") << "{\"numer\":" << s.numer << ",\"nazwa\":" << Json(s.nazwa)
          << ",\"ostatniaData\":" << Json(s.ostatniaData) << ",\"jednostki\":" << Liczba4(s.jednostki)
          << ",\"cena\":" << Liczba4(s.cena) << ",\"wartosc\":" << Liczba4(s.wartosc)
          << ",\"zysk\":" << Liczba4(s.zysk) << ",\"zyskProcent\":" << Liczba4(s.zyskProcent)
          << ",\"udzial\":" << Liczba4(s.udzial) << ",\"posiadany\":" << (s.posiadany ? "true" : "false") << "}";
    }
    o << "]}";
}

void WypiszTekst(std::ostream& o, std::int64_t nr, const WycenaPortfela& w) {
    // Amounts use the Polish locale formats through FormatF2, unlike the exact four-place JSON
    // numbers.
    const FormatyLokalne f = FormatyLokalne::polskie();
    const typWynikPortfela& c = w.biezacy;
    o << "Portfel " << nr << ": " << c.nazwa << "\n";
    o << "  Dzień danych: " << FormatYMD(w.dzienDanych) << " (poprzedni: " << FormatYMD(c.najwczesniejszyPoprzedniDzien)
      << ")\n";
    o << "  Wartość: " << FormatF2(c.wartosc, f) << " PLN   Gotówka: " << FormatF2(c.gotowka, f) << " PLN\n";
    o << "  Zysk: " << FormatF2(c.zysk, f) << " PLN (" << FormatF2(c.zyskProcent, f) << "%)   Zmiana: "
      << (w.zmiana ? FormatF2(*w.zmiana, f) + "%" : std::string("brak")) << " (poprzednio "
      << FormatF2(w.poprzedni.wartosc, f) << " PLN)\n";
    if (!c.blad.empty()) o << "  Błąd obliczeń: " << c.blad << "\n";
    for (const typStatsPort& s : c.statystyki) {
        o << "  - " << s.nazwa << " [" << s.numer << "] " << (s.ostatniaData.empty() ? "-" : s.ostatniaData)
          << "  jedn. " << FormatF2(s.jednostki, f) << "  cena " << FormatF2(s.cena, f) << "  wartość "
          << FormatF2(s.wartosc, f) << "  zysk " << FormatF2(s.zysk, f) << " (" << FormatF2(s.zyskProcent, f)
          << "%)  udział " << FormatF2(s.udzial, f) << "%  " << (s.posiadany ? "posiadany" : "sprzedany") << "\n";
    }
}

}  // namespace

std::optional<OpcjePortfela> CzytajOpcje(const std::vector<std::string>& argumenty, std::string& blad) {
    OpcjePortfela o;
    // Parsing stops at the first bad argument, whose message goes to blad. A repeated option
    // overwrites the earlier value. Numbers are appended in order, duplicates included.
    for (std::size_t i = 0; i < argumenty.size(); ++i) {
        const std::string& a = argumenty[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--day" || a == "--portfele") {
            if (i + 1 >= argumenty.size()) {
                blad = a + " wymaga wartości";
                return std::nullopt;
            }
            // Takes the next argument as the value even if it starts with "--".
            const std::string& w = argumenty[++i];
            if (a == "--portfele") {
                o.plikPortfeli = w;
            } else if (!(o.dzien = DzienZOpcji(w))) {
                blad = "niepoprawna data: " + w + " (oczekiwano RRRR-MM-DD)";
                return std::nullopt;
            }
        } else if (const auto nr = LiczbaZTekstu(a)) {
            o.portfele.push_back(*nr);
        } else {
            blad = "nieznany argument: " + a;
            return std::nullopt;
        }
    }
    return o;
}

int WycenPortfele(const OpcjePortfela& opcje, const SrodowiskoPortfela& srodowisko, std::ostream& wyjscie,
                  std::ostream& bledy) {
    // The tray program's opener creates a missing settings file; a valuation must not.
    const auto plikUstawien = SciezkaBazyUstawien(srodowisko.katalogDanych);
    if (!std::filesystem::is_regular_file(plikUstawien)) {
        bledy << "Brak bazy ustawień: " << plikUstawien.string() << "\n";
        return 1;
    }
    auto ustawienia = OtworzUstawieniaZasobnika(plikUstawien, srodowisko.hasloBazy);
    if (!ustawienia) {
        bledy << "Nie można otworzyć bazy ustawień: " << ustawienia.error() << "\n";
        return 1;
    }
    const std::filesystem::path plikPortfeli = opcje.plikPortfeli.value_or(srodowisko.plikPortfeli);
    // Opened with a key derived from the same password as the settings database.
    auto portfele = OtworzPlikPortfeli(plikPortfeli, KluczBazy(srodowisko.hasloBazy));
    if (!portfele) {
        bledy << "Nie można otworzyć bazy portfeli " << plikPortfeli.string() << ": " << portfele.error() << "\n";
        return 1;
    }

    KontekstWyceny kontekst;
    // --day replaces the environment's today for every valuation.
    kontekst.dzisiaj = opcje.dzien.value_or(srodowisko.dzisiaj);
    if (opcje.debug) {
        kontekst.log.szczegolowy = true;
        // Debug log lines go to the error stream, so the JSON on the output stream stays intact.
        kontekst.log.zapisz = [&bledy](std::string_view linia, int) { bledy << linia << "\n"; };
    }

    IndeksInstrumentow indeks;
    indeks.Wczytaj(*ustawienia, kontekst.log);
    DostepNotowan notowania(srodowisko.katalogDanych, indeks, kontekst.log);
    ZrodloPortfelaBaza zrodlo(*portfele);

    std::vector<std::int64_t> numery = opcje.portfele;
    if (numery.empty()) {
        auto lista = PortfeleWPodsumowaniu(*portfele);
        if (!lista) {
            bledy << "Nie można odczytać listy portfeli: " << lista.error() << "\n";
            return 1;
        }
        // Without explicit numbers, portfolios are valued in the order of the summary list.
        for (const typPortfelLst& p : *lista) numery.push_back(p.nrId);
    }

    int kod = 0;
    // JSON output is a single object: today's date and an array with one comma-separated object
    // per portfolio.
    if (opcje.json) wyjscie << "{\"dzisiaj\":" << Json(FormatYMD(kontekst.dzisiaj)) << ",\"portfele\":[";
    for (std::size_t i = 0; i < numery.size(); ++i) {
        const WycenaPortfela w = WycenPortfel(notowania, zrodlo, numery[i], kontekst);
        // An error in one portfolio does not stop the rest; the exit code becomes 3 if any current
        // or previous valuation reported one.
        if (!w.biezacy.blad.empty() || !w.poprzedni.blad.empty()) kod = 3;
        if (opcje.json) {
            if (i) wyjscie << ",";
            WypiszJson(wyjscie, numery[i], w);
        } else {
            // In text output, portfolios are separated by a blank line.
            if (i) wyjscie << "\n";
            WypiszTekst(wyjscie, numery[i], w);
        }
    }
    if (opcje.json) wyjscie << "]}\n";
    return kod;
}

}  // namespace tamrisk
