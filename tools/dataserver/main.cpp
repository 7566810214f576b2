// tamrisk-dataserver: generates a sample data folder and serves it on 127.0.0.1 with the
// data server's protocol, so the engine, the programs and their tests have a server to
// talk to. See tools/README.md.

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/dataserver/folder_danych.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/kalendarz.h"
#include "tools/dataserver/serwer.h"

namespace ds = tamrisk::dataserver;

namespace {

constexpr std::string_view kPomoc =
    "Użycie:\n"
    "  tamrisk-dataserver generate --out DIR [--seed N] [--from RRRR-MM-DD] [--to RRRR-MM-DD]\n"
    "                              [--size small|large]\n"
    "  tamrisk-dataserver serve --data DIR [--port N] [--today RRRR-MM-DD]\n"
    "                           [--fault ENDPOINT=TRYB]... [--stall-ms N]\n"
    "\n"
    "serve wypisuje numer portu w pierwszym wierszu standardowego wyjścia.\n"
    "Tryby awarii: brak-end zly-skrot skrot-bez-2 msg http-500 cisza urwane pusta zip-pusty\n"
    "  zip-uszkodzony zip-kropki zip-absolutna zip-dowiazanie bez-wierszy dubel-grupy\n"
    "  krotkie-wiersze przekierowanie\n"
    "Sterowanie (na tym samym porcie): POST /control/advance-day [days=N], POST /control/today date=,\n"
    "  POST /control/fault endpoint= mode= [count=N], GET /control/state\n";

// Returns exit code 2, the same as usage errors, so callers can write "return Blad(...)".
int Blad(const std::string& komunikat) {
    std::cerr << "tamrisk-dataserver: " << komunikat << "\n";
    return 2;
}

// Succeeds only when the whole text is consumed: "12x", "" and a leading '+' fail, and
// out-of-range numbers fail through from_chars' error code.
bool Liczba(std::string_view t, long long& wynik) {
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), wynik);
    return ec == std::errc{} && p == t.data() + t.size();
}

// "--name value" pairs after the subcommand; repeated names keep every value.
struct Argumenty {
    std::vector<std::pair<std::string, std::string>> pary;
    std::string blad;

    // The last occurrence wins, so "--seed 1 --seed 2" gives "2".
    std::optional<std::string> Jeden(const std::string& nazwa) const {
        std::optional<std::string> w;
        for (const auto& [n, v] : pary) {
            if (n == nazwa) w = v;
        }
        return w;
    }
};

// Starts at 2 to skip the program name and the subcommand. Every option takes exactly one value.
// Parsing stops at the first unknown name or missing value and records the message in blad. pary
// keeps command-line order.
Argumenty CzytajArgumenty(int argc, char** argv, const std::vector<std::string>& dozwolone) {
    Argumenty a;
    for (int i = 2; i < argc; ++i) {
        const std::string nazwa = argv[i];
        if (std::find(dozwolone.begin(), dozwolone.end(), nazwa) == dozwolone.end()) {
            a.blad = "nieznana opcja " + nazwa;
            return a;
        }
        if (i + 1 >= argc) {
            a.blad = "opcja " + nazwa + " wymaga wartości";
            return a;
        }
        // Consumes the next argument unconditionally, so "--out --seed" takes "--seed" as the
        // folder.
        a.pary.emplace_back(nazwa, argv[++i]);
    }
    return a;
}

// Parses the options, generates the data, writes the folder and prints a summary. Everything goes
// to stderr, so stdout stays empty.
int Generuj(int argc, char** argv) {
    const auto a = CzytajArgumenty(argc, argv, {"--out", "--seed", "--from", "--to", "--size"});
    if (!a.blad.empty()) return Blad(a.blad);
    const auto wyjscie = a.Jeden("--out");
    if (!wyjscie) return Blad("generate wymaga --out DIR");
    ds::OpcjeGeneratora o;
    if (const auto v = a.Jeden("--seed")) {
        long long z = 0;
        // Negative values are refused because the cast to uint64 would wrap them.
        if (!Liczba(*v, z) || z < 0) return Blad("--seed musi być liczbą nieujemną");
        o.ziarno = static_cast<std::uint64_t>(z);
    }
    // Loops over pointers to the two optional fields so one parse-and-check serves both --from and
    // --to.
    for (const auto& [nazwa, pole] : {std::pair{"--from", &o.od}, std::pair{"--to", &o.do_}}) {
        if (const auto v = a.Jeden(nazwa)) {
            const auto d = ds::CzytajDzien(*v);
            // The length check restricts input to the dashed form, because CzytajDzien also
            // accepts eight bare digits.
            if (!d || v->size() != 10) return Blad(std::string(nazwa) + " musi mieć postać RRRR-MM-DD");
            *pole = *d;
        }
    }
    // Passed as given, with no check here; an error from ds::Generuj is reported just below.
    if (const auto v = a.Jeden("--size")) o.rozmiar = *v;
    auto dane = ds::Generuj(o);
    if (!dane) return Blad(dane.error());
    if (auto w = ds::ZapiszFolder(*dane, *wyjscie); !w) return Blad(w.error());
    std::size_t instrumenty = 0;
    for (const auto& g : dane->grupy) instrumenty += g.instrumenty.size();
    std::cerr << "tamrisk-dataserver: " << dane->grupy.size() << " grup, " << instrumenty << " instrumentów, "
              << ds::TekstDnia(dane->od) << " .. " << ds::TekstDnia(dane->do_) << ", dzisiaj "
              << ds::TekstDnia(dane->dzisiaj) << " -> " << *wyjscie << "\n";
    return 0;
}

