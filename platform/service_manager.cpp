/*
 * Installs, starts, stops, removes and reports the background update service in one of two ways,
 * chosen by UtworzMenedzerUslug. MenedzerSystemd writes a unit file and drives everything else
 * through systemctl, so systemd itself keeps the process and its state. MenedzerPlikowPid keeps
 * the registration in an INI file and the running process's id in a pid file, both in its folder,
 * and starts the program detached itself. Every MenedzerPlikowPid operation first re-reads the
 * registration through Opis(), so Zainstaluj must have run before Uruchom can succeed.
 */
#include "platform/service_manager.h"

#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <chrono>
#include <optional>
#include <thread>

#include "common/folders.h"
#include "platform/process.h"

namespace tamrisk {

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Time a stopping service gets before it is killed (it promises to end within 5 s).
constexpr std::chrono::milliseconds kCzasZatrzymania{10000};

// QSaveFile writes to a temporary file and renames it over the target only at commit, so a failed
// write leaves the earlier file whole; a failed write call also makes commit fail. A folder that
// cannot be created shows up as a failed open.
WynikOperacji ZapiszAtomowo(const fs::path& plik, const std::string& tresc) {
    std::error_code ec;
    fs::create_directories(plik.parent_path(), ec);
    QSaveFile f(Q(plik));
    if (!f.open(QIODevice::WriteOnly)) return Blad{"nie mogę zapisać " + plik.string()};
    f.write(tresc.data(), static_cast<qint64>(tresc.size()));
    if (!f.commit()) return Blad{"nie mogę zapisać " + plik.string()};
    return Sukces();
}

// Returns -1 when systemctl cannot start, does not end within 30 s or crashes, so callers
// comparing with 0 count all of these as failures. The output is trimmed, so "active\n" compares
// equal to "active".
int Systemctl(const QStringList& args, QString* wyjscie = nullptr) {
    QProcess p;
    p.start("systemctl", args);
    if (!p.waitForFinished(30000)) return -1;
    if (wyjscie) *wyjscie = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A command-line word for a systemd ExecStart line.
std::string Cytuj(const std::string& s) {
    // Backslashes and quotes get a backslash and '%' is doubled, since systemd reads '%' as a
    // specifier: a"b%c becomes "a\"b%%c".
    std::string w = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') w += '\\';
        if (c == '%') w += '%';
        w += c;
    }
    return w + "\"";
}

}  // namespace

// --- pid files ----------------------------------------------------------------------

MenedzerPlikowPid::MenedzerPlikowPid(fs::path katalog) : katalog_(std::move(katalog)) {}

fs::path MenedzerPlikowPid::PlikPid() const { return katalog_ / (std::string(kNazwaUslugi) + ".pid"); }

// A missing file or an empty "Program" both mean not installed, which Stan, Uruchom and Zatrzymaj
// rely on.
std::optional<OpisUslugi> MenedzerPlikowPid::Opis() const {
    const fs::path plik = katalog_ / (std::string(kNazwaUslugi) + ".conf");
    std::error_code ec;
    if (!fs::exists(plik, ec)) return std::nullopt;
    QSettings s(Q(plik), QSettings::IniFormat);
    OpisUslugi o;
    o.program = s.value("Program").toString().toStdString();
    for (const auto& a : s.value("Argumenty").toStringList()) o.argumenty.push_back(a.toStdString());
    if (o.program.empty()) return std::nullopt;
    return o;
}

WynikOperacji MenedzerPlikowPid::Zainstaluj(const OpisUslugi& opis) {
    std::error_code ec;
    fs::create_directories(katalog_, ec);
    const fs::path plik = katalog_ / (std::string(kNazwaUslugi) + ".conf");
    {
        QSettings s(Q(plik), QSettings::IniFormat);
        // Drops keys of an earlier registration, so the file holds exactly the new description.
        s.clear();
        s.setValue("Nazwa", kNazwaWyswietlanaUslugi);
        // Stored absolute, so a relative program path is resolved against the installer's current
        // folder, not the one the service is later started from.
        s.setValue("Program", Q(fs::absolute(opis.program)));
        QStringList args;
        for (const auto& a : opis.argumenty) args << QString::fromStdString(a);
        s.setValue("Argumenty", args);
        s.sync();
        if (s.status() != QSettings::NoError) return Blad{"nie mogę zapisać " + plik.string()};
    }
    return Sukces();
}

WynikOperacji MenedzerPlikowPid::Uruchom() {
    const auto opis = Opis();
    if (!opis) return Blad{std::string("usługa ") + kNazwaUslugi + " nie jest zainstalowana"};
    // A live process under the recorded pid (checked with the registered program) counts as
    // already running, so a second call starts no second copy.
    if (const auto pid = CzytajPlikPid(PlikPid()); pid && ProcesDziala(*pid, opis->program)) return Sukces();
    // The program's output goes to Log/AktSRV.log under the same folder.
    const auto pid = UruchomOdlaczony(opis->program, opis->argumenty, katalog_ / "Log" / "AktSRV.log");
    if (!pid) return Blad{"nie mogę uruchomić " + opis->program.string()};
    if (!ZapiszPlikPid(PlikPid(), *pid)) return Blad{"nie mogę zapisać " + PlikPid().string()};
    return Sukces();
}

