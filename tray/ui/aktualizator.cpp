/*
 * Runs the tray program: the constructor builds the settings, the model, the icons, the menus and
 * the dialogs, then arms a one-shot timer whose timeout calls InitProcess. InitProcess prepares
 * folders and the log, checks settings.db, creates the portfolio view and runs its first refresh,
 * and only then starts the service link, whose lines all arrive in ObsluzLinie. ObsluzLinie moves
 * the model between link states, sends URL lines to ShowURL and a finished download to
 * AfterUpdate, which refreshes the portfolio view again. Every model change reaches Renderuj
 * through poZmianie, and balloons wait in dymekOczekujacy_ until the icon is visible. The konczy_
 * flag stops late work once shutdown has begun.
 */
#include "tray/ui/aktualizator.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

#include <fstream>

#include "common/day.h"
#include "platform/build_settings.h"
#include "platform/process.h"
#include "platform/service_manager.h"
#include "portfolio/swiezosc_notowan.h"
#include "store/opening.h"
#include "tray/model/kopie_baz.h"
#include "tray/model/linia_uslugi.h"
#include "tray/podglad_portfeli.h"
#include "tray/ui/dialog_listy.h"
#include "tray/ui/dialog_proxy.h"
#include "tray/ui/ikony.h"
#include "tray/ui/lacze_uslugi.h"
#include "tray/ui/menu_zasobnika.h"
#include "tray/ui/okno_komunikatu.h"
#include "tray/ui/okno_o_programie.h"
#include "tray/ui/rozmowy.h"

namespace tamrisk::tray {
namespace fs = std::filesystem;

namespace {

// Interval of the animation timer; each tick moves KrokAnimacji on by one frame.
constexpr int kKrokAnimacjiMs = 50;
// Retry interval of szukajZasobnika_ while no notification area exists, matching the "co 5 s" log
// text in PokazIkone.
constexpr int kPonowZasobnikMs = 5000;
constexpr int kCzasDymkaMs = 10000;
// Lifetime of a non-modal message window; after it QWidget::close runs and WA_DeleteOnClose frees
// the window.
constexpr int kCzasKomunikatuMs = 10000;
// Header passed with both lists the service sends (URL types 3 and 5).
const QString kNaglowekListy = QStringLiteral("Program Tamrisk");

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& t) { return QString::fromStdString(t); }

QStringList NaQ(const std::vector<std::string>& lista) {
    QStringList wynik;
    for (const auto& l : lista) wynik << Q(l);
    return wynik;
}

// Turns the calendar date of a local time into the text of its day number; InitProcess passes it
// to the settings.db check as the date of the start.
std::string DzienTekst(const CzasLokalny& c) {
    return DzienNaTekst(DzienZDaty(c.rok, c.miesiac, c.dzien));
}

// An empty database in memory: what the portfolio side gets when a file cannot be
// opened, so it reports its own errors instead of the tray program ending.
Baza PustaBaza() {
    // If even the in-memory database fails, this throws: inside InitProcess the catch around step
    // 11 logs it, and from AfterUpdate it reaches the catch in ObsluzLinie, which marks the link
    // as disconnected.
    auto b = Baza::Otworz(":memory:", TrybOtwarcia::OdczytZapis, true);
    if (!b) throw std::runtime_error("sqlite: " + b.error());
    return std::move(b).value();
}

// Maximised; the size is also set outright, for a desktop whose window manager is
// not running yet.
void Maksymalizuj(QWidget& okno) {
    // With no primary screen only the window state is set.
    if (const QScreen* ekran = QGuiApplication::primaryScreen()) okno.setGeometry(ekran->availableGeometry());
    okno.setWindowState(Qt::WindowMaximized);
}

}  // namespace

