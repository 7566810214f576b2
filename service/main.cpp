// AktSRV: the background update service.
//
//   AktSRV                    runs the service in the foreground (systemd or the
//                             pid-file manager start it this way)
//   AktSRV /install [/silent] registers the service and starts it
//   AktSRV /uninstall         stops it and removes the registration
//
// TAMRISK_ROOT moves the data root, TAMRISK_SERVICE_PORT the command port
// (0 = any free port; the port is announced on stderr either way).

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/folders.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "service/usluga.h"

namespace {

int gPotokSygnalow[2] = {-1, -1};

// Only writes one byte: the main thread does the rest in its event loop.
extern "C" void NaSygnal(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(gPotokSygnalow[1], &b, 1);
}

bool Flaga(const QStringList& args, const char* nazwa) {
    for (const auto& a : args) {
        if (a.compare(nazwa, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void Wypisz(std::string_view linia) {
    std::cerr << "AktSRV: " << linia << std::endl;
}

int Instaluj(bool cicho) {
    auto menedzer = tamrisk::UtworzMenedzerUslug();
    tamrisk::OpisUslugi opis;
    opis.program = QCoreApplication::applicationFilePath().toStdString();
    if (auto w = menedzer->Zainstaluj(opis); !w) {
        Wypisz(w.error());
        return 1;
    }
    if (auto w = menedzer->Uruchom(); !w) {
        Wypisz(w.error());
        return 1;
    }
    if (!cicho) Wypisz(std::string("zainstalowano i uruchomiono usługę ") + tamrisk::kNazwaUslugi);
    return 0;
}

int Odinstaluj() {
    auto menedzer = tamrisk::UtworzMenedzerUslug();
    if (auto w = menedzer->Usun(); !w) {
        Wypisz(w.error());
        return 1;
    }
    Wypisz(std::string("usunięto usługę ") + tamrisk::kNazwaUslugi);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (Flaga(args, "/install")) return Instaluj(Flaga(args, "/silent"));
    if (Flaga(args, "/uninstall")) return Odinstaluj();
    if (!args.isEmpty()) {
        Wypisz("nieznane argumenty; użycie: AktSRV [/install [/silent] | /uninstall]");
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPotokSygnalow) != 0) return 1;
    struct sigaction sa {};
    sa.sa_handler = NaSygnal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    tamrisk::RejestrSystemu rejestr;
    tamrisk::KonfiguracjaUslugi k;
    k.katalogDanych = tamrisk::KatalogDanych();
    k.katalogProgramuDomyslny = tamrisk::KatalogProgramuDomyslny();
    k.port = tamrisk::PortUslugi(tamrisk::ZmiennaSrodowiska("TAMRISK_SERVICE_PORT"));
    k.log = Wypisz;
    tamrisk::TUsluga usluga(k, rejestr);

    // Stop: give a running pass up to 3 s, so the whole stop stays under 5 s. It runs
    // once: the stop serves events while it waits, and a second signal (or an error)
    // arriving then must not start it again.
    bool zatrzymywana = false;
    auto zakoncz = [&usluga, &zatrzymywana](int kod) {
        if (zatrzymywana) return;
        zatrzymywana = true;
        if (!usluga.Zakoncz(std::chrono::milliseconds(3000))) {
            Wypisz("przebieg przerwany");
            std::fflush(nullptr);
            std::_Exit(kod);
        }
        QCoreApplication::exit(kod);
    };
    QSocketNotifier sygnaly(gPotokSygnalow[0], QSocketNotifier::Read);
    QObject::connect(&sygnaly, &QSocketNotifier::activated, &app, [&] {
        char b;
        [[maybe_unused]] auto n = ::read(gPotokSygnalow[0], &b, 1);
        if (!zatrzymywana) Wypisz("zatrzymuję usługę");
        zakoncz(0);
    });
    QObject::connect(&usluga, &tamrisk::TUsluga::blad, &app, [&](const QString& komunikat) {
        Wypisz(komunikat.toStdString());
        zakoncz(1);
    });
    usluga.Uruchom();
    return app.exec();
}
