/*
 * Holds the tray's menu, icon and hint state, and turns link states, SET lines and menu clicks
 * into changes of it. The constructor fills captions and starting flags in pozycje_, indexed by
 * Pozycja. Wejdz applies a link state's effect, OdbierzSet stores the service's values, and the
 * click handlers write the settings store and send command lines through wyslij_. Most changing
 * methods end in Zmieniono, so poZmianie re-renders the view. The hint is composed from the last
 * day and time plus a separately kept quote line.
 */
#include "tray/model/model_zasobnika.h"

#include "common/day.h"
#include "tray/model/linia_uslugi.h"
#include "tray/model/polecenia.h"

namespace tamrisk::tray {

// Built once on the first call; the order is the menu's top-to-bottom order, and the third field
// marks items that open a submenu.
const std::vector<OpisPozycji>& UkladMenu() {
    using P = Pozycja;
    static const std::vector<OpisPozycji> uklad{
        {P::StronaWww, std::nullopt, false},
        {P::Pomoc, std::nullopt, true},
        {P::Instrukcja, P::Pomoc, false},
        {P::Faq, P::Pomoc, false},
        {P::Licencja, P::Pomoc, false},
        {P::OProgramie, P::Pomoc, false},
        {P::Ustawienia, std::nullopt, true},
        {P::AktualizacjaAutomatyczna, P::Ustawienia, false},
        {P::UzywajProxy, P::Ustawienia, false},
        {P::SprawdzajPolaczenie, P::Ustawienia, false},
        {P::ListaDanych, P::Ustawienia, false},
        {P::WersjeTestowe, P::Ustawienia, false},
        {P::PokazPostep, P::Ustawienia, false},
        {P::DebugMenu, P::Ustawienia, true},
        {P::DebugWylacz, P::DebugMenu, false},
        {P::Usun, std::nullopt, false},
        {P::ZglosBlad, std::nullopt, false},
        {P::Pobierz, std::nullopt, false},
        {P::Zamknij, std::nullopt, false},
        {P::Admin, std::nullopt, true},
        {P::Cofnij1, P::Admin, false},
        {P::Cofnij5, P::Admin, false},
        {P::Cofnij14, P::Admin, false},
        {P::Skasuj, P::Admin, false},
        {P::Wymus, P::Admin, false},
        {P::ZatrzymajUsluge, P::Admin, false},
        {P::UruchomUsluge, P::Admin, false},
        {P::Przywroc, P::Admin, false},
    };
    return uklad;
}

ModelZasobnika::ModelZasobnika(UstawieniaAktualizatora& ustawienia, std::string nazwaStrony, Wysylacz wyslij,
                               Dziennik dziennik, FormatyLokalne formaty)
    : ustawienia_(ustawienia), wyslij_(std::move(wyslij)), dziennik_(std::move(dziennik)), formaty_(std::move(formaty)) {
    using P = Pozycja;
    const auto ustaw = [this](P p, std::string podpis) { Pos(p).podpis = std::move(podpis); };
    ustaw(P::StronaWww, "Strona " + nazwaStrony);
    ustaw(P::Pomoc, "Pomoc");
    ustaw(P::Instrukcja, "Instrukcja obsługi");
    ustaw(P::Faq, "FAQ - Często zadawane pytania");
    ustaw(P::Licencja, "Umowa Licencyjna");
    ustaw(P::OProgramie, "O Programie");
    ustaw(P::Ustawienia, "Ustawienia");
    ustaw(P::AktualizacjaAutomatyczna, "Aktualizacja automatyczna");
    ustaw(P::UzywajProxy, "Używaj serwera proxy");
    ustaw(P::SprawdzajPolaczenie, "Sprawdzaj połącznie z internetem");
    ustaw(P::ListaDanych, "Lista aktualizowanych danych");
    ustaw(P::WersjeTestowe, "Pobieraj wersje testowe programu (dla zaawansowanych)");
    ustaw(P::PokazPostep, "Pokazuj okno postępu aktualizacji");
    ustaw(P::DebugMenu, "Debug Menu");
    ustaw(P::DebugWylacz, "Wyłącz");
    ustaw(P::Usun, "Usuń program Tamrisk");
    ustaw(P::ZglosBlad, "Zgłoś błąd");
    ustaw(P::Pobierz, "Pobierz najnowsze dane");
    ustaw(P::Zamknij, "Zamknij");
    ustaw(P::Admin, "Admin");
    ustaw(P::Cofnij1, "Cofnij dane o 1 dzien");
    ustaw(P::Cofnij5, "Cofnij dane o 5 dni");
    ustaw(P::Cofnij14, "Cofnij dane o 14 dni");
    ustaw(P::Skasuj, "Skasuj jeden z funduszy");
    ustaw(P::Wymus, "Wymus sprawdzenie");
    ustaw(P::ZatrzymajUsluge, "Zatrzymaj usluge");
    ustaw(P::UruchomUsluge, "Uruchom usluge");
    ustaw(P::Przywroc, "Przywroc oryginalne bazy");

    // All five checkable items start checked; the next two lines uncheck the two that mirror
    // settings off by default.
    for (P p : {P::AktualizacjaAutomatyczna, P::UzywajProxy, P::SprawdzajPolaczenie, P::WersjeTestowe, P::PokazPostep}) {
        Pos(p).zaznaczalna = true;
        Pos(p).zaznaczona = true;
    }
    Pos(P::WersjeTestowe).zaznaczona = false;
    Pos(P::PokazPostep).zaznaczona = false;
    // Never shown; their check marks only mirror two settings.
    Pos(P::WersjeTestowe).widoczna = false;
    Pos(P::PokazPostep).widoczna = false;
    Pos(P::DebugMenu).widoczna = false;
    // Nothing can be ordered before the service has said "STARTED".
    Pos(P::Ustawienia).wlaczona = false;
    Pos(P::Pobierz).wlaczona = false;
}

void ModelZasobnika::Zmieniono() {
    // An empty poZmianie is skipped, so the model works without a view.
    if (poZmianie) poZmianie();
}

void ModelZasobnika::Loguj(std::string_view tekst, int kategoria) {
    // Lines are dropped unless the debug flag is on and a logger was given.
    if (debug_ && dziennik_) dziennik_(tekst, kategoria);
}

void ModelZasobnika::Wyslij(std::string_view polecenie) {
    // A missing sender counts as a failed send; the failure shows only in the debug log.
    if (!wyslij_ || !wyslij_(polecenie)) Loguj("Nie wyslano polecenia: " + std::string(polecenie), 1);
}

// Within this file only this method sets the visibility of "Admin", so it is decided once per run.
void ModelZasobnika::UstawDebugPrzyStarcie(bool wlaczony) {
    debug_ = wlaczony;
    ustawienia_.UstawDebug(wlaczony);
    Pos(Pozycja::Admin).widoczna = wlaczony;
    Zmieniono();
}

// debug_ stays as it was, so detailed logging does not start until the next start-up.
void ModelZasobnika::WlaczDebug() {
    ustawienia_.RejestrPisz("Debug", "1");
    Pos(Pozycja::DebugMenu).widoczna = true;
    Zmieniono();
}

void ModelZasobnika::WylaczDebug() {
    ustawienia_.RejestrPisz("Debug", "0");
    Pos(Pozycja::DebugMenu).widoczna = false;
    debug_ = false;
    ustawienia_.UstawDebug(false);
    Zmieniono();
}

void ModelZasobnika::WczytajUstawienia() {
    Pos(Pozycja::AktualizacjaAutomatyczna).zaznaczona = ustawienia_.AktualizacjaAutomatyczna();
    const bool proxy = ustawienia_.UzywajProxy();
    Pos(Pozycja::UzywajProxy).zaznaczona = proxy;
    // With the proxy off, the address and port keep their previous values ("" and 8080 at first).
    if (proxy) {
        adresProxy_ = ustawienia_.AdresProxy();
        portProxy_ = ustawienia_.PortProxy();
    }
    Pos(Pozycja::PokazPostep).zaznaczona = ustawienia_.PokazPostep();
    Pos(Pozycja::WersjeTestowe).zaznaczona = ustawienia_.WersjeTestowe();
    Pos(Pozycja::SprawdzajPolaczenie).zaznaczona = ustawienia_.SprawdzajPolaczenie();
    Zmieniono();
}

int ModelZasobnika::ObrazPolaczenia() const {
    // Connected with automatic updating off shows the "off" picture, as the service's
    // SET 2 would: after a pass the service sends its settings before "POBRALEM".
    return Stan(Pozycja::AktualizacjaAutomatyczna).zaznaczona ? 1 : 2;
}

// Picture 1 from the effect means "connected" and becomes 1 or 2 by the auto check mark, e.g.
// Polaczony with auto off shows 2. While animating, obraz_ is kept for when the animation stops.
void ModelZasobnika::Wejdz(StanLacza stan) {
    const EfektStanu e = Efekt(stan);
    lacze_ = stan;
    animacja_ = e.animacja;
    if (!e.animacja) obraz_ = e.obraz == 1 ? ObrazPolaczenia() : e.obraz;
    if (e.pobierzWlaczone) Pos(Pozycja::Pobierz).wlaczona = *e.pobierzWlaczone;
    if (e.ustawieniaWlaczone) Pos(Pozycja::Ustawienia).wlaczona = *e.ustawieniaWlaczone;
    Loguj(e.liniaLogu, 1);
    Zmieniono();
}

// The header is stored so UstawNotowaniaZDnia can rebuild the hint later. The result is header,
// "Ostatnia aktualizacja: <date> <time>" and the optional quote line, joined by CR; only the date
// fields of `c` are filled.
void ModelZasobnika::PodpowiedzOstatniej(std::string_view naglowek) {
    naglowekOstatniej_ = naglowek;
    const DataKalendarzowa d = DataZDnia(ostatniDzien_);
    CzasLokalny c;
    c.rok = d.rok;
    c.miesiac = d.miesiac;
    c.dzien = d.dzien;
    podpowiedz_ = std::string(naglowek) + "\rOstatnia aktualizacja: " + FormatujDateKrotka(c, formaty_) + " " + ostatniCzas_;
    if (!notowaniaZDnia_.empty()) podpowiedz_ += "\r" + notowaniaZDnia_;
}

// Clearing the header stops later quote lines from rebuilding the hint.
void ModelZasobnika::PodpowiedzStala(std::string_view tekst) {
    naglowekOstatniej_.clear();
    podpowiedz_ = std::string(tekst);
}

void ModelZasobnika::UstawNotowaniaZDnia(std::string linia) {
    // An unchanged line causes no re-render. Under a fixed hint a new line is only stored, and it
    // appears the next time PodpowiedzOstatniej runs.
    if (linia == notowaniaZDnia_) return;
    notowaniaZDnia_ = std::move(linia);
    if (naglowekOstatniej_.empty()) return;
    // The copy keeps the argument apart from the member that PodpowiedzOstatniej overwrites with
    // it.
    PodpowiedzOstatniej(std::string(naglowekOstatniej_));
    Zmieniono();
}

// The line is logged before it is handled; an unknown type changes nothing and does not re-render.
void ModelZasobnika::OdbierzSet(int typ, const std::string& wartosc, int dzisiaj) {
    Loguj("RECEIVE SET " + std::to_string(typ) + " >" + wartosc + "<", 1);
    switch (typ) {
        // Types 0 and 1 only store values; the hint shows them at the next SET 2 or quote-line
        // change.
        case 0: ostatniDzien_ = DzienOstatniejAktualizacji(wartosc, dzisiaj); break;
        case 1: ostatniCzas_ = wartosc; break;
        case 2: {
            const bool wlaczona = wartosc == "1";
            Pos(Pozycja::AktualizacjaAutomatyczna).zaznaczona = wlaczona;
            // The picture is not touched while animating or disconnected, where Wejdz owns it.
            if (!animacja_ && lacze_ != StanLacza::Rozlaczony) obraz_ = wlaczona ? 1 : 2;
            PodpowiedzOstatniej(wlaczona ? "Tamrisk" : kPodpowiedzWylaczona);
            break;
        }
        case 3: Pos(Pozycja::UzywajProxy).zaznaczona = wartosc == "1"; break;
        case 4: adresProxy_ = wartosc; break;
        // Qualified, as the member PortProxy() would otherwise hide the free function.
        case 5: portProxy_ = tray::PortProxy(wartosc); break;
        case 6: Pos(Pozycja::WersjeTestowe).zaznaczona = wartosc == "1"; break;
        case 7: Pos(Pozycja::SprawdzajPolaczenie).zaznaczona = wartosc == "1"; break;
        default: return;
    }
    Zmieniono();
}

void ModelZasobnika::KliknijAutomatyczna() {
    // The check mark does not flip here: it follows the service's SET 2.
    if (Stan(Pozycja::AktualizacjaAutomatyczna).zaznaczona) {
        if (!animacja_) obraz_ = 2;
        PodpowiedzStala(kPodpowiedzWylaczona);
        ustawienia_.RejestrPisz("Auto", "0");
        Wyslij(polecenie::Regw("Auto", "0"));
    } else {
        PodpowiedzStala(kPodpowiedzDomyslna);
        if (!animacja_) obraz_ = 1;
        ustawienia_.RejestrPisz("Auto", "1");
        Wyslij(polecenie::Regw("Auto", "1"));
    }
    Zmieniono();
}

void ModelZasobnika::KliknijSprawdzanie() {
    // Follows SET 7, as above.
    const bool teraz = Stan(Pozycja::SprawdzajPolaczenie).zaznaczona;
    // Writes the opposite of the current mark to both the local store and the service.
    ustawienia_.RejestrPrivPisz("CONN_TEST", teraz ? "0" : "1");
    Wyslij(polecenie::Regw("CONN_TEST", teraz ? "0" : "1"));
    Zmieniono();
}

void ModelZasobnika::KliknijPobierz() {
    // Greyed before sending, and left greyed even if sending fails, until a link state that
    // enables it or WlaczPobierz.
    Pos(Pozycja::Pobierz).wlaczona = false;
    Zmieniono();
    Wyslij(polecenie::kPobierz);
}

void ModelZasobnika::KliknijWymus() {
    Pos(Pozycja::Pobierz).wlaczona = false;
    Zmieniono();
    // Same as KliknijPobierz, but sends the POBIERZMAX command.
    Wyslij(polecenie::kPobierzMax);
}

void ModelZasobnika::WyslijAdmin(Pozycja p) {
    // Other items are ignored; no state changes, so there is no re-render.
    switch (p) {
        case Pozycja::Cofnij1: Wyslij(polecenie::kCofnij1); break;
        case Pozycja::Cofnij5: Wyslij(polecenie::kCofnij5); break;
        case Pozycja::Cofnij14: Wyslij(polecenie::kCofnij14); break;
        case Pozycja::Skasuj: Wyslij(polecenie::kSkasuj); break;
        default: break;
    }
}

void ModelZasobnika::ZatwierdzProxy(bool zaznaczony, const std::string& adres, const std::string& port) {
    // The port text goes raw to the store and the service, while the model keeps its parsed value
    // (8080 when not a number). Unchecking leaves the stored address and port alone.
    if (zaznaczony) {
        ustawienia_.RejestrPrivPisz("PA", adres);
        ustawienia_.RejestrPrivPisz("PP", port);
        ustawienia_.RejestrPrivPisz("Proxy", "1");
        adresProxy_ = adres;
        portProxy_ = tray::PortProxy(port);
        Pos(Pozycja::UzywajProxy).zaznaczona = true;
        Wyslij(polecenie::Regw("Proxy", "1"));
        Wyslij(polecenie::Regw("PA", adres));
        Wyslij(polecenie::Regw("PP", port));
    } else {
        ustawienia_.RejestrPrivPisz("Proxy", "0");
        Pos(Pozycja::UzywajProxy).zaznaczona = false;
        Wyslij(polecenie::Regw("Proxy", "0"));
    }
    Zmieniono();
}

void ModelZasobnika::WlaczPobierz() {
    Pos(Pozycja::Pobierz).wlaczona = true;
    Zmieniono();
}

}  // namespace tamrisk::tray