// The order of construction matters: ustawienia_ must exist before model_ takes it by reference,
// and ikony_ and model_ before menu_. The callbacks that send test lacze_ for null, because the
// link is only created at the end of InitProcess.
Aktualizator::Aktualizator(KonfiguracjaAktualizatora konfiguracja, InterfejsRejestru& rejestr, Rozmowy& rozmowy,
                           QObject* rodzic)
    : QObject(rodzic), k_(std::move(konfiguracja)), rejestr_(rejestr), rozmowy_(rozmowy) {
    // FormCreate: "Katalog" and "Profile" machine-wide, the balloon target, InitTimer.
    ustawienia_ = std::make_unique<UstawieniaAktualizatora>(
        rejestr_, k_.katalogProgramuDomyslny.string(), [this](std::string_view t, int kat) { Loguj(t, kat); });
    // The send callback reports failure until the link exists; the log callback writes to log_
    // whatever the Debug flag, unlike Loguj.
    model_ = std::make_unique<ModelZasobnika>(
        *ustawienia_, NazwaStrony(rejestr_),
        [this](std::string_view p) { return lacze_ && lacze_->Wyslij(p); },
        [this](std::string_view t, int kat) {
            if (log_) log_->ZapiszLogAkt(t, kat);
        },
        k_.formaty);
    // Clicking a balloon opens this target until a type 4 URL line replaces it.
    model_->UstawCelDymka(StronaWww(rejestr_));
    ikony_ = std::make_unique<Ikony>();
    menu_ = std::make_unique<MenuZasobnika>(*model_, *ikony_);
    menu_->poWyborze = [this](Pozycja p) { Wykonaj(p); };
    // Renderuj uses ikony_ and menu_, which are both created above this line, so a model change
    // from here on can be drawn.
    model_->poZmianie = [this] { Renderuj(); };

    lista_ = std::make_unique<DialogListy>(*ikony_, [this](std::string_view p) { return lacze_ && lacze_->Wyslij(p); });
    lista_->poPrzelaczeniuDebug = [this] {
        model_->WlaczDebug();
        rozmowy_.Informacja(lista_.get(), QStringLiteral("Tamrisk"), QStringLiteral("Włączono pełną analize błedów"));
    };
    // The help address loses its "mailto:" prefix so the dialog shows a plain address.
    oProgramie_ = std::make_unique<OknoOProgramie>(KontaktProducenta{
        Q(StronaWww(rejestr_)), Q(AdresPomocy(rejestr_)).remove(QStringLiteral("mailto:")),
        QCoreApplication::applicationVersion()});
    oProgramie_->poDwukliku = [this] {
        // The reset would empty Pobrane and FileVer, which belong to the service;
        // the tray program only reads settings.db, so it says so instead.
        rozmowy_.Informacja(oProgramie_.get(), QStringLiteral("Tamrisk"),
                            QStringLiteral("Listę pobranych plików zeruje usługa Tamrisk; program w zasobniku "
                                           "niczego w bazie ustawień nie zmienia."));
    };
    proxy_ = std::make_unique<DialogProxy>(*model_);

    // Right click shows the model's menu; a left click (Trigger) pops up the portfolio preview
    // menu at the cursor.
    ikona_.setContextMenu(&menu_->Menu());
    ikona_.setToolTip(Q(model_->Podpowiedz()));
    ikona_.setIcon(ikony_->Obraz(0));
    connect(&ikona_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) menuPodgladu_.popup(QCursor::pos());
    });
    connect(&ikona_, &QSystemTrayIcon::messageClicked, this, [this] {
        // With an empty target a balloon click does nothing.
        if (!model_->CelDymka().empty()) rozmowy_.Otworz(QUrl(Q(model_->CelDymka())));
    });

    animacja_.setInterval(kKrokAnimacjiMs);
    connect(&animacja_, &QTimer::timeout, this, &Aktualizator::KrokAnimacji);
    szukajZasobnika_.setInterval(kPonowZasobnikMs);
    connect(&szukajZasobnika_, &QTimer::timeout, this, &Aktualizator::PokazIkone);
    polaczenie_.setSingleShot(true);
    // The timeout only stops the timer again, so what counts is whether it is active: InitProcess
    // starts it for 10 s, PokazListe for 1 s, and the session's commitDataRequest and Zakoncz stop
    // it.
    connect(&polaczenie_, &QTimer::timeout, this, [this] { polaczenie_.stop(); });

    // The first argument, trimmed and compared case-insensitively, selects the delay; for example
    // the arguments {" sleep "} select opoznienieSleepMs (30000 ms by default), and an empty list
    // selects opoznienieMs.
    const bool sleep = !k_.argumenty.isEmpty() && k_.argumenty.front().trimmed().compare("SLEEP", Qt::CaseInsensitive) == 0;
    opoznienieStartu_ = sleep ? k_.opoznienieSleepMs : k_.opoznienieMs;
    initTimer_.setSingleShot(true);
    connect(&initTimer_, &QTimer::timeout, this, [this] {
        initTimer_.stop();
        // InitProcess returns at once after its first run, so when a test has already called it,
        // this later timeout does nothing.
        InitProcess();
    });
    initTimer_.start(opoznienieStartu_);

    // qobject_cast yields null under a plain QCoreApplication; then no session hook is connected.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { polaczenie_.stop(); });
    }
}

