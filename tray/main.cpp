// Aktualizator: the tray program. Started at log-on with "SLEEP" (30 s delay) or
// after setup with "SLEEP_OFF" (1 s). One copy per user: a second start exits at
// once. Its pid file, <user folder>/Aktualizator.pid, lets the setup program close
// it. TAMRISK_ROOT moves the machine-wide folders, TAMRISK_SERVICE_PORT the
// service's port, as for the service.

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include "common/folders.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "tray/ui/aktualizator.h"
#include "tray/ui/rozmowy.h"

namespace {

int gniazdaSygnalu[2] = {-1, -1};

void NaSygnal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(gniazdaSygnalu[0], &c, 1);
}

std::uint16_t Port() {
    const auto z = tamrisk::ZmiennaSrodowiska("TAMRISK_SERVICE_PORT");
    if (!z) return 6414;
    bool ok = false;
    const uint p = QString::fromStdString(*z).toUInt(&ok);
    return ok && p > 0 && p <= 65535 ? static_cast<std::uint16_t>(p) : 6414;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The alert windows place themselves on the desktop, which Wayland does not allow
    // a client to do: X11 (XWayland there) unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamrisk"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamrisk"));
    QApplication::setApplicationVersion(QStringLiteral(TAMRISK_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    const std::filesystem::path katalogUzytkownika = tamrisk::KatalogUzytkownika();
    auto instancja = tamrisk::JednaInstancja::Zajmij(katalogUzytkownika, "Aktualizator");
    if (!instancja) {
        std::fprintf(stderr, "Aktualizator: program już działa dla tego użytkownika\n");
        return 0;
    }

    // SIGTERM (the setup program, the end of a session) and SIGINT end the event
    // loop, so everything closes as after "Zamknij".
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gniazdaSygnalu) == 0) {
        auto* powiadomienie = new QSocketNotifier(gniazdaSygnalu[1], QSocketNotifier::Read, &app);
        QObject::connect(powiadomienie, &QSocketNotifier::activated, &app, [] {
            char c;
            [[maybe_unused]] const auto n = ::read(gniazdaSygnalu[1], &c, 1);
            QCoreApplication::quit();
        });
        struct sigaction sa {};
        sa.sa_handler = NaSygnal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    tamrisk::RejestrSystemu rejestr;
    tamrisk::tray::RozmowyPulpitu rozmowy;
    tamrisk::tray::KonfiguracjaAktualizatora k;
    k.argumenty = QApplication::arguments().mid(1);
    k.port = Port();
    k.katalogDanych = tamrisk::KatalogDanych();
    k.katalogUzytkownika = katalogUzytkownika;
    k.katalogProgramuDomyslny = tamrisk::KatalogProgramuDomyslny();
    tamrisk::tray::Aktualizator aktualizator(std::move(k), rejestr, rozmowy);
    return QApplication::exec();
}