bool MenedzerPlikowPid::Zatrzymaj() {
    const auto opis = Opis();
    const auto pid = CzytajPlikPid(PlikPid());
    // No registration or no pid file counts as already stopped.
    if (!opis || !pid) return true;
    const bool zatrzymana = ZakonczProces(*pid, opis->program, kCzasZatrzymania);
    std::error_code ec;
    // The pid file is removed only after a confirmed stop, so a process that would not end can
    // still be found later.
    if (zatrzymana) fs::remove(PlikPid(), ec);
    return zatrzymana;
}

WynikOperacji MenedzerPlikowPid::Usun() {
    // The registration stays when the service will not stop.
    if (!Zatrzymaj()) return Blad{std::string("usługa ") + kNazwaUslugi + " nie chce się zatrzymać"};
    std::error_code ec;
    fs::remove(katalog_ / (std::string(kNazwaUslugi) + ".conf"), ec);
    fs::remove(PlikPid(), ec);
    return Sukces();
}

StanUslugi MenedzerPlikowPid::Stan() {
    const auto opis = Opis();
    if (!opis) return StanUslugi::NieZainstalowana;
    const auto pid = CzytajPlikPid(PlikPid());
    return pid && ProcesDziala(*pid, opis->program) ? StanUslugi::Dziala : StanUslugi::Zatrzymana;
}

// --- systemd ------------------------------------------------------------------------

MenedzerSystemd::MenedzerSystemd(fs::path katalogJednostek) : katalogJednostek_(std::move(katalogJednostek)) {}

// Each word is quoted separately, so paths and arguments with spaces stay whole; TimeoutStopSec=10
// matches the 10 s kCzasZatrzymania of the pid-file manager.
std::string MenedzerSystemd::TrescJednostki(const OpisUslugi& opis) {
    std::string exec = Cytuj(fs::absolute(opis.program).string());
    for (const auto& a : opis.argumenty) exec += " " + Cytuj(a);
    return std::string("[Unit]\nDescription=") + kNazwaWyswietlanaUslugi +
           "\nAfter=network-online.target\nWants=network-online.target\n\n"
           "[Service]\nType=simple\nExecStart=" +
           exec +
           "\nRestart=on-failure\nKillSignal=SIGTERM\nTimeoutStopSec=10\n\n"
           "[Install]\nWantedBy=multi-user.target\n";
}

WynikOperacji MenedzerSystemd::Zainstaluj(const OpisUslugi& opis) {
    // daemon-reload makes systemd read the new unit file; enable only hooks it to
    // multi-user.target, so nothing starts here.
    if (auto w = ZapiszAtomowo(katalogJednostek_ / kJednostkaSystemd, TrescJednostki(opis)); !w) return w;
    if (Systemctl({"daemon-reload"}) != 0) return Blad{"systemctl daemon-reload nie powiódł się"};
    if (Systemctl({"enable", kJednostkaSystemd}) != 0) return Blad{"systemctl enable nie powiódł się"};
    return Sukces();
}

WynikOperacji MenedzerSystemd::Uruchom() {
    if (Systemctl({"start", kJednostkaSystemd}) != 0) return Blad{"systemctl start nie powiódł się"};
    return Sukces();
}

bool MenedzerSystemd::Zatrzymaj() {
    // The exit code of stop is not used; the state read afterwards decides the result.
    Systemctl({"stop", kJednostkaSystemd});
    return Stan() != StanUslugi::Dziala;
}

WynikOperacji MenedzerSystemd::Usun() {
    if (!Zatrzymaj()) return Blad{"usługa nie chce się zatrzymać"};
    Systemctl({"disable", kJednostkaSystemd});
    std::error_code ec;
    fs::remove(katalogJednostek_ / kJednostkaSystemd, ec);
    // The results of disable and this reload are not checked; once the service is stopped, Usun
    // reports success.
    Systemctl({"daemon-reload"});
    return Sukces();
}

StanUslugi MenedzerSystemd::Stan() {
    std::error_code ec;
    if (!fs::exists(katalogJednostek_ / kJednostkaSystemd, ec)) return StanUslugi::NieZainstalowana;
    QString wynik;
    Systemctl({"is-active", kJednostkaSystemd}, &wynik);
    // Transitional states count as running; "inactive", "failed" or the empty output of a failed
    // call mean stopped.
    return wynik == "active" || wynik == "activating" || wynik == "deactivating" ? StanUslugi::Dziala
                                                                                  : StanUslugi::Zatrzymana;
}

std::unique_ptr<MenedzerUslug> UtworzMenedzerUslug() {
    std::error_code ec;
    const auto root = ZmiennaSrodowiska("TAMRISK_ROOT");
    // TAMRISK_ROOT set to anything but empty or "/" means a moved installation and always gets the
    // pid-file manager, even where systemd runs.
    const bool przeniesiona = root && !root->empty() && fs::path(*root) != "/";
    if (!przeniesiona && fs::is_directory("/run/systemd/system", ec)) return std::make_unique<MenedzerSystemd>();
    return std::make_unique<MenedzerPlikowPid>(KatalogDanych());
}

}  // namespace tamrisk