Aktualizator::~Aktualizator() {
    // Set first so that PokazIkone and Zakoncz do nothing while the members are being destroyed.
    konczy_ = true;
    // The link's handlers use the model: it goes first.
    lacze_.reset();
    ikona_.hide();
}

void Aktualizator::Loguj(std::string_view tekst, int kategoria) {
    // Writes only once log_ exists and the model's Debug flag is on, so anything logged before
    // step 2 of InitProcess, or with Debug off, is dropped.
    if (log_ && model_ && model_->Debug()) log_->ZapiszLogAkt(tekst, kategoria);
}

int Aktualizator::Dzisiaj() const {
    // Uses the configured clock, so a test that fixes the clock also fixes the day used by the
    // freshness check and by Set lines.
    const CzasLokalny c = k_.zegar();
    return DzienZDaty(c.rok, c.miesiac, c.dzien);
}

// The user's own portfele.db; the copy under the data root serves as the template passed to
// OtworzBazePortfeli.
fs::path Aktualizator::PlikPortfeli() const { return k_.katalogUzytkownika / "Settings" / "portfele.db"; }
fs::path Aktualizator::SzablonPortfeli() const { return k_.katalogDanych / "Settings" / "portfele.db"; }

// Runs at most once; the numbered steps below keep the order of the start-up.
void Aktualizator::InitProcess() {
    if (uruchomiony_) return;
    uruchomiony_ = true;
    std::error_code ec;
    const fs::path& u = k_.katalogUzytkownika;
    // 1. Folders.
    fs::create_directories(u / "Pobrane" / "Lista", ec);
    // 2. Log file name (its Log folder comes with step 5).
    const CzasLokalny start = k_.zegar();
    plikLogu_ = PlikLoguAkt(u, start, k_.formaty);
    log_ = std::make_unique<LogAkt>(plikLogu_, k_.formaty, k_.zegar);
    // 3. Debug flag.
    const bool debug = ustawienia_->Debug();
    // The Debug flag is read after log_ exists, so from here on Loguj can write when it is on.
    model_->UstawDebugPrzyStarcie(debug);
    // 4. Data folder.
    katalogDanychProgramu_ = ustawienia_->TrybUzytkownika() ? u : fs::path(ustawienia_->KatalogProgramu());
    // 5. Folders of settings, copies and logs.
    fs::create_directories(katalogDanychProgramu_ / "Settings", ec);
    // Errors land in ec and are not checked; a missing folder shows up only when a file in it is
    // opened.
    for (const char* f : {"Settings", "Backup", "Log", "Settings/Cache"}) fs::create_directories(u / f, ec);
    // 6. The user's own settings.db copy must stay writable for its owner.
    if (fs::exists(u / "Settings" / "settings.db", ec))
        fs::permissions(u / "Settings" / "settings.db", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::add, ec);
    // 7. Periodic portfolio copy.
    KopiaPortfeli(*ustawienia_, u, start, [this](std::string_view t, int kat) { Loguj(t, kat); });
    // 8. Version.
    Loguj("VER: " + (QCoreApplication::applicationVersion().isEmpty()
                         ? std::string("brak")
                         : QCoreApplication::applicationVersion().toStdString()),
          1);
    // 9. Idle priority.
    if (k_.priorytetJalowy && !UstawPriorytetJalowy()) Loguj("Nie obnizono priorytetu procesu", 1);
    // 10. settings.db: the check and the user's safety copy.
    {
        const std::string haslo = HasloBazy(rejestr_);
        auto baza = OtworzBazeUstawien(k_.katalogDanych, haslo);
        if (!baza) Loguj("Nie moge otworzyc bazy ustawien: " + baza.error(), 1);
        // A null pointer is passed when the open failed, so the check judges that case itself; its
        // description is logged in every case.
        const auto kontrola = KontrolaBazyUstawien(baza ? &*baza : nullptr, SciezkaBazyUstawien(k_.katalogDanych), u,
                                                   DzienTekst(start));
        Loguj(kontrola.opis, 1);
        // Only a damaged database queues a balloon; it waits in dymekOczekujacy_ because the icon
        // is shown only at step 16.
        if (kontrola.stan == StanBazyUstawien::Uszkodzona) {
            dymekOczekujacy_ = QStringLiteral("Baza ustawień programu Tamrisk jest uszkodzona.\n"
                                              "Usługa Tamrisk odtworzy ją przy najbliższym uruchomieniu.");
            if (!kontrola.kopia.empty()) dymekOczekujacy_ += "\nKopia: " + Q(kontrola.kopia.string());
        }
    }
    // 11. Index, quote preview menu and the first summary.
    OtoczeniePortfeli otoczenie;
    otoczenie.katalogDanych = k_.katalogDanych;
    // The Debug value at start-up is copied in; the log callback still goes through Loguj, which
    // reads the model's current flag.
    otoczenie.logSzczegolowy = debug;
    otoczenie.log = [this](std::string_view t, int kat) { Loguj(t, kat); };
    otoczenie.dzisiaj = [this] { return Dzisiaj(); };
    otoczenie.otworzUstawienia = [this] { return OtworzBazeUstawien(k_.katalogDanych, HasloBazy(rejestr_)); };
    otoczenie.otworzPortfele = [this] {
        return OtworzBazePortfeli(PlikPortfeli(), SzablonPortfeli(), HasloBazy(rejestr_));
    };
    // If creating the view throws, podglad_ stays null and URL types 3 and 5 are then skipped; if
    // only the first refresh throws, the view remains.
    try {
        podglad_ = UtworzPodgladPortfeli(std::move(otoczenie));
        OdswiezPortfele();
    } catch (const std::exception& e) {
        Loguj(std::string("EXCEPTION: ") + e.what(), 1);
    }
    // 12. Polaczenie.
    polaczenie_.start(10000);
    Loguj("Init - Timer ON : 10000", 2);
    // 13. Check marks from the settings.
    model_->WczytajUstawienia();
    // 14.
    Loguj("End Init Process", 1);
    // 15. The service link.
    lacze_ = std::make_unique<LaczeUslugi>(
        k_.port, [this](const std::string& l) { ObsluzLinie(l); }, [this] { model_->Wejdz(StanLacza::Rozlaczony); });
    lacze_->Start();
    // 16. The icon.
    PokazIkone();
}

