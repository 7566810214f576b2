#pragma once

// Obliczportfele: the portfolio summary after start-up and after every download.
// Every portfolio with R1 = 1 is valued on its data day m (the earliest last
// quotation day of its held instruments) and compared with the quotation day before;
// it is listed in the "Portfele" submenu, and its alert is due by its schedule R5.
// PokazPortfel: one portfolio's alert on demand.
//
// The results are data: the entries to list and the alerts to show. An alert that is
// handed back counts as shown: the tray queues every one of them, so R10 is written
// (one bound statement) for each before this returns, and the caller may close both
// databases before the first alert is on screen.
//
// Runs on the caller's thread with the connections it is given.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale_formats.h"
#include "portfolio/log_wyceny.h"
#include "portfolio/trend.h"
#include "portfolio/uklad_alertu.h"

namespace tamrisk {

class Baza;

struct KontekstPodsumowania {
    std::filesystem::path katalogDanych;  // data root, ends with '/'
    int dzisiaj = 0;                      // today's day number
    LogWyceny log;
    FormatyLokalne formaty;
};

// One entry of the "Portfele" submenu.
struct WpisPortfela {
    std::int64_t nrId = 0;  // the menu item's tag
    std::string napis;      // name - value PLN (change%) [m]
    Trend trend = Trend::BezZmian;
};

struct AlertPortfela {
    std::int64_t nrId = 0;
    int dzienDanych = 0;  // m, written to R10
    UkladAlertu uklad;
};

struct PodsumowaniePortfeli {
    std::vector<WpisPortfela> wpisy;
    std::vector<AlertPortfela> alerty;
};

// Schedules 0 to 3: due when the data day m is later than the last alert's day l by
// at least 0 (exclusive), 7, 30 or 90 days. Any other schedule: never by this rule.
bool TerminAlertu(std::int64_t harmonogram, std::int64_t ostatniAlert, int dzienDanych);

// Threshold of schedule 4 from R6: '.' and ',' both end the number, so only its whole
// part counts ("2.5" is 2); empty is 10; a text that does not start with a number is 0.
std::int64_t ProgAlertu(std::string_view r6);

// Schedule 4: |current - last| against the threshold, in percent of the last value
// (unit "%") or in PLN. No value when a percentage would divide by a last value of 0.
std::optional<bool> ProgPrzekroczony(Kwota biezaca, Kwota ostatnia, std::int64_t prog, bool wProcentach);

// The menu entry's caption. No change (a previous value of 0) shows "—".
std::string NapisPortfela(const std::string& nazwa, Kwota wartosc, const std::optional<Kwota>& zmiana, int dzienDanych,
                          const FormatyLokalne& formaty);

PodsumowaniePortfeli Obliczportfele(Baza& ustawienia, Baza& portfele, const KontekstPodsumowania& kontekst);

// The on-demand alert of a "Portfele" entry: valued as in the summary, shown until
// closed; R10 is not touched. No value when the portfolio cannot be computed or the
// alert is refused (an instrument held with value 0).
std::optional<UkladAlertu> PokazPortfel(Baza& ustawienia, Baza& portfele, std::int64_t nrPortfela,
                                        const KontekstPodsumowania& kontekst);

}  // namespace tamrisk
