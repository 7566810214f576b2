// tamrisk-alerty: draws what the tray program shows of a data root and a portfolio
// file, without a desktop: the quote preview menu (one picture per category and one
// with the "Portfele" entries) and each portfolio's alert, as PNG files.
//
//   tamrisk-alerty [--portfele PLIK] [--out KATALOG] [--day RRRR-MM-DD] [--przyklady]
//                  [--pokaz SEKUNDY]
//
// --pokaz also shows the alerts on the desktop (QT_QPA_PLATFORM set by the caller),
// queued in the alert stack as the tray program shows them, for that many seconds.
//
// The data root follows TAMRISK_ROOT like the other tools. The portfolio file is
// read from a temporary copy, so the summary's R10 writes never reach it.

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/day.h"
#include "common/folders.h"
#include "platform/build_settings.h"
#include "platform/registry.h"
#include "portfolio/obliczportfele.h"
#include "portfolio/podglad_notowan.h"
#include "portfolio/stan_portfela.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "tray/alerts/menu_podgladu.h"
#include "tray/alerts/okno_alertu.h"
#include "tray/alerts/stos_alertow.h"

namespace {

using namespace tamrisk;

// Command-line settings; portfele holds the default user path until --portfele replaces it.
struct Opcje {
    std::filesystem::path portfele;
    std::filesystem::path wyjscie = ".";
    std::optional<int> dzien;
    bool przyklady = false;
    int pokaz = 0;  // --pokaz: seconds the alerts stay on the desktop, through the stack
};

// Runs a nested event loop for ms milliseconds, so popups can appear and paint before they are
// grabbed.
void Czekaj(int ms) {
    QEventLoop petla;
    QTimer::singleShot(ms, &petla, &QEventLoop::quit);
    petla.exec();
}

// Writes a PNG and prints its path on success; on failure it reports to the error stream, and the
// caller folds the result into the exit code.
bool Zapisz(const QPixmap& obraz, const std::filesystem::path& plik) {
    if (!obraz.save(QString::fromStdString(plik.string()), "PNG")) {
        std::cerr << "tamrisk-alerty: nie można zapisać " << plik << "\n";
        return false;
    }
    std::cout << plik.string() << "\n";
    return true;
}

// The menu open with one of its submenus, as the user sees it after pointing at it.
QPixmap MenuZPodmenu(QMenu& menu, QAction* akcja) {
    // The waits give the platform time to map and paint each popup; the submenu is placed at the
    // top-right corner of its action, where a pointer would open it.
    menu.popup(QPoint(0, 0));
    Czekaj(50);
    menu.setActiveAction(akcja);
    QMenu* podmenu = akcja->menu();
    podmenu->popup(menu.mapToGlobal(menu.actionGeometry(akcja).topRight()));
    Czekaj(100);
    const QPixmap gora = menu.grab();
    const QPixmap pod = podmenu->grab();
    // The two grabs are joined at the submenu's offset from the menu. For example, a 200x300 menu
    // and a 150x100 submenu at (200, 40) give a 350x300 picture with transparent space below the
    // submenu.
    const QPoint przesuniecie = podmenu->pos() - menu.pos();
    QPixmap obraz(std::max(gora.width(), przesuniecie.x() + pod.width()),
                  std::max(gora.height(), przesuniecie.y() + pod.height()));
    obraz.fill(Qt::transparent);
    QPainter p(&obraz);
    p.drawPixmap(0, 0, gora);
    p.drawPixmap(przesuniecie, pod);
    p.end();
    podmenu->hide();
    menu.hide();
    Czekaj(20);
    return obraz;
}

// A category as a plain file name: "Dłużne" -> "dluzne".
std::string NazwaPliku(const QString& tekst) {
    // After lowercasing and replacing that one letter, NFKD splits accented letters into a base
    // letter and a combining mark. The marks (0x80 and above) are then dropped, and other ASCII
    // characters become '_'. For example, "Akcje GPW" gives "akcje_gpw".
    QString t = tekst.toLower().replace(QChar(0x0142), QLatin1Char('l')).normalized(QString::NormalizationForm_KD);
    std::string wynik;
    for (const QChar c : t) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            wynik += static_cast<char>(c.unicode());
        } else if (c.unicode() < 0x80) {
            wynik += '_';
        }
    }
    return wynik;
}

