#include "service/usluga.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <algorithm>

#include "common/day.h"
#include "common/locale_formats.h"
#include "engine/blokada_magazynu.h"
#include "engine/opoznienia.h"
#include "engine/pobieracz.h"
#include "engine/quotes/trasy_magazynu.h"
#include "platform/build_settings.h"
#include "service/aviva.h"
#include "service/proba_polaczenia.h"
#include "store/data_db.h"
#include "store/opening.h"
#include "store/settings_db.h"

namespace tamrisk {

namespace fs = std::filesystem;

// The engine's host in the service: every notification is run on the main thread
// while the engine thread waits. Once the service is stopping, notifications are
// dropped (they may still be queued; the main thread keeps serving them while it
// waits for the pass, so the engine never blocks for good).
class HostUslugi : public HostSilnika {
public:
    HostUslugi(TUsluga* usluga, std::string hostSerwera, bool proxy)
        : usluga_(usluga), hostSerwera_(std::move(hostSerwera)), proxy_(proxy) {}

    void PokazURL(int rodzaj, const std::string& tekst) override {
        NaGlownym([rodzaj, tekst](TUsluga& u) { u.PokazURL(rodzaj, tekst); });
    }
    void UstawTimer(std::int32_t ms) override {
        NaGlownym([ms](TUsluga& u) { u.UstawTimer(ms); });
    }
    void Zabij() override {
        NaGlownym([](TUsluga& u) { u.Zabij(); });
    }
    void KoniecPrzebiegu() override {
        // Gathered here, on the engine thread, from the engine's own results.
        PodsumowaniePrzebiegu p;
        if (pobieracz) p.grupy = pobieracz->WynikiGrup();
        const bool wszystkieNieudane =
            !p.grupy.empty() &&
            std::none_of(p.grupy.begin(), p.grupy.end(), [](const WynikGrupyPrzebiegu& g) { return g.sukces; });
        // Through a proxy the server itself cannot be tried; the groups are named instead.
        if (wszystkieNieudane && !proxy_ && !odciety) {
            p.serwerNieodpowiada = !ProbaPolaczenia(hostSerwera_, std::chrono::milliseconds(3000));
        }
        NaGlownym([p = std::move(p)](TUsluga& u) { u.KoniecPrzebiegu(p); });
    }

    // The running engine; set and read on the engine thread only.
    const TPobieracz* pobieracz = nullptr;
    std::atomic<bool> odciety{false};   // the service stops: drop notifications
    std::atomic<bool> zakonczony{false};  // the engine thread has finished its pass

private:
    template <typename F>
    void NaGlownym(F f) {
        if (odciety) return;
        QMetaObject::invokeMethod(
            usluga_,
            [this, &f] {
                if (!odciety) f(*usluga_);
            },
            Qt::BlockingQueuedConnection);
    }

