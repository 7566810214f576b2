#include "tests/tray_alerts/aplikacja.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "tests/support/temp_dir.h"

namespace tamrisk::test {

namespace {

class SrodowiskoQt : public ::testing::Environment {
public:
    void TearDown() override {
        // Alerts closed by the last test are deleted later: let that happen, and free
        // any window a failed test left open, while the application still exists.
        if (Aplikacja()) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // An alert deletes its hint window: every pointer is checked before use.
            QList<QPointer<QWidget>> okna;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->parentWidget()) okna.append(w);
            }
            for (const QPointer<QWidget>& w : okna) delete w.data();
        }
        Aplikacja().reset();
        Katalog().reset();
    }
    static std::unique_ptr<QApplication>& Aplikacja() {
        static std::unique_ptr<QApplication> app;
        return app;
    }
    static std::unique_ptr<TempDir>& Katalog() {
        static std::unique_ptr<TempDir> katalog;
        return katalog;
    }
};

[[maybe_unused]] ::testing::Environment* const kSrodowiskoQt =
    ::testing::AddGlobalTestEnvironment(std::make_unique<SrodowiskoQt>().release());

}  // namespace

void ZapewnijAplikacje() {
    static int argc = 1;
    static char nazwa[] = "tray_alerts_tests";
    static char* argv[] = {nazwa, nullptr};
    if (QApplication::instance()) return;
    // The QT option of tamrisk_add_test does not reach discovered tests (the second and
    // later variables of its ENVIRONMENT list are lost), so the program sees to it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto& katalog = SrodowiskoQt::Katalog();
    katalog = std::make_unique<TempDir>();
    const auto ustaw = [&](const char* zmienna, const char* podkatalog) {
        const auto sciezka = katalog->path() / podkatalog;
        std::filesystem::create_directories(sciezka);
        qputenv(zmienna, QByteArray::fromStdString(sciezka.string()));
    };
    ustaw("HOME", "home");
    ustaw("XDG_CONFIG_HOME", "home/.config");
    ustaw("XDG_DATA_HOME", "home/.local/share");
    ustaw("XDG_CACHE_HOME", "home/.cache");
    ustaw("XDG_RUNTIME_DIR", "run");
    ustaw("TAMRISK_ROOT", "root");
    SrodowiskoQt::Aplikacja() = std::make_unique<QApplication>(argc, argv);
}

}  // namespace tamrisk::test