// The offscreen platform says at every popup that it cannot raise or grab.
void Komunikaty(QtMsgType typ, const QMessageLogContext& kontekst, const QString& tekst) {
    // Only messages with this prefix are dropped; every other message is printed in Qt's log
    // format.
    if (tekst.startsWith(QLatin1String("This plugin does not support"))) return;
    std::cerr << qFormatLogMessage(typ, kontekst, tekst).toStdString() << "\n";
}

// Returns 1 when a database cannot be opened, a PNG cannot be saved or the portfolio list fails,
// and 0 otherwise. Refused alerts are reported but do not change the result.
int Uruchom(const Opcje& o) {
    const std::filesystem::path katalogDanych = KatalogDanych();
    const std::string haslo = HasloBazy(RejestrSystemu());
    const auto plikUstawien = SciezkaBazyUstawien(katalogDanych);
    if (!std::filesystem::is_regular_file(plikUstawien)) {
        std::cerr << "tamrisk-alerty: brak bazy ustawień " << plikUstawien << "\n";
        return 1;
    }
    auto ustawienia = OtworzUstawieniaZasobnika(plikUstawien, haslo);
    if (!ustawienia) {
        std::cerr << "tamrisk-alerty: " << ustawienia.error() << "\n";
        return 1;
    }
    // The copy lives in a temporary directory that QTemporaryDir removes when Uruchom returns, so
    // every use of the portfolio database stays inside this function.
    QTemporaryDir tymczasowy;
    const std::filesystem::path kopia = std::filesystem::path(tymczasowy.path().toStdString()) / "portfele.db";
    std::error_code blad;
    std::filesystem::copy_file(o.portfele, kopia, blad);
    if (blad) {
        std::cerr << "tamrisk-alerty: nie można odczytać " << o.portfele << ": " << blad.message() << "\n";
        return 1;
    }
    auto portfele = OtworzPlikPortfeli(kopia, KluczBazy(haslo));
    if (!portfele) {
        std::cerr << "tamrisk-alerty: " << portfele.error() << "\n";
        return 1;
    }

    KontekstPodsumowania k;
    k.katalogDanych = katalogDanych;
    // --day replaces today for the valuation; without it the local date is used.
    k.dzisiaj = o.dzien.value_or(DzisiajLokalnie());
    k.formaty = FormatyLokalne::polskie();

    // An error creating the output folder is not checked here; it shows up as failed saves.
    std::filesystem::create_directories(o.wyjscie, blad);
    bool dobrze = true;

    const PodgladNotowan podglad = TworzPodgladNotowan(*ustawienia, k.log);
    const PodsumowaniePortfeli podsumowanie = Obliczportfele(*ustawienia, *portfele, k);
    QMenu menu;
    // An empty callback: clicking a "Portfele" entry does nothing here.
    tray::WypelnijMenuPodgladu(menu, podglad, podsumowanie.wpisy, {});
    const QList<QAction*> akcje = menu.actions();
    for (int i = 0; i < akcje.size(); ++i) {
        // The "Portfele" submenu is the last action, because WypelnijMenuPodgladu adds it after
        // the categories. For example, categories Akcje and Fundusze give menu-1-akcje.png,
        // menu-2-fundusze.png and menu-portfele.png.
        const bool ostatnia = i + 1 == akcje.size();
        const std::string nazwa =
            ostatnia ? "menu-portfele.png"
                     : "menu-" + std::to_string(i + 1) + "-" + NazwaPliku(akcje[i]->text()) + ".png";
        // Zapisz is called before the && so every picture is saved even after an earlier failure.
        dobrze = Zapisz(MenuZPodmenu(menu, akcje[i]), o.wyjscie / nazwa) && dobrze;
    }

    auto lista = PortfeleWPodsumowaniu(*portfele);
    if (!lista) {
        std::cerr << "tamrisk-alerty: " << lista.error() << "\n";
        return 1;
    }
    for (const typPortfelLst& p : *lista) {
        // An empty result is the refused alert; it is reported and that portfolio gets no picture.
        const auto uklad = PokazPortfel(*ustawienia, *portfele, p.nrId, k);
        if (!uklad) {
            std::cerr << "tamrisk-alerty: portfel " << p.nrId << ": alert odmówiony (walor bez wyceny)\n";
            continue;
        }
        tray::OknoAlertu okno(*uklad);
        dobrze = Zapisz(okno.grab(), o.wyjscie / ("alert-" + std::to_string(p.nrId) + ".png")) && dobrze;
    }

    // The desktop queue holds the summary's alerts, plus the two examples when --przyklady is
    // given.
    std::vector<UkladAlertu> naPulpit;
    for (const AlertPortfela& a : podsumowanie.alerty) naPulpit.push_back(a.uklad);
    if (o.przyklady) {
        tray::OknoAlertu zestawienie(UkladZestawienia(
            "Program Tamrisk", {"Fundusze;2019-12-31", "Akcje;2019-12-31", "Indeksy;2019-12-30", "Waluty;2019-12-31",
                                "Nowe notowania;124"}));
        dobrze = Zapisz(zestawienie.grab(), o.wyjscie / "zestawienie.png") && dobrze;
        tray::OknoAlertu wiadomosc(UkladWiadomosci(
            "Program Tamrisk",
            {"1;Dostępna jest nowa wersja programu.", "2;Szczegóły na stronie:", "3;http://127.0.0.1/nowosci.html"},
            false));
        dobrze = Zapisz(wiadomosc.grab(), o.wyjscie / "wiadomosc.png") && dobrze;
        naPulpit.push_back(zestawienie.Uklad());
        naPulpit.push_back(wiadomosc.Uklad());
    }
    if (o.pokaz > 0) {
        tray::StosAlertow stos;
        for (UkladAlertu& u : naPulpit) {
            // With czasMs 0, OknoAlertu starts no close timer of its own (Wsun starts one only
            // above 0), so the alerts stay up for the whole --pokaz wait.
            u.czasMs = 0;
            stos.Dodaj(std::move(u));
        }
        Czekaj(o.pokaz * 1000);
    }
    return dobrze ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Without QT_QPA_PLATFORM (unset or empty) the pictures are drawn offscreen; a value set by
    // the caller, for --pokaz, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Opcje o;
    o.portfele = tamrisk::KatalogUzytkownika() / "Settings" / "portfele.db";
    std::vector<std::string> argumenty(argv + 1, argv + argc);
    for (std::size_t i = 0; i < argumenty.size(); ++i) {
        const std::string& a = argumenty[i];
        if (a == "--help" || a == "-h") {
            std::cout << "Użycie: tamrisk-alerty [--portfele PLIK] [--out KATALOG] [--day RRRR-MM-DD] [--przyklady]"
                         " [--pokaz SEKUNDY]\n"
                         "Rysuje menu podglądu notowań i alerty portfeli do plików PNG.\n";
            return 0;
        }
        if (a == "--przyklady") {
            o.przyklady = true;
            continue;
        }
        // A value option at the end, with nothing after it, falls through to the unknown-argument
        // error and exit code 2.
        if ((a == "--portfele" || a == "--out" || a == "--day" || a == "--pokaz") && i + 1 < argumenty.size()) {
            const std::string& w = argumenty[++i];
            if (a == "--pokaz") {
                // atoi turns a non-number into 0, which disables the desktop display.
                o.pokaz = std::atoi(w.c_str());
            } else if (a == "--portfele") {
                o.portfele = w;
            } else if (a == "--out") {
                o.wyjscie = w;
            } else {
                const int dzien = tamrisk::TekstNaDzien(w);
                // A date that does not parse to a day after 1910-01-01 stops the program with 2.
                if (dzien <= tamrisk::kDzien1910_01_01) {
                    std::cerr << "tamrisk-alerty: niepoprawna data: " << w << "\n";
                    return 2;
                }
                o.dzien = dzien;
            }
            continue;
        }
        std::cerr << "tamrisk-alerty: nieznany argument: " << a << "\n";
        return 2;
    }
    // Installed before QApplication so the platform plugin's messages during start-up are filtered
    // too.
    qInstallMessageHandler(Komunikaty);
    QApplication app(argc, argv);
    return Uruchom(o);
}
