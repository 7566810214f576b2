// Tamrisk_Install: the setup program.
//
//   Tamrisk_Install                  the wizard ("/Repair": keeps the stored setup copy)
//   Tamrisk_Install UNINSTALL        removes the suite after a confirmation
//   Tamrisk_Install --unattended ... the simple mode on the terminal (--help for the options)

#include <QApplication>
#include <QCoreApplication>

#include <unistd.h>

#include <iostream>
#include <memory>

#include "common/folders.h"
#include "setup/opcje_instalatora.h"
#include "setup/otoczenie_instalatora.h"
#include "setup/tryb_bez_okna.h"
#include "setup/ui/dialogi.h"
#include "setup/ui/okno_kreatora.h"

namespace {

// The running program's file is read from the /proc/self/exe link; an empty path is returned when
// the link cannot be read.
std::filesystem::path WlasnyPlik() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : p;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is dropped, so only the real arguments are parsed.
    std::vector<std::string> argumenty(argv + 1, argv + argc);
    const auto wynik = tamrisk::CzytajOpcjeInstalatora(argumenty);
    if (!wynik.opcje) {
        std::cerr << "Tamrisk_Install: " << wynik.blad << "\n" << tamrisk::PomocInstalatora();
        // A parse error prints the reason and the help text on stderr and exits with status 2; the
        // help mode exits with 0.
        return 2;
    }
    const auto& opcje = *wynik.opcje;
    if (opcje.tryb == tamrisk::TrybInstalatora::Pomoc) {
        std::cout << tamrisk::PomocInstalatora();
        return 0;
    }

    // Both unattended modes need no windows, so they run under QCoreApplication instead of
    // QApplication.
    const bool bezOkna = opcje.tryb == tamrisk::TrybInstalatora::BezOkna ||
                         opcje.tryb == tamrisk::TrybInstalatora::DeinstalacjaBezOkna;
    if (bezOkna) {
        QCoreApplication app(argc, argv);
        // An effective user id of 0 marks a system installation run as root.
        tamrisk::OtoczenieInstalatora otoczenie(::geteuid() == 0, tamrisk::ZmiennaSrodowiska, WlasnyPlik());
        // A refused start prints the decision's message and exits with status 1; the window mode
        // also shows it in a message box.
        if (!otoczenie.Dozwolona()) {
            std::cerr << otoczenie.Decyzja().komunikat << std::endl;
            return 1;
        }
        if (opcje.tryb == tamrisk::TrybInstalatora::DeinstalacjaBezOkna)
            return tamrisk::DeinstalujBezOkna(otoczenie, std::cout);
        // The last argument tells whether stdout is a terminal.
        return tamrisk::InstalujBezOkna(opcje, otoczenie, std::cout, std::cerr, ::isatty(STDOUT_FILENO) != 0);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Instalator");
    tamrisk::Dialogi dialogi;
    tamrisk::OtoczenieInstalatora otoczenie(::geteuid() == 0, tamrisk::ZmiennaSrodowiska, WlasnyPlik());
    if (!otoczenie.Dozwolona()) {
        std::cerr << otoczenie.Decyzja().komunikat << std::endl;
        dialogi.Komunikat(nullptr, QString::fromStdString(otoczenie.Decyzja().komunikat), true);
        return 1;
    }
    if (opcje.tryb == tamrisk::TrybInstalatora::Deinstalacja) {
        // No start check and no wizard: the question, then the uninstall or nothing.
        if (dialogi.Potwierdz(nullptr, "Czy chcesz odinstalować program Tamrisk ?"))
            tamrisk::Deinstall(otoczenie.DlaDeinstalacji());
        return 0;
    }
    tamrisk::OknoKreatora okno(otoczenie, opcje, dialogi);
    // When the start check fails, the program ends with status 0 without showing the wizard.
    if (!okno.SprawdzStart()) return 0;
    // The queued connection makes quit run from the event loop after the signal's handlers have
    // returned.
    QObject::connect(&okno, &tamrisk::OknoKreatora::zamkniete, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    okno.show();
    return app.exec();
}
