/*
 * Runs one update pass. Cialo builds the pass's log, its request client and its settings database
 * connection, walks the watched groups in PobierzLstInw, then hands the next delay to the host and
 * calls the termination handler. Start runs Cialo on a new thread, WykonajPrzebieg runs it on the
 * caller's, and the destructor joins the thread. Each group goes through PobierzDaneNew with the
 * creator's TrasyDanych; its outcome is appended to wyniki_, and zaktualizowane_ is passed along
 * to collect updated entries.
 */
#include "engine/pobieracz.h"

#include <algorithm>
#include <stdexcept>

#include "engine/investment_list.h"
#include "store/opening.h"

namespace tamrisk {

std::string NazwaPlikuLoguWatku(const CzasLokalny& start, const FormatyLokalne& formaty) {
    // The same rule as the log writer's own name builder, relative to the data root.
    return PlikLoguSilnika("", start, formaty).string();
}

// Rejects empty names, "." and "..", and any name containing '/', '\\' or NUL, so "a/b" fails and
// "FUND" passes as a single folder under Data/.
bool BezpiecznaNazwaGrupy(std::string_view nazwa) {
    return !nazwa.empty() && nazwa != "." && nazwa != ".." && nazwa.find('/') == std::string_view::npos &&
           nazwa.find('\\') == std::string_view::npos && nazwa.find('\0') == std::string_view::npos;
}

TPobieracz::TPobieracz(KonfiguracjaPobieracza konfiguracja, HostSilnika& host, std::shared_ptr<TrasyDanych> trasy)
    : konfiguracja_(std::move(konfiguracja)), host_(host), trasy_(std::move(trasy)) {
    // A null trasy is replaced with the bare TrasyDanych, so Cialo can always dereference trasy_.
    if (!trasy_) trasy_ = std::make_shared<TrasyDanych>();
}

// Joining here keeps the thread, whose lambda uses this, from outliving the object.
TPobieracz::~TPobieracz() { Czekaj(); }

void TPobieracz::UstawZakonczenie(std::function<void()> zakonczenie) { zakonczenie_ = std::move(zakonczenie); }

void TPobieracz::Start() {
    // A joinable thread means Start already ran, so through Start the pass runs at most once per
    // object.
    if (watek_.joinable()) return;
    watek_ = std::thread([this] { Cialo(); });
}

void TPobieracz::Czekaj() {
    if (watek_.joinable()) watek_.join();
}

void TPobieracz::WykonajPrzebieg() { Cialo(); }

void TPobieracz::Cialo() {
    // Without creator-given formats, they are read from the process locale on the thread running
    // the pass.
    const FormatyLokalne formaty = konfiguracja_.formaty.value_or(FormatyLokalne::zProcesu());
    const std::int64_t start = TikiMs();

    // Log file writes and error lines are routed through the host; the log object lives only for
    // this pass.
    LogSilnika log(
        konfiguracja_.katalogDanych / konfiguracja_.plikLogu, konfiguracja_.logSzczegolowy, konfiguracja_.logCzasow,
        formaty, konfiguracja_.zegar,
        [this](const std::filesystem::path& plik, const std::string& linia) { host_.ZapiszLinieLogu(plik, linia); },
        [this](const std::string& linia) { host_.LiniaBledu({linia}); });
    const bool mierzony = log.szczegolowy() || log.czasow();

    KonfiguracjaPolaczenia polaczenie;
    polaczenie.hostSerwera = konfiguracja_.hostSerwera;
    polaczenie.polaczenie = konfiguracja_.polaczenie;
    polaczenie.ciasteczka = konfiguracja_.ciasteczka;
    polaczenie.limity = konfiguracja_.limity;
    polaczenie.ciszaMaks = konfiguracja_.ciszaMaks;
    KlientSerwera::Obserwator obserwator;
    obserwator.log = [&log](const std::string& linia) { log.ZapiszLog(linia); };
    obserwator.maksPostepu = [this](std::int64_t n) { host_.MaksPostepu(n); };
    obserwator.pozycjaPostepu = [this](std::int64_t n) { host_.PozycjaPostepu(n); };
    // The client and log are locals that the observer lambdas and the context refer to, so both
    // must stay in scope for every use below.
    KlientSerwera klient(polaczenie, obserwator);

    // The two-hour default stands when the database cannot be opened or automatic updating is off.
    std::int32_t opoznienie = Ms(kNastepnyPrzebieg);
    opoznienie_ = opoznienie;
    if (mierzony) log.ZapiszLog("<P>Thread " + std::to_string(kRozmiarNaglowka));
    try {
        // A pass never converts the file: other connections (the service's, the
        // tray's) may be open to it.
        auto baza = OtworzUstawieniaSilnika(SciezkaBazyUstawien(konfiguracja_.katalogDanych),
                                            konfiguracja_.hasloBazy, konfiguracja_.szyfrujBaze,
                                            ZmianaSzyfrowania::Pomin);
        if (baza) {
            // The context starts with the default delay; group procedures may change
            // opoznienieNastepnego, and the last value set is what the pass reports.
            KontekstSilnika k{*baza, log, klient, host_, konfiguracja_.katalogDanych,
                              formaty, {}, Ms(kNastepnyPrzebieg)};
            k.czasNaMagazyn = konfiguracja_.czasNaMagazyn;
            if (konfiguracja_.aktualizacjaAutomatyczna) {
                PobierzLstInw(k);
            } else if (log.szczegolowy()) {
                log.ZapiszLog("Aktualizacja automatyczna wylaczona");
            }
            opoznienie = k.opoznienieNastepnego;
        } else if (konfiguracja_.aktualizacjaAutomatyczna) {
            // No connection: the pass's first statement is what fails, and is logged as such.
            if (mierzony) log.ZapiszLog("<P>PobierzLstInw");
            // Without a database the open error is logged in the same EXCEPT form PobierzLstInw
            // uses, inside its own timing tags.
            log.ZapiszLog("EXCEPT Line 2293: " + baza.error());
            if (mierzony) log.ZapiszLog("</P>PobierzLstInw 0ms");
        } else if (log.szczegolowy()) {
            log.ZapiszLog("Aktualizacja automatyczna wylaczona");
        }
        opoznienie_ = opoznienie;
        if (log.szczegolowy()) log.ZapiszLog("Timer: " + std::to_string(opoznienie));
        // The timer and the end notice are reached only when nothing threw; the termination
        // handler below runs either way.
        host_.UstawTimer(opoznienie);
        host_.KoniecPrzebiegu();
        // The connection closed when `baza` went out of scope above.
        if (mierzony) log.ZapiszLog("</P>Thread " + std::to_string(TikiMs() - start) + "ms");
    } catch (const std::exception& e) {
        log.ZapiszLog(std::string("EXCEPT Line 4932: ") + e.what());
    }
    if (zakonczenie_) zakonczenie_();
}

void TPobieracz::PobierzLstInw(KontekstSilnika& k) {
    OdcinekLogu odcinek(k.log, "PobierzLstInw", {}, k.mierzony());
    try {
        // The first entry is the heading line, so more than one entry means something was added
        // during the groups.
        zaktualizowane_ = {"Zaktualizowano :;"};
        wyniki_.clear();

        auto t = k.baza.Zapytanie("Select * From LstGrp Where (WL=1) order by Name");
        if (!t) {
            k.Loguj("EXCEPT Line 2293: " + t.error());
            return;
        }
        typIndeksOfLstInw grupy;
        // Only Name and G3 are read from each row, and both new-data flags start true for every
        // group.
        for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
            LstInw_Index g;
            g.pola[LstInw_Index::Name] = t->Pole("Name");
            g.pola[LstInw_Index::G3] = t->Pole("G3");
            g.noweDane = true;
            g.noweArchiwum = true;
            grupy.push_back(std::move(g));
        }
        // The count is logged as size minus one, so an empty LstGrp logs -1.
        k.LogujSz("Count of IndeksOfLst: " + std::to_string(static_cast<long long>(grupy.size()) - 1));

        for (const auto& g : grupy) {
            const std::string& nazwa = g.nazwa();
            k.LogujSz("* * * * * * * * Sprawdzam * * * * * * * * " + nazwa);
            // The name comes from the server's list and becomes a folder: one that
            // would leave Data/ is refused instead of created.
            if (!BezpiecznaNazwaGrupy(nazwa)) {
                k.Loguj("EXCEPT Line 2293: group name is not a folder name: " + nazwa);
                wyniki_.push_back({nazwa, false, {}});
                continue;
            }
            std::error_code ec;
            // A creation error is swallowed through ec, and the group is still attempted.
            std::filesystem::create_directories(k.katalogGrupy(nazwa), ec);

            const WynikGrupy w = PobierzDaneNew(k, *trasy_, nazwa, g.pola[LstInw_Index::G3], true, zaktualizowane_);
            // A finish text decides success through KoniecUdany ("pobrałem Full" succeeds, "Nie
            // pobrałem danych Full" fails); without one the group's own sukces flag is used.
            wyniki_.push_back({nazwa, w.koniec ? KoniecUdany(*w.koniec) : w.sukces, w.koniec.value_or("")});

            (void)ZapiszGrupePoPrzebiegu(k.baza, g);
            k.LogujSz("Sprawdzone dane : " + nazwa);
        }

        if (zaktualizowane_.size() > 1) {
            k.host.ZaktualizowaneGrupy(zaktualizowane_);
            // A "#"-list: every entry, the heading line included, ends with its "#"
            // (the tray ignores text after the last one).
            std::string polaczone;
            // Example: {"Zaktualizowano :;", "A"} joins to "Zaktualizowano :;#A#".
            for (const std::string& wpis : zaktualizowane_) polaczone += wpis + "#";
            k.host.PokazURL(5, polaczone);
        }
    } catch (const std::exception& e) {
        k.Loguj(std::string("EXCEPT Line 2293: ") + e.what());
    }
}

}  // namespace tamrisk
