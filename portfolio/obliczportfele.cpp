/*
 * Builds the tray's portfolio summary and the popup for a single portfolio from the settings and
 * portfolio databases. Each call loads the instrument index, opens a fresh quote cache over it and
 * values each portfolio through WycenPortfel. The alert rules then decide whether a popup is
 * queued: TerminAlertu for the calendar schedules, and ProgAlertu with ProgPrzekroczony for the
 * threshold schedule 4. Obliczportfele records the alert day in R10 once a popup layout exists,
 * and every portfolio that values without error also yields one summary line from NapisPortfela.
 * Failures are logged, not thrown, and an exception in one portfolio skips only that portfolio.
 */
#include "portfolio/obliczportfele.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>

#include "common/number_format.h"
#include "portfolio/indeks.h"
#include "portfolio/notowania.h"
#include "portfolio/wycena_portfela.h"
#include "portfolio/zrodlo_portfela.h"
#include "store/database.h"
#include "store/portfolio_db.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

Kwota Modul(Kwota k) { return k.surowa() < 0 ? -k : k; }

// Only the day and the log carry over from the summary context; every other valuation setting
// keeps KontekstWyceny's defaults.
KontekstWyceny Wyceny(const KontekstPodsumowania& k) {
    KontekstWyceny w;
    w.dzisiaj = k.dzisiaj;
    w.log = k.log;
    return w;
}

}  // namespace

// Schedule 0 is due on any data day after the last alert. Schedules 1, 2 and 3 are due once the
// data day is at least 7, 30 or 90 days past it, e.g. last alert 45000 under schedule 1 is due
// from data day 45007. Schedule 4 and unknown values are never due here.
bool TerminAlertu(std::int64_t harmonogram, std::int64_t ostatniAlert, int dzienDanych) {
    switch (harmonogram) {
        case 0: return ostatniAlert < dzienDanych;
        case 1: return ostatniAlert + 7 < dzienDanych + 1;
        case 2: return ostatniAlert + 30 < dzienDanych + 1;
        case 3: return ostatniAlert + 90 < dzienDanych + 1;
        default: return false;
    }
}

// An empty R6 gives 10; otherwise only the text before the first '.' or ',' is parsed, so "5,75"
// gives 5, and KwotaDoPrzecinka's amount is divided by kSkalaKwoty.
std::int64_t ProgAlertu(std::string_view r6) {
    if (r6.empty()) return 10;
    // R6 is stored with either separator; whatever follows it does not count.
    const auto koniec = r6.find_first_of(".,");
    return KwotaDoPrzecinka(r6.substr(0, koniec)) / kSkalaKwoty;
}

// The change is measured as an amount or, when wProcentach, as a percent of the last value. The
// bound is inclusive, so 100 -> 110 against a 10 percent threshold counts as crossed. There is no
// answer when the last value is zero or the measure is invalid, and Obliczportfele reads that as
// not crossed.
std::optional<bool> ProgPrzekroczony(Kwota biezaca, Kwota ostatnia, std::int64_t prog, bool wProcentach) {
    const Kwota roznica = biezaca - ostatnia;
    Kwota miara = roznica;
    if (wProcentach) {
        if (ostatnia == Kwota()) return std::nullopt;
        miara = MnozDziel(roznica, Kwota::zCalkowitej(100), ostatnia);
    }
    if (!miara.poprawna()) return std::nullopt;
    return Modul(miara) >= Kwota::zCalkowitej(prog);
}

// Gives "name - value PLN (change%) [date]", with a dash in place of the change when there is
// none.
std::string NapisPortfela(const std::string& nazwa, Kwota wartosc, const std::optional<Kwota>& zmiana, int dzienDanych,
                          const FormatyLokalne& formaty) {
    return nazwa + " - " + FormatF2(wartosc, formaty) + " PLN (" +
           (zmiana ? FormatF2(*zmiana, formaty) + "%" : std::string("—")) + ") [" + FormatYMD(dzienDanych) + "]";
}

