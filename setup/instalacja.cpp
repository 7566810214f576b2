/*
 * Carries out the setup wizard's work: it closes running programs, creates folders, writes program
 * files, registry values and desktop entries, opens settings.db and fetches the program-file and
 * investment lists. KrokiInstalacji runs the steps up to the choice list, StartPobierania saves
 * the user's choice and starts the engine, and ZakonczInstalacje waits for the engine, then starts
 * the service installation and the tray program. Non-fatal failures are gathered through Problem
 * and log lines through Loguj, which ZapiszLog writes to install.log. The host receives status
 * text, progress, download rows and messages, and Pompuj keeps its window responsive during long
 * steps.
 */
#include "setup/instalacja.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

#include <fstream>

#include "common/clock.h"
#include "common/locale_formats.h"
#include "engine/program_files/file_ops.h"
#include "engine/klient_serwera.h"
#include "engine/pobieracz.h"
#include "engine/quotes/trasy_magazynu.h"
#include "engine/program_files/program_files.h"
#include "platform/process.h"
#include "setup/szablon_portfeli.h"
#include "store/opening.h"
#include "store/settings_db.h"

namespace tamrisk {

namespace fs = std::filesystem;

// Both pid files sit in the user folder; ZamknijProgram uses them here and in Deinstall.
fs::path PlikPidAktualizatora(const FolderyInstalacji& f) { return f.uzytkownik / "Aktualizator.pid"; }
fs::path PlikPidProgramuGlownego(const FolderyInstalacji& f) { return f.uzytkownik / "Fundusze.pid"; }

std::string KomunikatPolaczenia(const std::string& stronaWww) {
    // "\r" separates the lines of the message, as in the other host messages.
    return "Wystąpiły problemy w połączeniu internetowym.\rOdwiedź stronę " + stronaWww +
           ", pobierz najnowszą wersję programu i spróbuj ponownie.";
}

// The program-file work's row effects land in the download list; an installer is run
// only after the user said yes.
class Instalacja::HostPlikow final : public HostPlikowProgramu {
public:
    explicit HostPlikow(Instalacja& i) : i_(i) {}
    // True only when the archive already has a row in the download list, added by
    // ListaPlikowProgramu or StartPobierania.
    bool MaWiersz(const std::string& archiwum) override { return i_.pobieranie_.Znajdz(archiwum).has_value(); }
    void StatusWiersza(const std::string& archiwum, const std::string& status) override {
        // The updated row goes to the host, and the pump lets the window repaint while the
        // download runs.
        i_.host_.WierszPobierania(i_.pobieranie_.Status(archiwum, status));
        i_.host_.Pompuj();
    }
    void KoniecWiersza(const std::string& archiwum, bool sukces) override {
        i_.host_.WierszPobierania(i_.pobieranie_.Koniec(archiwum, sukces));
        // A failed archive marks its row and is also gathered as a problem.
        if (!sukces) i_.Problem("nie pobrano archiwum " + archiwum);
    }
    void InstalatorGotowy(const GotowyInstalator& instalator) override {
        if (!i_.host_.PotwierdzInstalator(instalator)) {
            // When the user declines, the installer is not run and the refusal is logged with its
            // MD5.
            i_.Loguj("Nie uruchomiono " + instalator.plik.string() + " (MD5 " + instalator.md5 + ")");
            return;
        }
        // No shell: the data root is its one argument as it stands.
        const auto pid = UruchomOdlaczony(instalator.plik, {i_.srodowisko_.foldery.dane.string()});
        // A start that fails is only logged, not gathered as a problem.
        i_.Loguj((pid ? "Uruchomiono " : "Nie uruchomiłem ") + instalator.plik.string());
    }

private:
    Instalacja& i_;
};

// One cookie store is shared by every KlientSerwera made through Polaczenie and by the engine.
Instalacja::Instalacja(SrodowiskoInstalacji srodowisko, HostInstalacji& host)
    : srodowisko_(std::move(srodowisko)),
      host_(host),
      ciasteczka_(std::make_shared<MagazynCiasteczek>()),
      hostPlikow_(std::make_unique<HostPlikow>(*this)) {}

Instalacja::~Instalacja() = default;

void Instalacja::Loguj(const std::string& linia) { log_.push_back(linia); }

// Hands `p` and each parent folder below the owner's home to the owner account. Without an owner
// account the files already belong to the running user.
void Instalacja::DlaUzytkownika(const fs::path& p) {
    const auto& konto = srodowisko_.wlasciciel;
    if (!konto) return;
    const fs::path dom = fs::path(konto->katalogDomowy).lexically_normal();
    // Example: home /home/a and p /home/a/.local/share/Tamrisk/ hand over Tamrisk, share and
    // .local, then stop at /home/a.
    for (fs::path biezaca = p.lexically_normal(); !biezaca.empty(); biezaca = biezaca.parent_path()) {
        if (biezaca.filename().empty()) {  // "dir/" -> "dir"
            biezaca = biezaca.parent_path();
        }
        const auto wzgledna = biezaca.lexically_relative(dom);
        // The walk stops at the home itself ("."), at a path outside it (".." first) or at one
        // with another root (empty). The home folder itself is never touched.
        if (wzgledna.empty() || wzgledna == "." || *wzgledna.begin() == "..") break;
        // lchown changes a link itself, not its target, and its result is ignored.
        [[maybe_unused]] int r = ::lchown(biezaca.c_str(), konto->uid, konto->gid);
    }
}

// Built from the wizard's proxy choice, so it reflects wybory_ only after KrokiInstalacji has
// stored them.
KonfiguracjaPolaczenia Instalacja::Polaczenie() {
    KonfiguracjaPolaczenia k;
    k.hostSerwera = srodowisko_.hostSerwera;
    k.polaczenie.proxyWlaczone = wybory_.proxy.wlaczone;
    k.polaczenie.proxyHost = wybory_.proxy.adres;
    k.polaczenie.proxyPort = PortProxyZTekstu(wybory_.proxy.port);
    k.ciasteczka = ciasteczka_;
    return k;
}

void Instalacja::UsunStaraUsluge() {
    if (!srodowisko_.uslugi) return;
    // Nothing is done without a service manager or when the service is not installed, and a failed
    // removal is only logged.
    if (srodowisko_.uslugi->Stan() == StanUslugi::NieZainstalowana) return;
    if (auto w = srodowisko_.uslugi->Usun(); !w) Loguj("Nie usunąłem usługi " + std::string(kNazwaUslugi) + ": " + w.error());
}

void Instalacja::UtworzKatalog(const fs::path& katalog) {
    std::error_code ec;
    // An existing folder is only logged.
    if (fs::is_directory(katalog, ec)) {
        Loguj("Katalog już istnieje : " + katalog.string());
        return;
    }
    // The parents too: a fresh root holds none of opt/ or var/lib/.
    fs::create_directories(katalog, ec);
    Loguj(ec ? "Nie utworzyłem ! - " + katalog.string() : "Tworzenie katalogu ------> " + katalog.string());
}

void Instalacja::ZapiszWpis(const WpisRejestru& w) {
    // A value that fails is gathered as a problem and the install carries on.
    if (!srodowisko_.rejestr->pisz(w.korzen, w.klucz, w.nazwa, w.wartosc)) {
        Loguj("Nie zapisałem wartości " + w.nazwa);
        Problem("nie zapisano wartości rejestru " + w.nazwa);
        return;
    }
    // A user-root value re-owns the user registry file so it belongs to the owner account.
    if (w.korzen == Korzen::Uzytkownik) DlaUzytkownika(srodowisko_.foldery.plikRejestruUzytkownika);
}

bool Instalacja::ZapiszPlikPulpitu(const PlikPulpitu& p, bool uzytkownika) {
    std::error_code ec;
    // The content goes to "<name>.nowy" first and is then renamed over the entry, so the entry is
    // replaced whole or not at all.
    fs::create_directories(p.plik.parent_path(), ec);
    const fs::path tymczasowy = p.plik.string() + ".nowy";
    {
        std::ofstream out(tymczasowy, std::ios::binary | std::ios::trunc);
        out << p.tresc;
        // The flush also fails when the file could not be opened, and the temporary file is then
        // removed.
        if (!out.flush()) {
            fs::remove(tymczasowy, ec);
            return false;
        }
    }
    fs::rename(tymczasowy, p.plik, ec);
    if (ec) {
        fs::remove(tymczasowy, ec);
        return false;
    }
    if (uzytkownika) DlaUzytkownika(p.plik);
    return true;
}

bool Instalacja::KrokiInstalacji(const WyboryInstalacji& wybory) {
    // The choices are kept for the later steps: Polaczenie, StartPobierania and ZakonczInstalacje.
    wybory_ = wybory;
    const auto& f = srodowisko_.foldery;
    const fs::path program = wybory_.katalogProgramu;

    // 1. The main application and the tray program are closed before their files are replaced.
    ZamknijProgram(PlikPidProgramuGlownego(f), "Fundusze.exe");
    ZamknijProgram(PlikPidAktualizatora(f), "Aktualizator");
    // 2.
    host_.Status("Proszę czekać...");
    host_.Pompuj();
    // 3. Folders.
    std::error_code ec;
    // A missing vendor folder that cannot be created is the only folder failure that stops the
    // install; UtworzKatalog only logs its own.
    if (!fs::is_directory(f.producent, ec)) {
        if (!fs::create_directories(f.producent, ec) || ec) {
            Loguj("Nie utworzyłem ! - " + f.producent.string());
            Problem("nie utworzono katalogu " + f.producent.string());
            return false;
        }
        Loguj("Tworzenie katalogu ------> " + f.producent.string());
    }
    for (const fs::path& k : {program, f.dane, f.dane / "Backup" / "", f.dane / "Settings" / "",
                              f.dane / "Temp" / "", f.dane / "Data" / "", f.dane / "Pobrane" / ""}) {
        UtworzKatalog(k);
    }
    // 4.
    for (const auto& w : WpisyProxy(wybory_.proxy)) ZapiszWpis(w);
    // 5.-7.
    UsunStaraWersje();
    // Stops when UsunStaraWersje could not copy the installer. Only the last problem is checked,
    // and that is where UsunStaraWersje puts its "kopia instalatora" text before returning.
    if (!problemy_.empty() && problemy_.back().rfind("kopia instalatora", 0) == 0) return false;
    KopiujSzablonPortfeli();
    ZapiszPlikiProgramu();
    // 8.
    if (!TworzWpisyRejestru()) return false;
    // 9.
    RejestrujRozszerzenie();
    // 10.-12.
    OtworzBazeUstawien();
    ListaPlikowProgramu();
    ListaInwestycji();
    // 13.
    wybor_.ZaznaczWszystkie();
    host_.ListaWyboruZmieniona();
    host_.Status("");
    return true;
}

void Instalacja::UsunStaraWersje() {
    const auto& f = srodowisko_.foldery;
    const fs::path kopia = f.dane / "Backup" / "Tamrisk_Install";
    std::error_code ec;
    // A run of the stored copy itself has nothing to copy: it is the copy.
    const bool toSamo = fs::equivalent(srodowisko_.programInstalatora, kopia, ec);
    // A repair keeps the existing stored copy.
    if (!wybory_.naprawa && !toSamo) {
        fs::remove(kopia, ec);
        if (auto w = KopiujPlik(srodowisko_.programInstalatora, kopia); !w) {
            Loguj("Nie skopiowałem instalatora: " + w.error());
            Problem("kopia instalatora: " + w.error());
            return;
        }
        // The stored copy gets mode rwxr-xr-x.
        fs::permissions(kopia, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec, ec);
    }
    const fs::path program = wybory_.katalogProgramu;
    // The old program files are removed before the new ones are written; removal errors are
    // ignored.
    for (const char* n : {"Aktualizator", "AktSRV", "Fundusze.exe", "ssleay32.dll", "libeay32.dll", "Uninstall.exe",
                          "Licencja.txt"}) {
        fs::remove(program / n, ec);
    }
}

void Instalacja::KopiujSzablonPortfeli() {
    const auto& f = srodowisko_.foldery;
    // The template depends on the fund company. When it is unavailable, neither copy is written.
    const std::string zasob = SzablonPortfeli(wybory_.firmaFunduszy);
    if (!SzablonDostepny(zasob)) return;
    if (auto w = ZapiszZasob(*srodowisko_.zasoby, zasob, f.dane / "Settings" / "portfele.db", false); !w) {
        Loguj("Nie zapisałem szablonu portfeli: " + w.error());
    }
    // The user's own copy is made once and never replaced: it holds the user's portfolios.
    const fs::path katalog = f.uzytkownik / "Settings";
    std::error_code ec;
    fs::create_directories(katalog, ec);
    const fs::path plik = katalog / "portfele.db";
    if (!fs::exists(plik, ec)) {
        if (auto w = ZapiszZasob(*srodowisko_.zasoby, zasob, plik, false); !w) {
            Loguj("Nie zapisałem portfeli użytkownika: " + w.error());
        }
    }
    // Ownership is set even when the user's copy already existed.
    DlaUzytkownika(plik);
}

void Instalacja::ZapiszPlikiProgramu() {
    const fs::path program = wybory_.katalogProgramu;
    struct Plik {
        const char* zasob;
        const char* nazwa;
        bool wykonywalny;
    };
    for (const Plik& p : {Plik{"LICE", "Licencja.txt", false}, Plik{"AKTU", "Aktualizator", true},
                          Plik{"SRVC", "AktSRV", true}}) {
        // A resource the build lacks is skipped without a problem.
        if (!srodowisko_.zasoby->Zasob(p.zasob)) {
            // A build made without that program (the tray program of a partial build): nothing
            // to write; the log says so.
            Loguj(std::string("Brak w instalatorze: ") + p.nazwa);
            continue;
        }
        if (auto w = ZapiszZasob(*srodowisko_.zasoby, p.zasob, program / p.nazwa, p.wykonywalny); !w) {
            Loguj(std::string("Nie zapisałem ") + p.nazwa + ": " + w.error());
            Problem(std::string("nie zapisano ") + p.nazwa);
            // A failed write shows the restart message and carries on with the next file.
            host_.Komunikat(
                "Usunięcie starej wersji programu nie było możliwe.\rKliknij OK, aby zrestartowac komputer i "
                "dokończyć instalację");
        }
    }
}

bool Instalacja::TworzWpisyRejestru() {
    const auto& f = srodowisko_.foldery;
    DaneWpisow d{wybory_.katalogProgramu, f.dane.string(), srodowisko_.stronaWww, wybory_.proxy};
    const auto wpisy = WpisyRejestru(d);
    std::size_t i = 0;
    // The uninstall key's values and its entry, then the autostart entry, then the rest.
    for (; i < wpisy.size() && wpisy[i].klucz == kKluczDeinstalacji; ++i) ZapiszWpis(wpisy[i]);
    // The uninstall entry lives in the shared folder and is not re-owned, while the autostart
    // entry is the user's and is.
    if (!ZapiszPlikPulpitu(WpisDeinstalacji(f, wybory_.katalogProgramu, srodowisko_.stronaWww), false))
        Problem("nie zapisano wpisu deinstalacji");
    if (!ZapiszPlikPulpitu(WpisAutostartu(f, wybory_.katalogProgramu), true)) Problem("nie zapisano autostartu");
    for (; i < wpisy.size(); ++i) ZapiszWpis(wpisy[i]);
    for (const Skrot& s : kSkroty) {
        // The first shortcut that fails ends the step with false.
        if (!UtworzSkroty(s)) return false;
    }
    return true;
}

bool Instalacja::UtworzSkroty(const Skrot& s) {
    const auto& f = srodowisko_.foldery;
    const auto& w = wybory_.skroty;
    std::error_code ec;
    // The program group and its files are written only when the folder is missing, so an existing
    // group keeps its files.
    if (w.menuStart && !fs::is_directory(f.grupaProgramu, ec)) {
        fs::create_directories(f.grupaProgramu, ec);
        DlaUzytkownika(f.grupaProgramu);
        for (const auto& p : PlikiGrupyProgramu(f)) ZapiszPlikPulpitu(p, true);
    }
    if (s.glowny) {
        // The main shortcut also removes the older shortcut names from the desktop and the menu.
        for (const char* stary : kStareSkroty) {
            for (const fs::path& k : {f.pulpit, f.menuStart}) fs::remove(k / (std::string(stary) + ".desktop"), ec);
        }
    }
    for (const auto& p : PlikiSkrotu(s, w, f, wybory_.katalogProgramu)) {
        if (!ZapiszPlikPulpitu(p, true)) {
            Loguj("Nie utworzyłem skrótu " + p.plik.string());
            Problem("nie utworzono skrótu " + p.plik.string());
            return false;
        }
    }
    return true;
}

void Instalacja::RejestrujRozszerzenie() {
    // With an owner account, as in a system installation, the association files keep the running
    // user's ownership.
    const bool uzytkownika = !srodowisko_.wlasciciel.has_value();
    for (const auto& p : PlikiSkojarzenia(srodowisko_.foldery, wybory_.katalogProgramu)) {
        ZapiszPlikPulpitu(p, uzytkownika);
    }
}

void Instalacja::OtworzBazeUstawien() {
    const fs::path plik = SciezkaBazyUstawien(srodowisko_.foldery.dane);
    LogWiersza log = [this](std::string_view l) { Loguj(std::string(l)); };
    // The setup program's open is tried first; the engine's open with the pass phrase is the
    // fallback.
    auto b = OtworzUstawieniaInstalatora(plik, log);
    if (!b) {
        // A file the tray program encrypted earlier: the key opens it.
        auto s = OtworzUstawieniaSilnika(plik, srodowisko_.hasloBazy, srodowisko_.szyfrujBaze);
        if (s) {
            SprawdzTabele(*s, log);
            baza_.emplace(std::move(*s));
            return;
        }
        // The error reported is the setup program's, and baza_ stays empty, so the later list
        // steps do nothing.
        Problem("settings.db: " + b.error());
        host_.Komunikat(KomunikatBleduOtwarcia(b.error(), plik));
        return;
    }
    baza_.emplace(std::move(*b));
}

void Instalacja::ListaPlikowProgramu() {
    if (!baza_) return;
    KlientSerwera::Obserwator o;
    o.maksPostepu = [this](std::int64_t n) { host_.MaksPostepu(n); };
    o.pozycjaPostepu = [this](std::int64_t n) {
        // Each progress position also pumps the host's events.
        host_.PozycjaPostepu(n);
        host_.Pompuj();
    };
    KlientSerwera klient(Polaczenie(), o);
    KontekstPlikowProgramu k{*baza_, klient, *hostPlikow_, srodowisko_.foldery.dane, wybory_.katalogProgramu,
                             FormatyLokalne::zProcesu(), TerazLokalnie, [this](const std::string& l) { Loguj(l); },
                             {}};
    // After a failed fetch the comparison still runs, on whatever the base already holds.
    if (!PobierzListePlikow(k)) {
        Loguj("Nie pobrałem listy plików programu");
        Problem("nie pobrano listy plików programu");
    }
    std::vector<std::string> raport;
    // Report mode gathers archive names without acting on them, and each name becomes a row of the
    // download list.
    PorownajPliki(k, TrybPorownania::Raport, &raport);
    for (const auto& a : raport) pobieranie_.Dodaj(a);
    host_.WierszPobierania(std::nullopt);
}

void Instalacja::ListaInwestycji() {
    bool udana = false;
    if (baza_) {
        KlientSerwera klient(Polaczenie());
        HakiListyInwestycji haki;
        haki.log = [this](std::string_view l) { Loguj(std::string(l)); };
        haki.formaty = FormatyLokalne::zProcesu();
        haki.zapiszOstatniaAktualizacje = [this](const std::string& d, const std::string& c) {
            // The stamp goes to the product key's LastUpdate values, which ZastosujUstawienia
            // reads in the service.
            srodowisko_.rejestr->pisz(Korzen::Maszyna, kKluczProduktu, "LastUpdate_Data", d);
            srodowisko_.rejestr->pisz(Korzen::Maszyna, kKluczProduktu, "LastUpdate_Time", c);
        };
        haki.odswiezWidok = [this](const std::vector<PozycjaListyInwestycji>& lista) {
            std::vector<PozycjaWyboru> p;
            // Every fetched investment appears chosen.
            for (const auto& l : lista) p.push_back({l.nazwa, l.g3, true});
            wybor_.Ustaw(std::move(p));
            host_.ListaWyboruZmieniona();
        };
        udana = PobierzListeInwestycji(*baza_, klient, srodowisko_.foldery.dane, haki);
    }
    // Also reached when there is no settings base.
    if (!udana) {
        listaNieudana_ = true;
        Loguj("Nie pobrałem listy inwestycji");
        Problem("nie pobrano listy inwestycji");
        host_.Komunikat(KomunikatPolaczenia(srodowisko_.stronaWww));
    }
}

bool Instalacja::StartPobierania(HostSilnika& hostSilnika, std::function<void()> poKoncu) {
    // An exception from any step below is logged and gathered as a problem, and the method returns
    // false without running KopiaRodzicow.
    try {
        const auto& f = srodowisko_.foldery;
        // 1. The choice.
        std::vector<WyborGrupy> wybor;
        for (const auto& p : wybor_.Pozycje()) {
            wybor.push_back({p.nazwa, p.zaznaczona});
            // Every group is saved with its mark, but only chosen groups get a download row.
            if (p.zaznaczona) pobieranie_.Dodaj(p.nazwa);
        }
        if (baza_) {
            // A failed save is gathered as a problem, and the program files and engine still
            // follow.
            if (auto w = ZapiszWyborGrup(*baza_, wybor); !w) {
                Loguj(w.error());
                Problem("wybór grup: " + w.error());
            }
        }
        host_.WierszPobierania(std::nullopt);
        // 3. Program files.
        if (baza_) {
            KlientSerwera::Obserwator o;
            o.maksPostepu = [this](std::int64_t n) { host_.MaksPostepu(n); };
            o.pozycjaPostepu = [this](std::int64_t n) {
                host_.PozycjaPostepu(n);
                host_.Pompuj();
            };
            KlientSerwera klient(Polaczenie(), o);
            KontekstPlikowProgramu k{*baza_, klient, *hostPlikow_, f.dane, wybory_.katalogProgramu,
                                     FormatyLokalne::zProcesu(), TerazLokalnie,
                                     [this](const std::string& l) { Loguj(l); }, {}};
            // A mismatch is gathered as a problem, and the engine still starts.
            if (!PobierzPlikiProgramu(k)) Problem("pliki programu niezgodne z listą serwera");
        }
        // 4. The engine.
        std::error_code ec;
        // The engine's Log folder is made first; errors are ignored.
        fs::create_directories(f.dane / "Log", ec);
        const FormatyLokalne formaty = FormatyLokalne::zProcesu();
        KonfiguracjaPobieracza k;
        k.polaczenie = Polaczenie().polaczenie;
        k.katalogPobranych = f.dane / "Pobrane" / "";
        k.wersja = kWydanie;
        k.katalogDanych = f.dane;
        k.katalogProgramu = wybory_.katalogProgramu;
        k.katalogTymczasowy = fs::temp_directory_path();
        k.aktualizacjaAutomatyczna = true;
        // The log file name comes from the current local time in the process's formats.
        k.plikLogu = NazwaPlikuLoguWatku(TerazLokalnie(), formaty);
        k.logSzczegolowy = true;
        k.logCzasow = true;
        k.ciasteczka = ciasteczka_;
        k.hostSerwera = srodowisko_.hostSerwera;
        k.hasloBazy = srodowisko_.hasloBazy;
        k.szyfrujBaze = srodowisko_.szyfrujBaze;
        k.formaty = formaty;
        Loguj("Thread Start");
        // The setup program's route: the full archive of every chosen group.
        pobieracz_ = std::make_unique<TPobieracz>(std::move(k), hostSilnika, std::make_shared<TrasyMagazynu>(true));
        pobieracz_->UstawZakonczenie(std::move(poKoncu));
        pobieracz_->Start();
    } catch (const std::exception& e) {
        Loguj(e.what());
        Problem(e.what());
        return false;
    }
    // 5. While the engine runs.
    KopiaRodzicow();
    return true;
}

void Instalacja::KopiaRodzicow() {
    if (!baza_) return;
    // The engine's first group writes Indeks at this moment through its own connection;
    // without a wait the statement would only meet "database is locked".
    baza_->UstawCzasOczekiwania(std::chrono::milliseconds(kCzasOczekiwaniaBazyMs));
    // Copies R9 and R10 from each row's parent, the row whose Lp equals its G7. Example: a row
    // with G7 = 12 takes R9 and R10 of row Lp 12. The EXISTS condition leaves rows whose parent is
    // missing unchanged instead of setting them to NULL.
    const bool ok = baza_->WykonajSQL(
        "UPDATE Indeks SET "
        "R9 = (SELECT p.R9 FROM Indeks p WHERE p.Lp = Indeks.G7 LIMIT 1), "
        "R10 = (SELECT p.R10 FROM Indeks p WHERE p.Lp = Indeks.G7 LIMIT 1) "
        "WHERE IFNULL(G7, '') <> '' AND EXISTS (SELECT 1 FROM Indeks p WHERE p.Lp = Indeks.G7)");
    // A failure is only logged.
    if (!ok) Loguj("KopiaRodzicow: " + baza_->OstatniBlad());
}

void Instalacja::CzekajNaPobieranie() {
    if (pobieracz_) pobieracz_->Czekaj();
}

namespace {

void Odswiez(const char* narzedzie, const fs::path& katalog) {
    // The tool is looked up on PATH; a missing tool or folder skips the refresh.
    const QString program = QStandardPaths::findExecutable(narzedzie);
    std::error_code ec;
    if (program.isEmpty() || !fs::is_directory(katalog, ec)) return;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, {QString::fromStdString(katalog.string())});
    // Waits at most 30 seconds, and the result is not checked.
    p.waitForFinished(30000);
}

}  // namespace