// Both databases are opened anew on each refresh; a failed open is logged and replaced by an empty
// in-memory database, so the portfolio side still runs and reports on its own. The two Baza locals
// close at return.
void Aktualizator::OdswiezPortfele() {
    if (!podglad_) return;
    const std::string haslo = HasloBazy(rejestr_);
    auto ust = OtworzBazeUstawien(k_.katalogDanych, haslo);
    if (!ust) Loguj("Nie moge otworzyc bazy ustawien: " + ust.error(), 1);
    auto port = OtworzBazePortfeli(PlikPortfeli(), SzablonPortfeli(), haslo);
    if (!port) Loguj("Nie moge otworzyc bazy portfeli: " + port.error(), 1);
    Baza u = ust ? std::move(ust).value() : PustaBaza();
    Baza p = port ? std::move(port).value() : PustaBaza();
    podglad_->Odswiez(u, p, menuPodgladu_);
    // Runs after the menu rebuild because it edits the captions of the submenus just created, and
    // reuses the same settings connection.
    PokazSwiezosc(u);
    // Both connections close here, at the end of the task.
}

void Aktualizator::PokazSwiezosc(Baza& ustawienia) {
    const int dzisiaj = Dzisiaj();
    auto s = SwiezoscNotowan::Czytaj(ustawienia, dzisiaj);
    if (!s) {
        // On error the tooltip text and the menu captions stay as they were.
        Loguj("Swiezosc notowan: " + s.error(), 1);
        return;
    }
    model_->UstawNotowaniaZDnia(s->TekstPodpowiedzi());
    // The preview menu's category submenus carry their R4 value; those holding a
    // stale group's instruments say so in their caption.
    for (QAction* a : menuPodgladu_.actions()) {
        // Only submenu entries that carry data are checked; the data, taken as a string, is the
        // category key.
        if (!a->menu() || !a->data().isValid()) continue;
        if (s->KategoriaNieaktualna(a->data().toString().toStdString())) {
            // A stale category's caption "X" becomes "X (nieaktualne)".
            a->setText(a->text() + QStringLiteral(" (nieaktualne)"));
        }
    }
    const std::vector<std::string> linie = s->LinieDymka();
    // The && order means the daily gate is consulted only when there are lines to show.
    if (linie.empty() || !bramkaNieaktualnych_.Przepusc(dzisiaj)) return;
    QStringList tekst;
    for (const std::string& l : linie) tekst << Q(l);
    if (ikona_.isVisible()) {
        Dymek(tekst.join(QChar('\n')));
    } else {
        // With the icon hidden the lines join the queued text on a new line, and PokazIkone shows
        // them later in one balloon.
        if (!dymekOczekujacy_.isEmpty()) dymekOczekujacy_ += QChar('\n');
        dymekOczekujacy_ += tekst.join(QChar('\n'));
    }
}

