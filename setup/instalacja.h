#pragma once

// The installation steps: part A (folders, files, settings, entries, lists), part B (the
// user's choice, the program files, the engine pass on its own thread) and part C (the
// service and the tray program started, the log kept). The wizard and the unattended
// mode run the very same object; the program that runs it shows the effects through
// `HostInstalacji`.
//
// Threading: every method runs on the caller's (UI) thread. Only the engine pass started
// by StartPobierania runs on a thread of its own; its host must hand its calls to the UI
// thread and the termination handler runs on the engine thread (a UI host posts it).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/konfiguracja_polaczenia.h"
#include "engine/host_silnika.h"
#include "engine/investment_list.h"
#include "engine/program_files/host_plikow_programu.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/foldery_instalacji.h"
#include "setup/lista_pobierania.h"
#include "setup/uprawnienia.h"
#include "setup/wpisy_pulpitu.h"
#include "setup/wpisy_rejestru.h"
#include "setup/zasoby_instalatora.h"
#include "store/database.h"

namespace tamrisk {

class TPobieracz;

// The wizard's state that the steps read.
struct WyboryInstalacji {
    bool zaawansowana = false;
    WyborSkrotow skroty;
    std::string katalogProgramu;  // ends with '/'
    UstawieniaProxy proxy;
    bool naprawa = false;       // "/Repair": the stored setup copy stays
    std::string firmaFunduszy;  // the template choice; empty: PRZY
};

struct SrodowiskoInstalacji {
    FolderyInstalacji foldery;
    InterfejsRejestru* rejestr = nullptr;  // machine and user roots of this installation
    const ZrodloZasobow* zasoby = nullptr;
    MenedzerUslug* uslugi = nullptr;
    std::filesystem::path programInstalatora;  // the running setup program's file
    // A system installation for another user: the per-user parts are given to this account.
    std::optional<KontoUzytkownika> wlasciciel;
    std::string hostSerwera;  // DataServer
    std::string stronaWww;    // WebPage
    std::string hasloBazy;    // DbPassPhrase
    bool szyfrujBaze = false;
};

// What the steps show. Every call comes on the caller's thread.
class HostInstalacji {
public:
    virtual ~HostInstalacji() = default;
    // A message box with the error icon and an OK button.
    virtual void Komunikat(const std::string& /*tekst*/) {}
    // An installer from the program-file list: run it only when this returns true.
    virtual bool PotwierdzInstalator(const GotowyInstalator& /*instalator*/) { return false; }
    virtual void Status(const std::string& /*tekst*/) {}
    // A row of the download list changed (nothing: rows were added).
    virtual void WierszPobierania(std::optional<std::size_t> /*wiersz*/) {}
    virtual void ListaWyboruZmieniona() {}
    // Transfer progress of the wizard's own requests (program files).
    virtual void MaksPostepu(std::int64_t /*ile*/) {}
    virtual void PozycjaPostepu(std::int64_t /*ile*/) {}
    // A moment for the window to process pending events.
    virtual void Pompuj() {}
};

class Instalacja {
public:
    Instalacja(SrodowiskoInstalacji srodowisko, HostInstalacji& host);
    ~Instalacja();
    Instalacja(const Instalacja&) = delete;
    Instalacja& operator=(const Instalacja&) = delete;

    // "instaluj >>>" step 1: a service left by an earlier installation is stopped and removed.
    void UsunStaraUsluge();

    // Part A. False when an error escaped a step: the final page then shows the failure.
    // A failed investment list does not stop the steps (ListaNieudana()).
    bool KrokiInstalacji(const WyboryInstalacji& wybory);

    // Part B. The choice of `Wybor()`; the engine pass starts on its own thread with
    // `hostSilnika`, and `poKoncu` runs on the engine thread when the pass has ended.
    // False when an error stopped it before the engine started (`poKoncu` is then not called).
    bool StartPobierania(HostSilnika& hostSilnika, std::function<void()> poKoncu);
    // Waits for the engine pass (the unattended mode).
    void CzekajNaPobieranie();

    // Part C, after the pass. `czekajNaUsluge`: wait for the service's self-installation
    // and report its result (the unattended mode); the wizard does not wait.
    // `uruchom` false (--no-start): neither the service nor the tray program is started.
    void ZakonczInstalacje(bool uruchom, bool czekajNaUsluge);

    // install.log in the data root, one line per entry.
    bool ZapiszLog() const;

    void Loguj(const std::string& linia);
    const std::vector<std::string>& Log() const { return log_; }
    ListaPobierania& Pobieranie() { return pobieranie_; }
    ListaWyboru& Wybor() { return wybor_; }
    const WyboryInstalacji& Wybory() const { return wybory_; }
    bool ListaNieudana() const { return listaNieudana_; }
    bool Zakonczona() const { return zakonczona_; }
    // Results of the engine pass, after it.
    const std::vector<std::string>& GrupyNieudane() const { return grupyNieudane_; }
    // Every step that did not do its work, in words (the unattended mode's exit status).
    const std::vector<std::string>& Problemy() const { return problemy_; }
    void Problem(const std::string& tekst) { problemy_.push_back(tekst); }
    const SrodowiskoInstalacji& Srodowisko() const { return srodowisko_; }

private:
    class HostPlikow;
    friend class HostPlikow;

    void UtworzKatalog(const std::filesystem::path& katalog);
    void UsunStaraWersje();
    void KopiujSzablonPortfeli();
    void ZapiszPlikiProgramu();
    bool TworzWpisyRejestru();
    bool UtworzSkroty(const Skrot& skrot);
    void RejestrujRozszerzenie();
    void OtworzBazeUstawien();
    void ListaPlikowProgramu();
    void ListaInwestycji();
    void KopiaRodzicow();
    void ZapiszWpis(const WpisRejestru& w);
    bool ZapiszPlikPulpitu(const PlikPulpitu& p, bool uzytkownika);
    void DlaUzytkownika(const std::filesystem::path& p);
    KonfiguracjaPolaczenia Polaczenie();

    SrodowiskoInstalacji srodowisko_;
    HostInstalacji& host_;
    WyboryInstalacji wybory_;
    std::vector<std::string> log_;
    ListaPobierania pobieranie_;
    ListaWyboru wybor_;
    std::optional<Baza> baza_;
    std::shared_ptr<MagazynCiasteczek> ciasteczka_;
    std::unique_ptr<HostPlikow> hostPlikow_;
    std::unique_ptr<TPobieracz> pobieracz_;
    std::vector<std::string> grupyNieudane_;
    std::vector<std::string> problemy_;
    bool listaNieudana_ = false;
    bool zakonczona_ = false;
};

// The pid files `ZamknijProgram` looks at: the tray program's and the main application's,
// in the user folder.
std::filesystem::path PlikPidAktualizatora(const FolderyInstalacji& f);
std::filesystem::path PlikPidProgramuGlownego(const FolderyInstalacji& f);

// Runs update-mime-database and update-desktop-database over the folders the
// installation writes to, where those tools are installed.
void OdswiezBazyPulpitu(const FolderyInstalacji& f);

// The message of a failed investment-list download.
std::string KomunikatPolaczenia(const std::string& stronaWww);

}  // namespace tamrisk
