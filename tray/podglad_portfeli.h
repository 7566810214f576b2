#pragma once

// The tray program's view of the portfolio side: the quote preview menu, the
// portfolio summary with its alert schedule, and the two lists the service
// sends for the desktop alerts (URL types 3 and 5).
//
// The tray program (tray/) owns the databases, the tray icon and the menu; the
// portfolio side (the summary and the menu contents in portfolio/, the alert
// windows in tray/alerts/) fills the menu and shows alerts. The tray program
// holds one PodgladPortfeli for its whole life and calls it only through this
// interface, so either side can change without the other.
//
// Threading: every call runs on the UI thread. None of them waits for the user
// or spins an event loop: alerts go into a queue and show after the call has
// returned, so no service line and no timer can re-enter a running summary.

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "common/result.h"
#include "store/database.h"

class QMenu;

namespace tamrisk::tray {

class PodgladPortfeli {
public:
    virtual ~PodgladPortfeli() = default;

    // Start-up and AfterUpdate: re-reads the instrument index, rebuilds the quote
    // preview menu into `menu` (cleared first; TworzPodgladNotowan) from
    // `ustawienia`, then runs the summary (Obliczportfele) on `portfele`: appends
    // the "Portfele" submenu last, queues the alerts that are due and writes R10
    // for each of them. Returns when every computation and write is done; the
    // caller then closes both connections. `ustawienia` is the tray program's
    // read-only settings.db connection, `portfele` its portfele.db connection.
    virtual void Odswiez(Baza& ustawienia, Baza& portfele, QMenu& menu) = 0;

    // URL type 3: the message list under `naglowek`, one entry "tag;text" per
    // line. `poZamknieciu` runs on the UI thread once the alert has closed, so the
    // service link can hold back its later lines until then without sleeping.
    virtual void PokazWiadomosc(const QString& naglowek, const QStringList& linie,
                                std::function<void()> poZamknieciu) = 0;

    // URL type 5: the summary list under `naglowek`, one entry "left;right" per
    // line. Does not wait.
    virtual void PokazZestawienie(const QString& naglowek, const QStringList& linie) = 0;
};

// What the portfolio side needs from the tray program, given once at creation.
struct OtoczeniePortfeli {
    std::filesystem::path katalogDanych;  // data root, ends with '/': Data/<group>/data.db below it
    bool logSzczegolowy = false;          // the tray program's "Debug" = "1"
    // The tray program's diagnostic log (LogAkt::ZapiszLogAkt with its category).
    std::function<void(std::string_view komunikat, int kategoria)> log;
    // Today as a day number (whole days since 1899-12-30); tests fix it.
    std::function<int()> dzisiaj;
    // The tray program's openers (with their pragmas and safety rules), for the
    // on-demand alert of a "Portfele" menu entry, which opens both databases for
    // its own task and closes them again.
    std::function<Wynik<Baza>()> otworzUstawienia;
    std::function<Wynik<Baza>()> otworzPortfele;
};

// Made by the portfolio side (tray/alerts/); the tray program calls nothing else.
std::unique_ptr<PodgladPortfeli> UtworzPodgladPortfeli(OtoczeniePortfeli otoczenie);

}  // namespace tamrisk::tray
