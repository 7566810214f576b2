/*
 * Routes the tray's portfolio actions into the alert stack: a menu refresh, a portfolio click, a
 * message and a summary each build a UkladAlertu and hand it to stos_, which queues and shows it.
 * Odswiez fills the menu and queues the summary's alerts, and each menu entry calls back into
 * PortfelClick with its portfolio number. The constructor gives the stack its handler for clicked
 * addresses, and Kontekst gathers the data folder, day, log and local formats for each
 * computation.
 */
#include "tray/alerts/podglad_portfeli_qt.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "portfolio/obliczportfele.h"
#include "portfolio/podglad_notowan.h"
#include "tray/alerts/menu_podgladu.h"

namespace tamrisk::tray {

namespace {

// Converts each Qt line to std::string in the same order, for the layout builders that take plain
// strings.
std::vector<std::string> Linie(const QStringList& linie) {
    std::vector<std::string> wynik;
    wynik.reserve(static_cast<std::size_t>(linie.size()));
    for (const QString& l : linie) wynik.push_back(l.toStdString());
    return wynik;
}

}  // namespace

PodgladPortfeliQt::PodgladPortfeliQt(OtoczeniePortfeli otoczenie) : otoczenie_(std::move(otoczenie)) {
    stos_.UstawOtwieranie([](const QString& adres) {
        // Only a web address is opened, never a path or a program.
        const QUrl url(adres, QUrl::StrictMode);
        // StrictMode rejects loosely formed input, and only the exact scheme "http" passes; any
        // other address an alert emits is dropped without a message.
        if (url.isValid() && url.scheme() == QLatin1String("http")) QDesktopServices::openUrl(url);
    });
}

KontekstPodsumowania PodgladPortfeliQt::Kontekst() const {
    KontekstPodsumowania k;
    k.katalogDanych = otoczenie_.katalogDanych;
    // Without a day provider the day is 0.
    k.dzisiaj = otoczenie_.dzisiaj ? otoczenie_.dzisiaj() : 0;
    k.log.zapisz = otoczenie_.log;
    k.log.szczegolowy = otoczenie_.logSzczegolowy;
    k.formaty = FormatyLokalne::zProcesu();
    return k;
}

void PodgladPortfeliQt::Log(std::string_view komunikat) const {
    // Writes only in detailed logging mode and only when a log function is set, always at level 1.
    if (otoczenie_.logSzczegolowy && otoczenie_.log) otoczenie_.log(komunikat, 1);
}

void PodgladPortfeliQt::Odswiez(Baza& ustawienia, Baza& portfele, QMenu& menu) {
    const KontekstPodsumowania k = Kontekst();
    const PodgladNotowan podglad = TworzPodgladNotowan(ustawienia, k.log);
    PodsumowaniePortfeli podsumowanie = Obliczportfele(ustawienia, portfele, k);
    // Each entry reaches PortfelClick through a lambda holding this, with its own portfolio
    // number.
    WypelnijMenuPodgladu(menu, podglad, podsumowanie.wpisy, [this](std::int64_t nr) { PortfelClick(nr); });
    // The summary's alerts are moved into the stack in summary order, which is the order they are
    // shown.
    for (AlertPortfela& a : podsumowanie.alerty) stos_.Dodaj(std::move(a.uklad));
}

void PodgladPortfeliQt::PortfelClick(std::int64_t nrPortfela) {
    Log("Portfele Click Start");
    try {
        // A missing opener or a failed open throws, so the one catch below logs it and every later
        // step is skipped.
        if (!otoczenie_.otworzUstawienia || !otoczenie_.otworzPortfele) throw std::runtime_error("brak baz danych");
        auto ustawienia = otoczenie_.otworzUstawienia();
        if (!ustawienia) throw std::runtime_error(ustawienia.error());
        auto portfele = otoczenie_.otworzPortfele();
        if (!portfele) throw std::runtime_error(portfele.error());
        // PokazPortfel may give no layout; then nothing is queued, but both databases are still
        // closed.
        if (auto uklad = PokazPortfel(*ustawienia, *portfele, nrPortfela, Kontekst())) stos_.Dodaj(std::move(*uklad));
        Log("Pokazałem portfel");
        Log("Zamykam DBP");
        // Closed in the reverse order of opening: portfolios first, then settings.
        portfele->Zamknij();
        ustawienia->Zamknij();
        Log("Zwalniam DBP");
        Log("Zwolniłem DBP");
    } catch (const std::exception& e) {
        Log(std::string("Portfele Click Exception ") + e.what());
    }
    Log("Portfele Click End");
}

void PodgladPortfeliQt::PokazWiadomosc(const QString& naglowek, const QStringList& linie,
                                       std::function<void()> poZamknieciu) {
    // The detailed logging flag goes into the message layout, and poZamknieciu runs after the
    // alert's window has closed.
    stos_.Dodaj(UkladWiadomosci(naglowek.toStdString(), Linie(linie), otoczenie_.logSzczegolowy),
                std::move(poZamknieciu));
}

void PodgladPortfeliQt::PokazZestawienie(const QString& naglowek, const QStringList& linie) {
    stos_.Dodaj(UkladZestawienia(naglowek.toStdString(), Linie(linie)));
}

std::unique_ptr<PodgladPortfeli> UtworzPodgladPortfeli(OtoczeniePortfeli otoczenie) {
    return std::make_unique<PodgladPortfeliQt>(std::move(otoczenie));
}

}  // namespace tamrisk::tray