void Aktualizator::PokazIkone() {
    // No icon is shown once shutdown has begun, even if the retry timer fires.
    if (konczy_) return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // A desktop still starting: try again until a notification area appears.
        if (!szukajZasobnika_.isActive()) {
            Loguj("Brak obszaru powiadomien; ponawiam co 5 s", 1);
            szukajZasobnika_.start();
        }
        return;
    }
    szukajZasobnika_.stop();
    ikona_.show();
    Renderuj();
    if (!dymekOczekujacy_.isEmpty()) {
        Dymek(dymekOczekujacy_);
        dymekOczekujacy_.clear();
    }
}

void Aktualizator::Renderuj() {
    if (model_->Animacja()) {
        // The animation restarts from frame 0 only when it was not already running, so repeated
        // renders do not reset it.
        if (!animacja_.isActive()) {
            klatka_ = 0;
            ikona_.setIcon(ikony_->Klatka(klatka_));
            animacja_.start();
        }
    } else {
        animacja_.stop();
        ikona_.setIcon(ikony_->Obraz(model_->Obraz()));
    }
    QString hint = Q(model_->Podpowiedz());
    // Tooltip lines separated by '\r' in the model become '\n'.
    hint.replace(QChar('\r'), QChar('\n'));
    ikona_.setToolTip(hint);
    menu_->Odswiez();
    emit zmienionoStan();
}

