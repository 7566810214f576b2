#pragma once

// The tray program itself: start-up, the tray icon with its pictures, hints,
// balloons and menus, the service link's handlers, the menu commands and the
// dialogs. It owns everything and renders the plain tray model.
//
// Threading: everything runs on the UI thread. The service link hands each line
// over in order and never re-entrantly (tray/ui/lacze_uslugi.h).

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/locale_formats.h"
#include "common/log.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "portfolio/bramka_dzienna.h"
#include "store/database.h"
#include "tray/model/model_zasobnika.h"

namespace tamrisk {
class MenedzerUslug;
}

namespace tamrisk::tray {

class DialogListy;
class DialogProxy;
class Ikony;
class LaczeUslugi;
class MenuZasobnika;
class OknoKomunikatu;
class OknoOProgramie;
class PodgladPortfeli;
class Rozmowy;

struct KonfiguracjaAktualizatora {
    QStringList argumenty;          // the command line without the program name
    std::uint16_t port = 6414;      // the service's port
    std::filesystem::path katalogDanych;       // data root, ends with '/'
    std::filesystem::path katalogUzytkownika;  // user folder, ends with '/'
    std::filesystem::path katalogProgramuDomyslny;
    ZegarLokalny zegar = TerazLokalnie;
    FormatyLokalne formaty = FormatyLokalne::zProcesu();
    // Start-up delays of InitTimer (tests shorten them).
    int opoznienieMs = 1000;
    int opoznienieSleepMs = 30000;
    std::function<std::unique_ptr<MenedzerUslug>()> menedzerUslug;
    // InitProcess lowers the process to idle priority; a test process that runs
    // other work must not starve itself.
    bool priorytetJalowy = true;
};

class Aktualizator : public QObject {
    Q_OBJECT
public:
    Aktualizator(KonfiguracjaAktualizatora konfiguracja, InterfejsRejestru& rejestr, Rozmowy& rozmowy,
                 QObject* rodzic = nullptr);
    ~Aktualizator() override;

    // The delay InitTimer was armed with (1000 ms, or 30000 ms with "SLEEP").
    int OpoznienieStartu() const { return opoznienieStartu_; }
    bool Uruchomiony() const { return uruchomiony_; }

    // `InitProcess` (InitTimer calls it; tests may call it at once).
    void InitProcess();

    ModelZasobnika& Model() { return *model_; }
    MenuZasobnika& Menu() { return *menu_; }
    QMenu& MenuPodgladu() { return menuPodgladu_; }
    QSystemTrayIcon& Ikona() { return ikona_; }
    LaczeUslugi* Lacze() { return lacze_.get(); }
    DialogListy& Lista() { return *lista_; }
    DialogProxy& Proxy() { return *proxy_; }
    OknoOProgramie& OProgramie() { return *oProgramie_; }
    const std::filesystem::path& PlikLogu() const { return plikLogu_; }
    // "0", "1", "2" for a picture of the normal set, "animacja" while it runs.
    QString ObrazIkony() const;
    int LiczbaAfterUpdate() const { return liczbaAfterUpdate_; }
    // The last balloon shown (title, text), for tests and the log.
    const QString& OstatniDymek() const { return ostatniDymek_; }
    // A balloon waiting for the icon to become visible.
    const QString& DymekOczekujacy() const { return dymekOczekujacy_; }
    // True while no notification area exists and the program keeps looking.
    bool SzukaZasobnika() const { return szukajZasobnika_.isActive(); }

    // Runs a menu command as a click on its item would.
    void Wykonaj(Pozycja p);
    // `ShowURL` and the handling of one service line (what the link calls).
    void ObsluzLinie(const std::string& linia);
    void ShowURL(int typ, const std::string& ladunek);
    void AfterUpdate();
    // `PokazKomunikat`: modal waits for the window to close; otherwise the window
    // shows for 10 s without blocking and then goes.
    void PokazKomunikat(const QString& adres, bool modalnie);
    QPointer<OknoKomunikatu> OstatnieOknoKomunikatu() const { return ostatnieOkno_; }

    // End of session and "Zamknij".
    void Zakoncz();

signals:
    void zmienionoStan();

private:
    void Loguj(std::string_view tekst, int kategoria = 1);
    void Renderuj();
    void KrokAnimacji();
    void PokazIkone();
    void Dymek(const QString& tekst);
    void PokazListe();
    void UsunProgram();
    void Przywroc();
    void OdswiezPortfele();
    void PokazSwiezosc(Baza& ustawienia);
    int Dzisiaj() const;
    std::filesystem::path PlikPortfeli() const;
    std::filesystem::path SzablonPortfeli() const;

    KonfiguracjaAktualizatora k_;
    InterfejsRejestru& rejestr_;
    Rozmowy& rozmowy_;
    std::unique_ptr<UstawieniaAktualizatora> ustawienia_;
    std::unique_ptr<ModelZasobnika> model_;
    std::unique_ptr<Ikony> ikony_;
    std::unique_ptr<MenuZasobnika> menu_;
    std::unique_ptr<LogAkt> log_;
    std::unique_ptr<PodgladPortfeli> podglad_;
    std::unique_ptr<DialogListy> lista_;
    std::unique_ptr<DialogProxy> proxy_;
    std::unique_ptr<OknoOProgramie> oProgramie_;
    QMenu menuPodgladu_;
    QSystemTrayIcon ikona_;
    std::unique_ptr<LaczeUslugi> lacze_;
    QTimer initTimer_;
    QTimer polaczenie_;
    QTimer animacja_;
    QTimer szukajZasobnika_;
    QPointer<OknoKomunikatu> ostatnieOkno_;
    std::filesystem::path plikLogu_;
    std::filesystem::path katalogDanychProgramu_;  // the "data folder": user folder or Katalog
    int opoznienieStartu_ = 1000;
    int klatka_ = 0;
    int liczbaAfterUpdate_ = 0;
    bool uruchomiony_ = false;
    bool konczy_ = false;
    QString ostatniDymek_;
    QString dymekOczekujacy_;
    BramkaDzienna bramkaNieaktualnych_;  // the stale-quotations balloon, once a day
};

}  // namespace tamrisk::tray