// Parses the options, loads the folder, binds, prints the bound port on stdout and serves until a
// signal stops it.
int Serwuj(int argc, char** argv) {
    const auto a = CzytajArgumenty(argc, argv, {"--data", "--port", "--today", "--fault", "--stall-ms"});
    if (!a.blad.empty()) return Blad(a.blad);
    const auto folder = a.Jeden("--data");
    if (!folder) return Blad("serve wymaga --data DIR");
    ds::OpcjeSerwera o;
    long long port = 0;
    // Without --port, port stays 0 and is still handed to Zwiaz. The number actually bound is what
    // Zwiaz returns, and that is what gets printed.
    if (const auto v = a.Jeden("--port"); v && (!Liczba(*v, port) || port < 0 || port > 65535)) {
        return Blad("--port musi być liczbą 0..65535");
    }
    if (const auto v = a.Jeden("--today")) {
        const auto d = ds::CzytajDzien(*v);
        if (!d || v->size() != 10) return Blad("--today musi mieć postać RRRR-MM-DD");
        o.dzisiaj = *d;
    }
    if (const auto v = a.Jeden("--stall-ms")) {
        long long ms = 0;
        if (!Liczba(*v, ms) || ms < 0) return Blad("--stall-ms musi być liczbą nieujemną");
        o.przestoj = std::chrono::milliseconds(ms);
    }
    // Reads every --fault in order. A later mode for the same endpoint overwrites an earlier one
    // in o.stale.
    for (const auto& [nazwa, v] : a.pary) {
        if (nazwa != "--fault") continue;
        const auto rowna = v.find('=');
        // Without '=', the whole value is taken as the endpoint name and f stays empty, which
        // leads to the error below.
        const auto k = ds::KoncowkaZNazwy(v.substr(0, rowna == std::string::npos ? v.size() : rowna));
        const auto f = rowna == std::string::npos ? std::nullopt : ds::AwariaZNazwy(v.substr(rowna + 1));
        if (!k || !f) return Blad("--fault wymaga ENDPOINT=TRYB, np. get_dat.php=brak-end");
        if (!ds::AwariaPasuje(*f, *k)) return Blad(v + ": ten tryb nie dotyczy tego endpointu");
        o.stale[*k] = *f;
    }
    auto dane = ds::WczytajFolder(*folder);
    if (!dane) return Blad(dane.error());

    // Signals go to one waiting thread, which stops the server; the handlers of
    // cpp-httplib must not be entered from a signal handler.
    sigset_t sygnaly;
    sigemptyset(&sygnaly);
    sigaddset(&sygnaly, SIGINT);
    sigaddset(&sygnaly, SIGTERM);
    // The mask is set before any thread is started here, so threads created later inherit it.
    // SIGINT and SIGTERM then stay pending for sigwait instead of running a handler.
    pthread_sigmask(SIG_BLOCK, &sygnaly, nullptr);
    // With SIGPIPE ignored, a write to a client that has closed its connection returns an error
    // instead of ending the process.
    signal(SIGPIPE, SIG_IGN);

    ds::SerwerDanych serwer(std::move(*dane), o);
    const auto wybrany = serwer.Zwiaz(static_cast<int>(port));
    if (!wybrany) return Blad(wybrany.error());
    // Flushed at once so a parent reading the pipe gets the port before Sluchaj blocks.
    std::printf("%d\n", *wybrany);
    std::fflush(stdout);
    std::cerr << "tamrisk-dataserver: http://127.0.0.1:" << *wybrany << "/Mody/PRO/ , dane " << *folder << "\n";

    // The thread captures serwer by reference. That stays valid because the thread is joined
    // before serwer goes out of scope.
    std::thread straznik([&serwer, sygnaly] {
        int sygnal = 0;
        sigwait(&sygnaly, &sygnal);
        serwer.Zatrzymaj();
    });
    const auto wynik = serwer.Sluchaj();
    // If Sluchaj ended for another reason, the watcher still sits in sigwait. SIGTERM is blocked
    // in that thread, so it becomes pending and sigwait returns, letting join finish.
    pthread_kill(straznik.native_handle(), SIGTERM);  // wakes the waiting thread if it still waits
    straznik.join();
    if (!wynik) return Blad(wynik.error());
    return 0;
}

}  // namespace

// Exits with 2 and the help on stderr when no subcommand is given or the subcommand is unknown.
// Explicit help goes to stdout with 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kPomoc;
        return 2;
    }
    const std::string_view polecenie = argv[1];
    if (polecenie == "generate") return Generuj(argc, argv);
    if (polecenie == "serve") return Serwuj(argc, argv);
    if (polecenie == "--help" || polecenie == "-h" || polecenie == "help") {
        std::cout << kPomoc;
        return 0;
    }
    std::cerr << kPomoc;
    return 2;
}