void Aktualizator::KrokAnimacji() {
    // Wraps to 0 past the last frame: with 8 frames, frame 7 is followed by 0. LiczbaKlatek must
    // not be zero.
    klatka_ = (klatka_ + 1) % ikony_->LiczbaKlatek();
    ikona_.setIcon(ikony_->Klatka(klatka_));
}

QString Aktualizator::ObrazIkony() const {
    return model_->Animacja() ? QStringLiteral("animacja") : QString::number(model_->Obraz());
}

void Aktualizator::Dymek(const QString& tekst) {
    // The text is recorded before the balloon shows, whatever the icon's visibility.
    ostatniDymek_ = tekst;
    ikona_.showMessage(QStringLiteral("Tamrisk"), tekst, QSystemTrayIcon::Information, kCzasDymkaMs);
}

void Aktualizator::ObsluzLinie(const std::string& linia) {
    // Every line is logged first; any exception from parsing or handling is logged and drops the
    // model to the disconnected state.
    Loguj(linia, 1);
    try {
        const LiniaUslugi l = RozbierzLinie(linia);
        switch (l.rodzaj) {
            case RodzajLinii::TylkoLog: break;
            case RodzajLinii::Started:
                lacze_->ResetujOdstep();
                model_->Wejdz(StanLacza::Polaczony);
                break;
            case RodzajLinii::Pobieram: model_->Wejdz(StanLacza::Pobieranie); break;
            case RodzajLinii::Pobralem:
                model_->Wejdz(StanLacza::Pobrano);
                // After entering Pobrano, AfterUpdate rebuilds the portfolio menu and summary.
                AfterUpdate();
                break;
            // Set lines are handled against today's day number.
            case RodzajLinii::Set: model_->OdbierzSet(l.typ, l.wartosc, Dzisiaj()); break;
            case RodzajLinii::Url: ShowURL(l.typ, l.wartosc); break;
        }
    } catch (const std::exception& e) {
        Loguj(std::string("EXCEPTION: ") + e.what(), 1);
        model_->Wejdz(StanLacza::Rozlaczony);
    }
}

void Aktualizator::ShowURL(int typ, const std::string& ladunek) {
    Loguj("ShowURL: " + std::to_string(typ) + " " + ladunek, 1);
    switch (typ) {
        case 0: {
            // Only what a user would open from a message: a web or mail address, or a
            // document that is not a program.
            const QUrl adres = QUrl::fromUserInput(Q(ladunek));
            const QString s = adres.scheme().toLower();
            bool wolno = s == "http" || s == "https" || s == "mailto";
            // For a local file the scheme check is replaced: it opens only a regular file with no
            // execute bit at all, so a 0644 file opens while a 0755 script, a folder or a missing
            // path is refused.
            if (adres.isLocalFile()) {
                const fs::path plik(adres.toLocalFile().toStdString());
                std::error_code ec;
                const auto prawa = fs::status(plik, ec).permissions();
                wolno = fs::is_regular_file(plik, ec) &&
                        (prawa & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) ==
                            fs::perms::none;
            }
            if (wolno) {
                rozmowy_.Otworz(adres);
            } else {
                Loguj("ShowURL: nie otwieram " + ladunek, 1);
            }
            break;
        }
        // Type 1 shows the window for 10 s; type 2 waits until it is closed.
        case 1: PokazKomunikat(Q(ladunek), false); break;
        case 2: PokazKomunikat(Q(ladunek), true); break;
        case 3:
            if (podglad_) {
                // The list returns at once and calls back when its alert has closed;
                // until then later lines wait in the link's queue.
                lacze_->Wstrzymaj();
                podglad_->PokazWiadomosc(kNaglowekListy, NaQ(ListaHash(ladunek)),
                                         [l = QPointer<LaczeUslugi>(lacze_.get())] {
                                             if (l) l->Wznow();
                                         });
            }
            break;
        case 4: {
            const auto d = RozbierzDymek(ladunek);
            Loguj(d.tekst, 1);
            // The line's address becomes the balloon target, replacing the previous one.
            model_->UstawCelDymka(d.adres);
            QString tekst = Q(d.tekst);
            tekst.replace(QChar('\r'), QChar('\n'));
            Dymek(tekst);
            break;
        }
        case 5:
            // Unlike type 3, this leaves the link running.
            if (podglad_) podglad_->PokazZestawienie(kNaglowekListy, NaQ(ListaHash(ladunek)));
            break;
        default: break;
    }
}