void OdswiezBazyPulpitu(const FolderyInstalacji& f) {
    Odswiez("update-mime-database", f.wspolne / "mime");
    Odswiez("update-desktop-database", f.wspolne / "applications");
    // A third run covers the user's menu folder unless its path equals the shared applications
    // path.
    if (f.menuStart != f.wspolne / "applications") Odswiez("update-desktop-database", f.menuStart);
}

void Instalacja::ZakonczInstalacje(bool uruchom, bool czekajNaUsluge) {
    if (pobieracz_) {
        // The engine is waited for before its results are read, and each failed group is gathered
        // with its end text when there is one.
        pobieracz_->Czekaj();
        for (const auto& g : pobieracz_->WynikiGrup()) {
            if (g.sukces) continue;
            grupyNieudane_.push_back(g.grupa);
            Problem("grupa " + g.grupa + (g.koniec.empty() ? "" : ": " + g.koniec));
        }
        pobieracz_.reset();
    }
    // 2.
    baza_.reset();
    const fs::path program = wybory_.katalogProgramu;
    std::error_code ec;
    if (uruchom) {
        // 3. The service's self-installation, started directly (no shell).
        const fs::path usluga = program / "AktSRV";
        if (!fs::exists(usluga, ec)) {
            Problem("brak programu AktSRV");
        } else if (czekajNaUsluge) {
            QProcess p;
            p.setWorkingDirectory(QString::fromStdString(program.string()));
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QString::fromStdString(usluga.string()), {"/install", "/silent"});
            // Waits at most 120 seconds; the merged output feeds the log line and the problem
            // text.
            const bool koniec = p.waitForFinished(120000);
            const std::string wyjscie = p.readAll().trimmed().toStdString();
            // A timeout, a crash and a non-zero exit code all count as failure.
            if (!koniec || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                Loguj("AktSRV /install /silent: " + wyjscie);
                Problem("usługa nie została zainstalowana" + (wyjscie.empty() ? "" : ": " + wyjscie));
            } else {
                Loguj("Zainstalowano usługę " + std::string(kNazwaUslugi));
            }
        } else if (!UruchomOdlaczony(usluga, {"/install", "/silent"})) {
            Problem("nie uruchomiono AktSRV /install /silent");
        }
        // 4. The tray program, as the user it is for.
        const fs::path tray = program / "Aktualizator";
        if (fs::exists(tray, ec)) {
            const auto& konto = srodowisko_.wlasciciel;
            // With an owner account the tray program runs with that account's uid, gid and home;
            // otherwise it runs as the current user.
            const auto pid = konto ? UruchomOdlaczonyJako(tray, {"SLEEP_OFF"}, konto->uid, konto->gid,
                                                          konto->katalogDomowy)
                                   : UruchomOdlaczony(tray, {"SLEEP_OFF"});
            if (!pid) Problem("nie uruchomiono programu Aktualizator");
        }
    }
    // 5. The desktop learns of the new type and entries.
    OdswiezBazyPulpitu(srodowisko_.foldery);
    // 6.
    zakonczona_ = true;
}

bool Instalacja::ZapiszLog() const {
    // install.log is overwritten each time, one line per entry, and the result tells whether the
    // write succeeded.
    std::ofstream out(srodowisko_.foldery.dane / "install.log", std::ios::binary | std::ios::trunc);
    for (const auto& l : log_) out << l << "\n";
    return static_cast<bool>(out.flush());
}

}  // namespace tamrisk
