#pragma once

// `TTamUpd_SVC`: the background update service. Owns the schedule timer
// (`Polaczenie`), the settings record, the one settings.db connection, the command
// server and the update pass in progress.
//
// Threading: the object lives on the main thread, which runs the Qt event loop;
// timers, commands and the database all run there. Each pass runs the engine on a
// std::thread of its own; the engine's notifications (show-URL, set-timer, kill,
// end of pass) are run on the main thread while the engine thread waits
// (Qt::BlockingQueuedConnection).
//
// Two passes never run at once: two engines would write the same data.db files. A
// pass ordered while one runs (a command or the timer) follows when it ends; the
// administrative changes of the "Aviva" store wait for the end of the pass too.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/blokada_magazynu.h"
#include "engine/opoznienia.h"
#include "platform/registry.h"
#include "service/dns.h"
#include "service/kontrola_bazy.h"
#include "service/powiadomienia_awarii.h"
#include "service/serwer_polecen.h"
#include "service/ustawienia.h"
#include "engine/pobieracz.h"
#include "store/database.h"

namespace tamrisk {

struct KonfiguracjaUslugi {
    std::filesystem::path katalogDanych;          // data root, ends with '/'
    std::filesystem::path katalogProgramuDomyslny;  // when `Katalog` is too short
    std::uint16_t port = kDomyslnyPortUslugi;
    std::string wersja = "0.1.0";                 // the service's own file version
    int opoznienieStartuMs = Ms(kOpoznienieStartuUslugi);  // `InitTimer`
    int pierwszyTerminMs = Ms(kPierwszyTerminUslugi);      // `Polaczenie` after start
    int ponowienieTestuMs = Ms(kPoBrakuSerweraNazw);       // `Polaczenie` after a failed reachability test
    // One diagnostic line (the service writes them to stderr: the journal under systemd).
    std::function<void(std::string_view)> log;
};

class HostUslugi;

// How long COFNIJ and KASUJ wait for another program writing the store: they run on
// the main thread, which must keep serving clients.
inline constexpr std::chrono::milliseconds kCzasNaBlokadeUslugi{3000};

// How a pass ended, gathered on the engine thread when it reports its end.
struct PodsumowaniePrzebiegu {
    std::vector<WynikGrupyPrzebiegu> grupy;
    bool serwerNieodpowiada = false;  // every group failed and the server refused a connection
};

class TUsluga : public QObject, public ObslugaPolecen {
    Q_OBJECT
public:
    TUsluga(KonfiguracjaUslugi konfiguracja, InterfejsRejestru& rejestr, QObject* rodzic = nullptr);
    ~TUsluga() override;

    // The start handler: arms `InitTimer`; initialisation and the command server follow.
    void Uruchom();

    // Stop: closes the command server and the database. A pass in progress is given
    // up to `limit` to end (its notifications are still served meanwhile, but they
    // no longer reach clients or the schedule). True when no engine thread is left;
    // false means one still runs and the process must end without destroying this
    // object (std::_Exit): the engine's files stay whole because its database writes
    // are transactions and its store builds are renamed into place only when done.
    bool Zakoncz(std::chrono::milliseconds limit);

    // State, for the program's messages and for tests.
    std::uint16_t Port() const { return serwer_.Port(); }
    bool PrzebiegTrwa() const { return watek_.joinable(); }
    int InterwalPolaczenia() const { return polaczenie_.interval(); }
    bool PolaczenieAktywne() const { return polaczenie_.isActive(); }
    const UstawieniaUslugi& Ustawienia() const { return ustawienia_; }
    std::optional<StanKontroli> StanBazy() const { return stanBazy_; }

    // ObslugaPolecen (main thread).
    void NowyKlient() override;
    void Pobierz() override;
    void PobierzMax() override;
    std::string Regw(const std::string& nazwa, const std::string& wartosc) override;
    void Cofnij(std::int64_t dni) override;
    void Kasuj(std::int64_t id) override;
    void Akt(bool wlacz, const std::string& grupa) override;
    std::string DataICzas() override;

signals:
    // Initialisation done and the command server listens (Port() is valid).
    void gotowa();
    // Initialisation failed; the service cannot run.
    void blad(QString komunikat);

private:
    friend class HostUslugi;

    void Inicjalizacja();
    void PolaczenieTimer();
    void StartPass(bool reczny);
    void PrzebiegZakonczony();
    void ForceFullCheck();
    void ApplySettings();
    void SendSettings();
    // The writer's lock of the store behind `plik` for COFNIJ/KASUJ; none (with a log
    // line naming `polecenie`) when there is no such store or another writer keeps it.
    std::optional<BlokadaMagazynu> ZablokujMagazynPolecenia(const Wynik<std::filesystem::path>& plik,
                                                            std::string_view polecenie);
    void RollBackDays(std::int64_t dni);
    void DeleteInstrument(std::int64_t id);
    void SetGroupWatched(const std::string& nazwa, bool wlacz);
    void UstawPolaczenie(int ms);
    void Loguj(std::string_view linia) const;

    // Engine notifications, on the main thread.
    void PokazURL(int rodzaj, const std::string& tekst);
    void UstawTimer(std::int32_t ms);
    void Zabij();
    void KoniecPrzebiegu(const std::optional<PodsumowaniePrzebiegu>& podsumowanie);
    void ZapiszOstatniaAktualizacje();
    void Dymek(const std::optional<std::string>& tresc);

    KonfiguracjaUslugi konfiguracja_;
    InterfejsRejestru& rejestr_;
    UstawieniaUslugi ustawienia_;
    std::filesystem::path katalogPobranych_;
    std::filesystem::path katalogInstalacji_;
    std::optional<Baza> baza_;
    std::optional<StanKontroli> stanBazy_;
    QTimer initTimer_;
    QTimer polaczenie_;
    TestDns dns_;
    PowiadomieniaAwarii awarie_;
    SerwerPolecen serwer_;

    std::thread watek_;
    std::shared_ptr<HostUslugi> host_;
    bool zaleglyPrzebieg_ = false;      // a pass was ordered while one ran
    bool zaleglyReczny_ = false;        // ... and one of the orders was manual
    std::vector<std::function<void()>> poPrzebiegu_;  // changes waiting for the end of the pass
    bool konczy_ = false;
    std::optional<BlokadaPliku> obecnosc_;  // PlikBlokadyUslugi, held while the service runs
};

}  // namespace tamrisk
