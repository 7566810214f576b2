/*
 * Runs the real AktSRV binary as a child process for the service tests and talks to it over a
 * loopback socket. The ProcesUslugi constructor fixes the child's environment: data root, config
 * home, port 0 and no leak checks. Start launches the child and reads the port the service chose
 * from its listening line on stderr. Log and CzekajNaLog keep appending stderr to log_, so every
 * wait searches all output so far. KlientTestowy keeps unread socket bytes in bufor_, and
 * Odpowiedz, Do, Powitanie and Plot are built on Linia. A single QCoreApplication is made on first
 * use and destroyed by a registered gtest environment at the end of the run.
 */
#include "proces_uslugi.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QProcessEnvironment>

#include <csignal>
#include <memory>
#include <regex>

#include <signal.h>

namespace tamrisk::test {

namespace {

// The application object lives from the first test to the end of the run and is
// destroyed by gtest before exit, while Qt's own globals are still there.
class SrodowiskoQt : public ::testing::Environment {
public:
    void TearDown() override { Aplikacja().reset(); }
    // A function-local static, so the pointer exists no matter when the first test or the
    // registration below runs.
    static std::unique_ptr<QCoreApplication>& Aplikacja() {
        static std::unique_ptr<QCoreApplication> app;
        return app;
    }
};

// Registered during static initialisation; gtest takes ownership of the released object and runs
// its TearDown after all tests.
[[maybe_unused]] ::testing::Environment* const kSrodowiskoQt =
    ::testing::AddGlobalTestEnvironment(std::make_unique<SrodowiskoQt>().release());

}  // namespace

void ZapewnijAplikacje() {
    // Static, because QCoreApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char nazwa[] = "service_tests";
    static char* argv[] = {nazwa, nullptr};
    // Only creates one when no application exists, so each helper can call this freely.
    if (!QCoreApplication::instance()) SrodowiskoQt::Aplikacja() = std::make_unique<QCoreApplication>(argc, argv);
}

std::filesystem::path KatalogDanychPod(const std::filesystem::path& root) { return root / "var/lib/Tamrisk/"; }

RejestrSystemu RejestrPod(const std::filesystem::path& root) {
    // The machine file goes under etc/xdg and the user file under home/.config, the same place
    // XDG_CONFIG_HOME points to for the child.
    return RejestrSystemu(root / "etc/xdg/Harvenco/Tamrisk.conf", root / "home/.config/Harvenco/Tamrisk.conf");
}

ProcesUslugi::ProcesUslugi(std::filesystem::path root, std::map<std::string, std::string> srodowisko)
    : root_(std::move(root)) {
    ZapewnijAplikacje();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TAMRISK_ROOT", QString::fromStdString(root_.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "home/.config").string()));
    // Port 0 makes the service take a free port, which Start then reads from the log.
    env.insert("TAMRISK_SERVICE_PORT", "0");
    // A process ended on purpose must not fail on leaks of what it never freed.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    // Extra variables are inserted last, so a test can override any value set above.
    for (const auto& [k, v] : srodowisko) env.insert(QString::fromStdString(k), QString::fromStdString(v));
    proces_.setProcessEnvironment(env);
    // Separate channels keep stderr on its own, because the log is read only from stderr.
    proces_.setProcessChannelMode(QProcess::SeparateChannels);
}

ProcesUslugi::~ProcesUslugi() {
    // A child still running when the object goes away is killed, with a wait of up to 5 s, so it
    // does not outlive the test.
    if (proces_.state() != QProcess::NotRunning) {
        proces_.kill();
        proces_.waitForFinished(5000);
    }
}

bool ProcesUslugi::Start(std::string& blad) {
    proces_.start(QString(TAMRISK_AKTSRV_BINARY), {});
    if (!proces_.waitForStarted(10000)) {
        blad = "AktSRV did not start";
        return false;
    }
    // Waits up to 30 s for the listening line. On failure blad receives all stderr collected so
    // far.
    if (!CzekajNaLog("Nasluchuje na 127.0.0.1:", std::chrono::milliseconds(30000))) {
        blad = Log();
        return false;
    }
    std::smatch m;
    static const std::regex wzor("Nasluchuje na 127\\.0\\.0\\.1:([0-9]+)");
    // The text was already found in log_, so the port is taken from the first match there.
    if (!std::regex_search(log_, m, wzor)) return false;
    port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    return true;
}

// Drains whatever stderr is ready and appends it. log_ only grows, so positions returned earlier
// stay valid.
const std::string& ProcesUslugi::Log() {
    const QByteArray d = proces_.readAllStandardError();
    log_.append(d.constData(), static_cast<std::size_t>(d.size()));
    return log_;
}

std::optional<std::size_t> ProcesUslugi::CzekajNaLog(const std::string& tekst, std::chrono::milliseconds limit,
                                                      std::size_t odPozycji) {
    const QDeadlineTimer termin(limit);
    for (;;) {
        Log();
        // Returns the position just past the text. For example, a 24-byte text found at 10 gives
        // 34, which can be passed as odPozycji to wait for a later occurrence.
        if (const auto p = log_.find(tekst, odPozycji); p != std::string::npos) return p + tekst.size();
        // Output is read again before this check, so text written just before the process exited
        // is still found.
        if (termin.hasExpired() || proces_.state() == QProcess::NotRunning) return std::nullopt;
        // Waits at most 100 ms for more output, then searches again.
        proces_.waitForReadyRead(100);
    }
}

void ProcesUslugi::Sygnal(int sygnal) {
    // Only when a pid is known; a raw signal allows any signal number, not just terminate or kill.
    if (proces_.processId() > 0) ::kill(static_cast<pid_t>(proces_.processId()), sygnal);
}

bool ProcesUslugi::Czekaj(std::chrono::milliseconds limit) {
    const bool koniec = proces_.waitForFinished(static_cast<int>(limit.count()));
    Log();
    // Also true when the process had already ended before the wait, in which case waitForFinished
    // returns false.
    return koniec || proces_.state() == QProcess::NotRunning;
}

bool KlientTestowy::Polacz(std::uint16_t port) {
    ZapewnijAplikacje();
    wsk_->connectToHost(QHostAddress::LocalHost, port);
    return wsk_->waitForConnected(5000);
}

bool KlientTestowy::Wyslij(const std::string& bajty) {
    // The write must take every byte. The loop then flushes until nothing is pending, with up to 5
    // s per wait.
    if (wsk_->write(bajty.data(), static_cast<qint64>(bajty.size())) != static_cast<qint64>(bajty.size())) return false;
    while (wsk_->bytesToWrite() > 0) {
        if (!wsk_->waitForBytesWritten(5000)) return false;
    }
    return true;
}

std::optional<std::string> KlientTestowy::Linia(std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    for (;;) {
        // A line ends at LF and a CR just before it is dropped, so CRLF and bare LF are both
        // accepted.
        if (const auto lf = bufor_.find('\n'); lf != std::string::npos) {
            std::string l = bufor_.substr(0, lf);
            bufor_.erase(0, lf + 1);
            if (!l.empty() && l.back() == '\r') l.pop_back();
            return l;
        }
        if (termin.hasExpired()) return std::nullopt;
        // Waits only when nothing is already readable. After a failed wait it gives up unless
        // bytes arrived anyway.
        if (wsk_->bytesAvailable() == 0 &&
            !wsk_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, termin.remainingTime())))) {
            if (wsk_->bytesAvailable() == 0) return std::nullopt;
        }
        const QByteArray d = wsk_->readAll();
        bufor_.append(d.constData(), static_cast<std::size_t>(d.size()));
    }
}

