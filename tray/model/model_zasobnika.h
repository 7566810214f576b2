#pragma once

// Everything the tray shows, as plain data: the main menu's items with their
// captions and enabled/checked/visible states, the icon's picture, animation and
// hint, and the values the service's SET lines store. The menu commands that only
// send a line or write a setting run here too. The Qt side renders this model and
// calls it; a test drives it with a real settings store and a capturing sender.
//
// Threading: the UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale_formats.h"
#include "platform/settings_store.h"
#include "tray/model/stan_lacza.h"

namespace tamrisk::tray {

enum class Pozycja : int {
    StronaWww,
    Pomoc,
    Instrukcja,
    Faq,
    Licencja,
    OProgramie,
    Ustawienia,
    AktualizacjaAutomatyczna,
    UzywajProxy,
    SprawdzajPolaczenie,
    ListaDanych,
    WersjeTestowe,
    PokazPostep,
    DebugMenu,
    DebugWylacz,
    Usun,
    ZglosBlad,
    Pobierz,
    Zamknij,
    Admin,
    Cofnij1,
    Cofnij5,
    Cofnij14,
    Skasuj,
    Wymus,
    ZatrzymajUsluge,
    UruchomUsluge,
    Przywroc,
    Liczba
};

struct OpisPozycji {
    Pozycja id;
    std::optional<Pozycja> rodzic;  // nothing = the main menu
    bool podmenu;
};

// The menu's items, top to bottom, each after its parent.
const std::vector<OpisPozycji>& UkladMenu();

struct StanPozycji {
    std::string podpis;
    bool wlaczona = true;
    bool zaznaczalna = false;
    bool zaznaczona = false;
    bool widoczna = true;
};

inline constexpr std::string_view kPodpowiedzDomyslna = "Aktualizator Tamrisk";
inline constexpr std::string_view kPodpowiedzWylaczona = "Tamrisk - aktualizacja automatyczna wyłaczona";

class ModelZasobnika {
public:
    // Sends one command line; false when it could not be sent (no link).
    using Wysylacz = std::function<bool(std::string_view polecenie)>;
    // One diagnostic line with its category; called only while the debug flag is on.
    using Dziennik = std::function<void(std::string_view tekst, int kategoria)>;

    ModelZasobnika(UstawieniaAktualizatora& ustawienia, std::string nazwaStrony, Wysylacz wyslij, Dziennik dziennik,
                   FormatyLokalne formaty);

    const StanPozycji& Stan(Pozycja p) const { return pozycje_[static_cast<std::size_t>(p)]; }

    // Icon: the picture of the normal set (0, 1, 2) unless the animation runs.
    int Obraz() const { return obraz_; }
    bool Animacja() const { return animacja_; }
    // The hint as the tray program keeps it (lines separated by CR).
    const std::string& Podpowiedz() const { return podpowiedz_; }
    StanLacza Lacze() const { return lacze_; }

    std::uint16_t OstatniDzien() const { return ostatniDzien_; }
    const std::string& OstatniCzas() const { return ostatniCzas_; }
    const std::string& AdresProxy() const { return adresProxy_; }
    int PortProxy() const { return portProxy_; }
    const std::string& CelDymka() const { return celDymka_; }
    void UstawCelDymka(std::string cel) { celDymka_ = std::move(cel); }

    // The debug flag: detailed log lines; at start also the "Admin" submenu.
    bool Debug() const { return debug_; }
    // Start-up: the flag from "Debug"; without it the "Admin" submenu is gone for
    // the rest of the run.
    void UstawDebugPrzyStarcie(bool wlaczony);
    // Ctrl+Alt+D in the investment-list dialog: "Debug" = "1" and the "Debug Menu"
    // submenu; the detailed log starts with the next program start.
    void WlaczDebug();
    // "Wyłącz": "Debug" = "0", the submenu hidden, the flag off at once.
    void WylaczDebug();

    // Start-up: the check marks and the proxy values from the settings store.
    void WczytajUstawienia();

    // A link state: icon, animation, the two items, the log line.
    void Wejdz(StanLacza stan);
    // A SET line; `dzisiaj` is today's day number (a SET 0 value that is no day).
    void OdbierzSet(int typ, const std::string& wartosc, int dzisiaj);

    // Commands that only send or write.
    void KliknijAutomatyczna();
    void KliknijSprawdzanie();
    void KliknijPobierz();
    void KliknijWymus();
    void WyslijAdmin(Pozycja p);  // Cofnij1, Cofnij5, Cofnij14, Skasuj
    // The proxy dialog's "OK".
    void ZatwierdzProxy(bool zaznaczony, const std::string& adres, const std::string& port);
    // AfterUpdate step 5.
    void WlaczPobierz();
    // The hint's line under the last update, "Notowania z dnia: YYYY-MM-DD" (empty:
    // none), read from the index after start-up and after every finished pass. The
    // SET lines that re-compose the hint arrive before the pass's index is read, so
    // the line is kept apart and added whenever the hint shows the last update.
    void UstawNotowaniaZDnia(std::string linia);

    // Called after every change, for the widgets to render again.
    std::function<void()> poZmianie;

private:
    StanPozycji& Pos(Pozycja p) { return pozycje_[static_cast<std::size_t>(p)]; }
    void Zmieniono();
    void Loguj(std::string_view tekst, int kategoria);
    void Wyslij(std::string_view polecenie);
    int ObrazPolaczenia() const;
    void PodpowiedzOstatniej(std::string_view naglowek);
    void PodpowiedzStala(std::string_view tekst);

    UstawieniaAktualizatora& ustawienia_;
    Wysylacz wyslij_;
    Dziennik dziennik_;
    FormatyLokalne formaty_;
    std::array<StanPozycji, static_cast<std::size_t>(Pozycja::Liczba)> pozycje_;
    int obraz_ = 0;
    bool animacja_ = false;
    std::string podpowiedz_{kPodpowiedzDomyslna};
    // The first line while the hint shows the last update; empty for a fixed hint.
    std::string naglowekOstatniej_;
    std::string notowaniaZDnia_;
    StanLacza lacze_ = StanLacza::Rozlaczony;
    std::uint16_t ostatniDzien_ = 0;
    std::string ostatniCzas_;
    std::string adresProxy_;
    int portProxy_ = 8080;
    std::string celDymka_;
    bool debug_ = false;
};

}  // namespace tamrisk::tray