void Aktualizator::PokazKomunikat(const QString& adres, bool modalnie) {
    try {
        if (modalnie) {
            // Lives on the stack while exec runs its own event loop; the QPointer in ostatnieOkno_
            // clears itself when the window goes at scope exit.
            OknoKomunikatu okno(QUrl(adres), rozmowy_);
            ostatnieOkno_ = &okno;
            Maksymalizuj(okno);
            okno.exec();
            return;
        }
        // Shown for 10 s and then closed, without holding up the UI thread.
        auto* okno = new OknoKomunikatu(QUrl(adres), rozmowy_);
        okno->setAttribute(Qt::WA_DeleteOnClose);
        Maksymalizuj(*okno);
        okno->show();
        ostatnieOkno_ = okno;
        // The window is the timer's context, so if the user closes it first the pending close is
        // dropped with it.
        QTimer::singleShot(kCzasKomunikatuMs, okno, &QWidget::close);
    } catch (const std::exception& e) {
        Loguj(std::string("PokazKomunikat EXCEPTION: ") + e.what(), 1);
    }
}

void Aktualizator::AfterUpdate() {
    // Counted for tests; the registry value "Aktualizacja" is set to "0" and Pobierz is enabled
    // again before the refresh.
    ++liczbaAfterUpdate_;
    Loguj("<P>After Update", 1);
    ustawienia_->RejestrPisz("Aktualizacja", "0");
    model_->WlaczPobierz();
    OdswiezPortfele();
    Loguj("</P>After Update", 1);
}

void Aktualizator::PokazListe() {
    {
        auto baza = OtworzBazeUstawien(k_.katalogDanych, HasloBazy(rejestr_));
        // A failed open is turned into a failed query result, so one check covers both failures.
        Wynik<TabelaZapytania> wiersze = baza ? baza->Zapytanie("Select * From LstGrp order by G3")
                                              : Wynik<TabelaZapytania>(Blad{baza.error()});
        if (!wiersze) {
            Loguj("Nie mogłem połączyć się z bazą bo : " + wiersze.error(), 1);
            // Both the failure path and the normal path start polaczenie_ for 1 s.
            polaczenie_.start(1000);
            return;
        }
        lista_->Wypelnij(*wiersze);
        // The connection is released before the dialog waits for the user.
    }
    // The dialog waits for the user only after the block has closed the database.
    lista_->exec();
    polaczenie_.start(1000);
}

void Aktualizator::UsunProgram() {
    // The installer is looked for only under the data root's Backup folder.
    const fs::path program = k_.katalogDanych / "Backup" / "Tamrisk_Install";
    std::error_code ec;
    if (!fs::is_regular_file(program, ec)) {
        rozmowy_.Informacja(nullptr, QStringLiteral("Tamrisk"),
                            QStringLiteral("Nie znaleziono programu instalacyjnego:\n") + Q(program.string()));
        return;
    }
    // Directly, with its argument: no shell in between.
    if (!rozmowy_.Uruchom(Q(program.string()), {QStringLiteral("UNINSTALL")})) {
        Loguj("Nie uruchomiono " + program.string(), 1);
        return;
    }
    Zakoncz();
}