std::optional<std::string> KlientTestowy::Odpowiedz(std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    for (;;) {
        // Broadcasts starting with "@SERVER:" are skipped. The remaining time is clamped to at
        // least 1 ms, so Linia never gets zero or a negative limit.
        auto l = Linia(std::chrono::milliseconds(std::max<qint64>(1, termin.remainingTime())));
        if (!l || l->rfind("@SERVER:", 0) != 0) return l;
    }
}

std::optional<std::vector<std::string>> KlientTestowy::Do(const std::string& koniec, std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    std::vector<std::string> w;
    while (!termin.hasExpired()) {
        auto l = Linia(std::chrono::milliseconds(std::max<qint64>(1, termin.remainingTime())));
        if (!l) return std::nullopt;
        w.push_back(*l);
        // The closing line is included in the result.
        if (*l == koniec) return w;
    }
    return std::nullopt;
}

std::vector<std::string> KlientTestowy::Powitanie() {
    std::vector<std::string> w;
    // Reads up to nine lines, the greeting plus eight SET lines, and stops early on a time-out.
    for (int i = 0; i < 9; ++i) {
        auto l = Linia();
        if (!l) break;
        w.push_back(*l);
    }
    return w;
}

bool KlientTestowy::Zamkniety(std::chrono::milliseconds limit) {
    const QDeadlineTimer termin(limit);
    while (!termin.hasExpired()) {
        if (wsk_->state() == QAbstractSocket::UnconnectedState) return true;
        if (!wsk_->waitForReadyRead(50)) {
            if (wsk_->state() == QAbstractSocket::UnconnectedState) return true;
            // A failed wait also counts as closed when the socket reports that the peer closed it.
            if (wsk_->error() == QAbstractSocket::RemoteHostClosedError) return true;
        }
        // Incoming data is thrown away so it does not keep the wait returning at once.
        wsk_->readAll();
    }
    return false;
}

bool KlientTestowy::Plot() {
    // The reply ends with "Koniec" and one more line, so both are read. The service answers in
    // order, so any earlier command has been handled by then.
    if (!Wyslij("Lookup plot\r\n")) return false;
    // "201 Data follows", "plot: ", "Koniec", the date and time.
    return Do("Koniec").has_value() && Linia().has_value();
}

}  // namespace tamrisk::test