PodsumowaniePortfeli Obliczportfele(Baza& ustawienia, Baza& portfele, const KontekstPodsumowania& kontekst) {
    const auto start = std::chrono::steady_clock::now();
    const LogWyceny& log = kontekst.log;
    log("<P>ObliczPortfele");
    PodsumowaniePortfeli wynik;
    // The outer catch covers the portfolio list: a failing list read throws and returns an empty
    // summary.
    try {
        IndeksInstrumentow indeks;
        indeks.Wczytaj(ustawienia, log);
        DostepNotowan notowania(kontekst.katalogDanych, indeks, log);
        ZrodloPortfelaBaza zrodlo(portfele);
        const KontekstWyceny wyceny = Wyceny(kontekst);

        auto lista = PortfeleWPodsumowaniu(portfele);
        if (!lista) throw std::runtime_error(lista.error());
        for (const typPortfelLst& p : *lista) {
            try {
                const std::int64_t harmonogram = p.Harmonogram();
                // A day number in R10 outside any calendar is kept where day arithmetic holds.
                const std::int64_t l = std::clamp<std::int64_t>(p.OstatniAlert(), 0, kOstatniDzienPamieci * 2);
                // Only schedule 4 passes the last alert day, so that the valuation can supply
                // w.ostatniAlert for the threshold comparison.
                std::optional<int> dzienL;
                if (harmonogram == 4) dzienL = static_cast<int>(l);
                const WycenaPortfela w = WycenPortfel(notowania, zrodlo, p.nrId, wyceny, dzienL);
                const int m = w.dzienDanych;
                log("Last popup: " + FormatYMD(static_cast<int>(l)));
                log("Last data: " + FormatYMD(m));

                // A previous value of 0 has no change: listed, never alerted.
                bool nalezny = false;
                // The popup's previous value is the previous valuation for calendar schedules and
                // the last alerted valuation for schedule 4.
                const typWynikPortfela* poprzedni = &w.poprzedni;
                if (w.zmiana) {
                    if (harmonogram == 4) {
                        poprzedni = &*w.ostatniAlert;
                        nalezny = ProgPrzekroczony(w.biezacy.wartosc, w.ostatniAlert->wartosc, ProgAlertu(p.r[6]),
                                                   p.JednostkaProgu() == "%")
                                      .value_or(false);
                    } else {
                        nalezny = TerminAlertu(harmonogram, l, m);
                    }
                }
                // A due alert for which UkladPopupu gives no layout is neither recorded in R10 nor
                // queued.
                if (nalezny) {
                    DanePopupu dane{*poprzedni, w.biezacy, p.PokazZmiane(), p.Sprzedane(), p.ListaWalorow(),
                                    p.Zwarty(),  p.Sekundy()};
                    if (auto uklad = UkladPopupu(dane, kontekst.formaty, log)) {
                        // Queued is shown: the day is recorded now. A failed write leaves
                        // the alert due again next time.
                        if (auto zapis = ZapiszOstatniAlert(portfele, p.nrId, m); !zapis) {
                            log("R10 " + std::to_string(p.nrId) + ": " + zapis.error());
                        }
                        wynik.alerty.push_back({p.nrId, m, std::move(*uklad)});
                    }
                }
                // Every portfolio that valued without an exception is listed, due or not; its
                // trend is BezZmian when it has no change.
                wynik.wpisy.push_back({p.nrId, NapisPortfela(w.biezacy.nazwa, w.biezacy.wartosc, w.zmiana, m,
                                                             kontekst.formaty),
                                       w.zmiana ? TrendZnaku(*w.zmiana) : Trend::BezZmian});
            } catch (const std::exception& e) {
                // One portfolio's failure is logged with its number, and the loop goes on to the
                // next.
                log("EXCEPT: " + std::to_string(p.nrId) + " " + e.what());
            }
        }
    } catch (const std::exception& e) {
        log(std::string("EXCEPT: ") + e.what());
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    log("</P>ObliczPortfele " + std::to_string(ms) + "ms");
    return wynik;
}

// Builds one portfolio's popup on demand, without the alert rules and without writing R10. The
// flags come straight from the row's columns and the seconds field is 0. Any error, an unknown
// portfolio number included, is logged and gives no popup.
std::optional<UkladAlertu> PokazPortfel(Baza& ustawienia, Baza& portfele, std::int64_t nrPortfela,
                                        const KontekstPodsumowania& kontekst) {
    const LogWyceny& log = kontekst.log;
    try {
        auto wiersz = CzytajPortfel(portfele, nrPortfela);
        if (!wiersz) throw std::runtime_error(wiersz.error());
        if (!*wiersz) throw std::runtime_error("brak portfela " + std::to_string(nrPortfela));
        const typPortfelLst& p = **wiersz;

        IndeksInstrumentow indeks;
        indeks.Wczytaj(ustawienia, log);
        DostepNotowan notowania(kontekst.katalogDanych, indeks, log);
        ZrodloPortfelaBaza zrodlo(portfele);
        const WycenaPortfela w = WycenPortfel(notowania, zrodlo, nrPortfela, Wyceny(kontekst));

        DanePopupu dane{w.poprzedni,        w.biezacy,          FlagaZTekstu(p.r[3]), FlagaZTekstu(p.r[11]),
                        FlagaZTekstu(p.r[4]), FlagaZTekstu(p.r[2]), 0};
        return UkladPopupu(dane, kontekst.formaty, log);
    } catch (const std::exception& e) {
        log(std::string("Portfele info - ") + e.what());
        return std::nullopt;
    }
}

}  // namespace tamrisk
