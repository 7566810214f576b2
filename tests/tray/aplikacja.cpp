#include "aplikacja.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace tamrisk::test {
namespace {

class SrodowiskoWidzetow : public ::testing::Environment {
public:
    void TearDown() override { Aplikacja().reset(); }
    static std::unique_ptr<QApplication>& Aplikacja() {
        static std::unique_ptr<QApplication> app;
        return app;
    }
};

[[maybe_unused]] ::testing::Environment* const kSrodowisko =
    ::testing::AddGlobalTestEnvironment(std::make_unique<SrodowiskoWidzetow>().release());

}  // namespace

void ZapewnijAplikacjeWidzetow() {
    static int argc = 1;
    static char nazwa[] = "tray_tests";
    static char* argv[] = {nazwa, nullptr};
    if (!QCoreApplication::instance()) {
        SrodowiskoWidzetow::Aplikacja() = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
}

bool CzekajNa(const std::function<bool()>& warunek, std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    while (!warunek()) {
        if (termin.hasExpired()) return warunek();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace tamrisk::test

// Under LeakSanitizer: the font and desktop-bus libraries a QApplication loads keep
// caches for the process's life that they never free. Our own code is still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}