void Aktualizator::Przywroc() {
    // Tests inject their own service manager; otherwise the platform one is created on each call.
    auto uslugi = k_.menedzerUslug ? k_.menedzerUslug() : UtworzMenedzerUslug();
    MiejscaPrzywracania m;
    m.katalogUzytkownika = k_.katalogUzytkownika;
    m.katalogDanych = k_.katalogDanych;
    m.katalogProgramu = ustawienia_->KatalogProgramu();
    m.katalogWzorcow = KatalogWzorcow(rejestr_);
    // Each returned message is shown as its own dialog, in order.
    for (const std::string& k : PrzywrocOryginalneBazy(*uslugi, m))
        rozmowy_.Informacja(nullptr, QStringLiteral("Tamrisk"), Q(k));
}

void Aktualizator::Wykonaj(Pozycja p) {
    using P = Pozycja;
    switch (p) {
        case P::StronaWww: rozmowy_.Otworz(QUrl(Q(StronaWww(rejestr_)))); break;
        case P::Instrukcja:
        case P::Faq: {
            // Instrukcja and Faq share the local PDF when the data folder is known and the file
            // exists; otherwise both open the online manual.
            const fs::path pdf = katalogDanychProgramu_ / "Help" / "Podrecznik_Pro.pdf";
            std::error_code ec;
            if (!katalogDanychProgramu_.empty() && fs::exists(pdf, ec)) {
                rozmowy_.Otworz(QUrl::fromLocalFile(Q(pdf.string())));
            } else {
                rozmowy_.Otworz(QUrl(Q(StronaInstrukcji(rejestr_))));
            }
            break;
        }
        case P::Licencja:
            // The licence comes from the Katalog setting, not from the data folder.
            rozmowy_.Otworz(QUrl::fromLocalFile(Q((fs::path(ustawienia_->KatalogProgramu()) / "licencja.txt").string())));
            break;
        case P::OProgramie: oProgramie_->exec(); break;
        case P::AktualizacjaAutomatyczna: model_->KliknijAutomatyczna(); break;
        case P::UzywajProxy:
            // The proxy dialog is non-modal; raise brings an already open one to the front.
            proxy_->show();
            proxy_->raise();
            break;
        case P::SprawdzajPolaczenie: model_->KliknijSprawdzanie(); break;
        case P::ListaDanych: PokazListe(); break;
        case P::DebugWylacz: model_->WylaczDebug(); break;
        case P::Usun: UsunProgram(); break;
        case P::ZglosBlad:
            if (!rozmowy_.Otworz(QUrl(Q(AdresPomocy(rejestr_))))) Loguj("Nie udało się wysłać wiadomości", 1);
            break;
        case P::Pobierz: model_->KliknijPobierz(); break;
        case P::Zamknij: Zakoncz(); break;
        case P::Cofnij1:
        case P::Cofnij5:
        case P::Cofnij14:
        // The three undo entries and Skasuj all go to the model as admin commands named by their
        // entry.
        case P::Skasuj: model_->WyslijAdmin(p); break;
        case P::Wymus: model_->KliknijWymus(); break;
        case P::ZatrzymajUsluge: {
            auto uslugi = k_.menedzerUslug ? k_.menedzerUslug() : UtworzMenedzerUslug();
            Loguj(uslugi->Zatrzymaj() ? "Usluga zatrzymana" : "Usluga nie zatrzymana", 1);
            break;
        }
        case P::UruchomUsluge: {
            auto uslugi = k_.menedzerUslug ? k_.menedzerUslug() : UtworzMenedzerUslug();
            if (auto w = uslugi->Uruchom(); !w) rozmowy_.Informacja(nullptr, QStringLiteral("Tamrisk"), Q(w.error()));
            break;
        }
        case P::Przywroc: Przywroc(); break;
        // Entries not listed do nothing.
        default: break;
    }
}

void Aktualizator::Zakoncz() {
    // Runs once; quit only asks the event loop to end, and the destructor runs later.
    if (konczy_) return;
    konczy_ = true;
    polaczenie_.stop();
    animacja_.stop();
    szukajZasobnika_.stop();
    ikona_.hide();
    QCoreApplication::quit();
}

}  // namespace tamrisk::tray
