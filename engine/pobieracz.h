#pragma once

// `TPobieracz`: one update pass over the watched groups (LstGrp rows with WL = 1),
// on a thread of its own or on the caller's.
//
// Lifecycle: construct with the configuration and the host, optionally set the
// termination handler, Start(); the pass runs once and ends. The creator owns the
// object: the destructor waits for a running pass to end (there is no way to cancel
// one). A new pass needs a new object. Two engines share nothing but the process-wide
// log nesting level.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "common/locale_formats.h"
#include "engine/blokada_magazynu.h"
#include "engine/host_silnika.h"
#include "engine/opoznienia.h"
#include "engine/konfiguracja_polaczenia.h"
#include "engine/pobierz_dane_new.h"

namespace tamrisk {

struct KonfiguracjaPobieracza {
    bool przelacznik = false;  // the creator's first switch; kept, not used
    UstawieniaPolaczenia polaczenie;
    std::filesystem::path katalogPobranych;  // kept, not used
    std::string wersja;                      // kept, not used ("8_2_0" in the setup program)
    std::filesystem::path katalogDanych;     // `KatalogDanych`, ends with '/'
    std::filesystem::path katalogProgramu;   // kept, not used
    std::filesystem::path katalogTymczasowy;  // `KatalogTymczasowy`
    bool aktualizacjaAutomatyczna = true;    // `AktualizacjaAutomatyczna`
    std::string plikLogu;                    // `PlikLogu`, relative to the data root
    bool logSzczegolowy = true;              // `LogSzczegolowy`
    bool logCzasow = true;                   // `LogCzasow`
    std::shared_ptr<MagazynCiasteczek> ciasteczka;

    // Plain values the host reads from its settings (the engine reads no registry).
    std::string hostSerwera;   // `DataServer`: "host" or "host:port"
    std::string hasloBazy;     // `DbPassPhrase`
    bool szyfrujBaze = false;  // "Encrypt" == "1"; the pass opens the file as it is, never converts
    LimityOdpowiedzi limity;
    std::chrono::milliseconds ciszaMaks{kCiszaMaks};
    // How long a write to a group's store waits for another program writing it.
    std::chrono::milliseconds czasNaMagazyn = kCzasNaBlokadeMagazynu;

    // The user's formats; when empty they are read from the process locale on the
    // engine thread at the start of the pass.
    std::optional<FormatyLokalne> formaty;
    ZegarLokalny zegar = TerazLokalnie;
};

// The log file name the setup program and the service give the engine:
// "Log/Thread_" + date + "_" + time, ":" and "-" removed, + ".xml".
std::string NazwaPlikuLoguWatku(const CzasLokalny& start, const FormatyLokalne& formaty);

// How each group of the pass ended.
struct WynikGrupyPrzebiegu {
    std::string grupa;
    bool sukces = false;
    std::string koniec;  // finish text, empty when none
};

class TPobieracz {
public:
    // `trasy` is the quotation-store side of the pass, chosen by the creator: the setup
    // program's route is TrasyMagazynu(true, zegar) (engine/quotes/trasy_magazynu.h),
    // the service's TrasyMagazynu(false). Null gives the bare TrasyDanych, which has
    // no archive code.
    TPobieracz(KonfiguracjaPobieracza konfiguracja, HostSilnika& host, std::shared_ptr<TrasyDanych> trasy);
    ~TPobieracz();
    TPobieracz(const TPobieracz&) = delete;
    TPobieracz& operator=(const TPobieracz&) = delete;

    // Runs on the engine thread after the pass; a UI host hands it to its UI thread.
    void UstawZakonczenie(std::function<void()> zakonczenie);

    // Starts the pass on a new thread; a second call does nothing.
    void Start();
    // Waits until the pass started by Start() has ended.
    void Czekaj();
    // Runs the pass on the calling thread (command-line use, tests).
    void WykonajPrzebieg();

    // Results, valid after the pass.
    std::int32_t OpoznienieNastepnego() const { return opoznienie_.load(); }
    const std::vector<std::string>& Zaktualizowane() const { return zaktualizowane_; }
    const std::vector<WynikGrupyPrzebiegu>& WynikiGrup() const { return wyniki_; }

private:
    void Cialo();
    void PobierzLstInw(KontekstSilnika& k);

    KonfiguracjaPobieracza konfiguracja_;
    HostSilnika& host_;
    std::shared_ptr<TrasyDanych> trasy_;
    std::function<void()> zakonczenie_;
    std::thread watek_;
    std::atomic<std::int32_t> opoznienie_{Ms(kNastepnyPrzebieg)};
    std::vector<std::string> zaktualizowane_;
    std::vector<WynikGrupyPrzebiegu> wyniki_;
};

// A group name becomes a folder under Data/: it must be one plain path component.
bool BezpiecznaNazwaGrupy(std::string_view nazwa);

}  // namespace tamrisk