    TUsluga* usluga_;
    std::string hostSerwera_;
    bool proxy_;
};

TUsluga::TUsluga(KonfiguracjaUslugi konfiguracja, InterfejsRejestru& rejestr, QObject* rodzic)
    : QObject(rodzic), konfiguracja_(std::move(konfiguracja)), rejestr_(rejestr), serwer_(*this) {
    initTimer_.setSingleShot(true);
    initTimer_.setInterval(konfiguracja_.opoznienieStartuMs);
    connect(&initTimer_, &QTimer::timeout, this, &TUsluga::Inicjalizacja);
    polaczenie_.setSingleShot(true);
    connect(&polaczenie_, &QTimer::timeout, this, &TUsluga::PolaczenieTimer);
    connect(&dns_, &TestDns::zakonczony, this, [this](bool osiagalny) {
        if (konczy_) return;
        if (!osiagalny) {
            Loguj("Brak polaczenia z serwerem nazw");
            Dymek(awarie_.PoTescie(false));
            UstawPolaczenie(konfiguracja_.ponowienieTestuMs);
            return;
        }
        (void)awarie_.PoTescie(true);
        StartPass(false);
    });
}

TUsluga::~TUsluga() {
    // Only reached with no engine thread left (see Zakoncz).
    if (watek_.joinable()) watek_.join();
}

void TUsluga::Loguj(std::string_view linia) const {
    if (konfiguracja_.log) konfiguracja_.log(linia);
}

void TUsluga::Uruchom() { initTimer_.start(); }

void TUsluga::UstawPolaczenie(int ms) {
    polaczenie_.setInterval(ms);
    polaczenie_.start();
    Loguj("Polaczenie: " + std::to_string(ms) + " ms");
}

void TUsluga::Inicjalizacja() {
    const fs::path& d = konfiguracja_.katalogDanych;
    katalogPobranych_ = d / "Pobrane" / "";
    std::error_code ec;
    for (const fs::path& f : {d, katalogPobranych_, d / "Settings", d / "Backup", d / "Log", d / "Data",
                              d / "Settings" / "Cache"}) {
        fs::create_directories(f, ec);
    }
    katalogInstalacji_ = KatalogInstalacji(rejestr_, konfiguracja_.katalogProgramuDomyslny);

    // Held for the service's life: tools that find it held leave settings.db's
    // encryption alone, since this process keeps a connection to the file.
    auto obecnosc = BlokadaPliku::Zajmij(PlikBlokadyUslugi(d), std::chrono::milliseconds(0));
    if (!obecnosc) {
        emit blad(QString::fromStdString("Inna usługa AktSRV używa tego katalogu danych: " + obecnosc.error()));
        return;
    }
    obecnosc_.emplace(std::move(*obecnosc));

    UstawieniaKontroli uk;
    uk.katalogDanych = d;
    uk.haslo = HasloBazy(rejestr_);
    uk.szyfruj = CzytajRejestr(rejestr_, "Encrypt") == "1";
    uk.log = [this](std::string_view l) { Loguj(l); };
    auto baza = OtworzZKontrola(uk);
    if (!baza) {
        emit blad(QString::fromStdString("Nie mogę otworzyć bazy ustawień: " + baza.error()));
        return;
    }
    stanBazy_ = baza->stan;
    baza_.emplace(std::move(baza->baza));
    UtworzTabeleUslugi(*baza_);
    (void)CzytajRejestr(rejestr_, "DebugLvl_Write");  // read as the old service did; not used

    UstawPolaczenie(konfiguracja_.pierwszyTerminMs);
    ApplySettings();

    std::string bladSerwera;
    if (!serwer_.Nasluchuj(konfiguracja_.port, bladSerwera)) {
        emit blad(QString::fromStdString("Nie mogę nasłuchiwać na 127.0.0.1:" + std::to_string(konfiguracja_.port) +
                                         ": " + bladSerwera));
        return;
    }
    Loguj("Nasluchuje na 127.0.0.1:" + std::to_string(serwer_.Port()));
    emit gotowa();
}

void TUsluga::ApplySettings() { ZastosujUstawienia(rejestr_, ustawienia_); }

void TUsluga::SendSettings() {
    const auto wartosci = WartosciUstawien(ustawienia_);
    for (std::size_t n = 0; n < wartosci.size(); ++n) {
        serwer_.Rozglos("SET " + std::to_string(n) + " " + wartosci[n]);
        if (ustawienia_.pobieranie) serwer_.Rozglos("POBIERAM");
    }
}

void TUsluga::PolaczenieTimer() {
    polaczenie_.stop();
    if (konczy_ || dns_.Trwa()) return;
    if (PrzebiegTrwa()) {
        zaleglyPrzebieg_ = true;
        return;
    }
    if (ustawienia_.testPolaczenia) {
        dns_.Start(NazwaHostaSerwera(SerwerDanych(rejestr_)), SerwerDns(rejestr_));
        return;
    }
    StartPass(false);
}

void TUsluga::StartPass(bool reczny) {
    if (konczy_ || !baza_) return;
    if (PrzebiegTrwa()) {
        zaleglyPrzebieg_ = true;
        zaleglyReczny_ = zaleglyReczny_ || reczny;
        Loguj("Przebieg trwa: nastepny po nim");
        return;
    }
    const FormatyLokalne formaty = FormatyLokalne::zProcesu();
    KonfiguracjaPobieracza k;
    k.przelacznik = false;
    k.polaczenie.proxyWlaczone = ustawienia_.proxy;
    k.polaczenie.proxyPort = ustawienia_.proxyPort;
    k.polaczenie.proxyHost = ustawienia_.proxyAdres;
    k.katalogPobranych = katalogPobranych_;
    k.hostSerwera = SerwerDanych(rejestr_);
    k.katalogDanych = konfiguracja_.katalogDanych;
    k.katalogProgramu = katalogInstalacji_;
    k.katalogTymczasowy = fs::temp_directory_path();
    k.wersja = konfiguracja_.wersja;
    k.aktualizacjaAutomatyczna = reczny || ustawienia_.automatyczna;
    k.plikLogu = NazwaPlikuLoguWatku(TerazLokalnie(), formaty);
    k.logSzczegolowy = true;
    k.logCzasow = true;
    k.hasloBazy = HasloBazy(rejestr_);
    k.limity.tekst = LimitOdpowiedziTekstowej(rejestr_);
    k.szyfrujBaze = CzytajRejestr(rejestr_, "Encrypt") == "1";
    k.formaty = formaty;

    auto host = std::make_shared<HostUslugi>(this, k.hostSerwera, k.polaczenie.proxyWlaczone);
    host_ = host;
    polaczenie_.stop();
    Loguj(std::string("Przebieg: start") + (reczny ? " (reczny)" : ""));
    watek_ = std::thread([this, host, k = std::move(k)]() mutable {
        {
            TPobieracz pobieracz(std::move(k), *host, std::make_shared<TrasyMagazynu>(false));
            host->pobieracz = &pobieracz;
            pobieracz.WykonajPrzebieg();
            host->pobieracz = nullptr;
        }
        host->zakonczony = true;
        if (!host->odciety) QMetaObject::invokeMethod(this, &TUsluga::PrzebiegZakonczony, Qt::QueuedConnection);
    });
    ustawienia_.pobieranie = true;
    serwer_.Rozglos("POBIERAM");
}

void TUsluga::PrzebiegZakonczony() {
    // While stopping, Zakoncz joins the engine thread itself.
    if (konczy_ || !watek_.joinable() || !host_ || !host_->zakonczony) return;
    watek_.join();
    host_.reset();
    Loguj("Przebieg: koniec");
    if (ustawienia_.pobieranie) {
        // The engine ended without its end-of-pass notification.
        KoniecPrzebiegu(std::nullopt);
    }
    // Nor may a pass that never chose its delay leave the schedule stopped for good.
    if (!polaczenie_.isActive()) UstawPolaczenie(Ms(kNastepnyPrzebieg));
    auto zmiany = std::move(poPrzebiegu_);
    poPrzebiegu_.clear();
    for (auto& z : zmiany) z();
    if (zaleglyPrzebieg_) {
        const bool reczny = zaleglyReczny_;
        zaleglyPrzebieg_ = zaleglyReczny_ = false;
        StartPass(reczny);
    }
}

void TUsluga::PokazURL(int rodzaj, const std::string& tekst) {
    serwer_.Rozglos("URL " + std::to_string(rodzaj) + " " + tekst);
}

void TUsluga::UstawTimer(std::int32_t ms) { UstawPolaczenie(ms); }

void TUsluga::Zabij() { serwer_.Rozglos("KILL"); }

void TUsluga::KoniecPrzebiegu(const std::optional<PodsumowaniePrzebiegu>& podsumowanie) {
    ustawienia_.pobieranie = false;
    PiszRejestr(rejestr_, "Aktualizacja", "0");
    // SET 0 and SET 1 tell the tray when data last arrived. A pass that fetched no
    // group (server down, updating switched off) leaves them as they were.
    if (podsumowanie && std::any_of(podsumowanie->grupy.begin(), podsumowanie->grupy.end(),
                                    [](const WynikGrupyPrzebiegu& g) { return g.sukces; })) {
        ZapiszOstatniaAktualizacje();
    }
    ApplySettings();
    SendSettings();
    if (podsumowanie) {
        WynikPrzebieguDlaUzytkownika w;
        w.serwerNieodpowiada = podsumowanie->serwerNieodpowiada;
        for (const auto& g : podsumowanie->grupy) {
            if (!g.sukces) w.nieudaneGrupy.push_back(g.grupa);
        }
        Dymek(awarie_.PoPrzebiegu(w));
    }
    serwer_.Rozglos("POBRALEM");
}

void TUsluga::ZapiszOstatniaAktualizacje() {
    // The same texts the investment-list download writes: the day as day text, the
    // time in the long time format.
    const CzasLokalny teraz = TerazLokalnie();
    const bool zapisane =
        PiszRejestr(rejestr_, "LastUpdate_Data", DzienNaTekst(DzienZDaty(teraz.rok, teraz.miesiac, teraz.dzien))) &&
        PiszRejestr(rejestr_, "LastUpdate_Time", FormatujCzasDlugi(teraz, FormatyLokalne::zProcesu()));
    if (!zapisane) Loguj("Błąd zapisu do rejestru : LastUpdate_Data");
}

void TUsluga::Dymek(const std::optional<std::string>& tresc) {
    if (!tresc) return;
    Loguj("Dymek: " + *tresc);
    serwer_.Rozglos("URL 4 " + *tresc);
}

void TUsluga::ForceFullCheck() {
    if (!baza_) return;
    baza_->WykonajSQL("Update LstGrp SET ChngDT='2000-01-01', DateZP='2000-01-01'");
    baza_->WykonajSQL("Update Indeks SET R10='2011-10-10', R7='0', R8='0'");
}

std::optional<BlokadaMagazynu> TUsluga::ZablokujMagazynPolecenia(const Wynik<fs::path>& plik, std::string_view polecenie) {
    if (!plik) return std::nullopt;
    // Another program (tamrisk-update, the setup program) may be writing the store. The
    // command runs on the main thread, so it waits only briefly and is then dropped.
    auto blokada = ZajmijMagazyn(plik->parent_path(), kCzasNaBlokadeUslugi);
    if (!blokada) {
        Loguj(std::string(polecenie) + " pominięte: " + blokada.error());
        return std::nullopt;
    }
    return std::move(*blokada);
}

void TUsluga::RollBackDays(std::int64_t dni) {
    if (PrzebiegTrwa()) {
        poPrzebiegu_.push_back([this, dni] { RollBackDays(dni); });
        return;
    }
    auto plik = SciezkaDataDb(konfiguracja_.katalogDanych, kGrupaAviva);
    auto blokada = ZablokujMagazynPolecenia(plik, "COFNIJ");
    if (blokada) {
        auto w = CofnijDniMagazynu(*plik, dni);
        if (!w) {
            Loguj("COFNIJ: " + w.error());
        } else if (w->plikIstnieje && baza_) {
            if (auto i = PrzepiszIndeksGrupy(*baza_, konfiguracja_.katalogDanych, kGrupaAviva,
                                             konfiguracja_.katalogDanych / "Log" / "AktSRV.xml");
                !i) {
                Loguj("COFNIJ: " + i.error());
            }
        }
    }
    ForceFullCheck();
    UstawPolaczenie(500);
}

void TUsluga::DeleteInstrument(std::int64_t id) {
    if (PrzebiegTrwa()) {
        poPrzebiegu_.push_back([this, id] { DeleteInstrument(id); });
        return;
    }
    auto plik = SciezkaDataDb(konfiguracja_.katalogDanych, kGrupaAviva);
    auto blokada = ZablokujMagazynPolecenia(plik, "KASUJ");
    if (blokada) {
        auto w = KasujInstrumentMagazynu(*plik, id);
        if (!w) {
            Loguj("KASUJ: " + w.error());
        } else if (w->plikIstnieje && baza_) {
            if (auto i = PrzepiszIndeksGrupy(*baza_, konfiguracja_.katalogDanych, kGrupaAviva,
                                             konfiguracja_.katalogDanych / "Log" / "AktSRV.xml");
                !i) {
                Loguj("KASUJ: " + i.error());
            }
            (void)baza_->Wykonaj("DELETE FROM Indeks WHERE Lp=?", {id});
        }
    }
    ForceFullCheck();
    UstawPolaczenie(500);
}

void TUsluga::SetGroupWatched(const std::string& nazwa, bool wlacz) {
    if (!baza_) return;
    // The name comes from a client: bound, never pasted into the statement.
    (void)baza_->Wykonaj(wlacz ? "UPDATE LstGrp SET WL='1' WHERE Name=?" : "UPDATE LstGrp SET WL='0' WHERE Name=?",
                         {nazwa});
}

// --- commands ---------------------------------------------------------------------

void TUsluga::NowyKlient() { SendSettings(); }

void TUsluga::Pobierz() { StartPass(true); }

void TUsluga::PobierzMax() {
    ForceFullCheck();
    StartPass(true);
}

std::string TUsluga::Regw(const std::string& nazwa, const std::string& wartosc) {
    if (!NazwaDozwolonaDlaREGW(nazwa)) return "Niedozwolone ustawienie: " + nazwa;
    if (!PiszRejestr(rejestr_, nazwa, wartosc)) Loguj("Błąd zapisu do rejestru : " + nazwa);
    ApplySettings();
    SendSettings();
    return {};
}

void TUsluga::Cofnij(std::int64_t dni) { RollBackDays(dni); }

void TUsluga::Kasuj(std::int64_t id) { DeleteInstrument(id); }

void TUsluga::Akt(bool wlacz, const std::string& grupa) { SetGroupWatched(grupa, wlacz); }

std::string TUsluga::DataICzas() {
    const auto teraz = TerazLokalnie();
    const auto formaty = FormatyLokalne::zProcesu();
    return FormatujDateKrotka(teraz, formaty) + " " + FormatujCzasDlugi(teraz, formaty);
}

// --- stop -------------------------------------------------------------------------

bool TUsluga::Zakoncz(std::chrono::milliseconds limit) {
    // Once only: the wait below serves events, and whatever they start must not stop
    // the service a second time (joining a thread the first stop already joined).
    if (konczy_) return !watek_.joinable();
    konczy_ = true;
    initTimer_.stop();
    polaczenie_.stop();
    serwer_.Zamknij();
    bool wolny = true;
    if (watek_.joinable()) {
        host_->odciety = true;
        const QDeadlineTimer termin(limit);
        // Keep serving the engine's blocking notifications (they are dropped now),
        // so the engine can reach its end if it is close to it.
        while (!host_->zakonczony && !termin.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!host_->zakonczony) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (host_->zakonczony) {
            if (watek_.joinable()) watek_.join();
        } else {
            wolny = false;
        }
    }
    if (wolny) baza_.reset();
    return wolny;
}

}  // namespace tamrisk
