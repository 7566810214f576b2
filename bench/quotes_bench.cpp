// The quotation store's speed and memory:
//  - building data.db and its continuation from the large generated group archive (1990
//    to the default today in 2026) against inflating the same archive's entries with
//    libzip alone, side by side, printed as a ratio on the last line (target <= 1.2);
//  - the build's peak heap beyond the downloaded archive (target < 64 MiB);
//  - DopiszDoPliku of one day for 4096 instruments;
//  - PobierzPrzyrostowo of 30 days against the sample server on loopback, per day.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/day.h"
#include "common/log.h"
#include "engine/archiwum_zip.h"
#include "engine/host_silnika.h"
#include "engine/klient_serwera.h"
#include "engine/kontekst_silnika.h"
#include "engine/quotes/incremental.h"
#include "engine/quotes/quotation_store.h"
#include "store/opening.h"
#include "tools/dataserver/archiwum.h"
#include "tools/dataserver/generator.h"
#include "tools/dataserver/odpowiedzi.h"
#include "tools/dataserver/serwer.h"

// Heap accounting for the memory figure: every C++ allocation of the process, counted
// by the size malloc gave it, so the pointer handed out is malloc's own (no header in
// front of it for the compiler to see through). Not inlined: a delete inlined next to
// its new would show the compiler free() on a pointer from operator new.
namespace {
std::atomic<std::int64_t> gBiezace{0};
std::atomic<std::int64_t> gSzczyt{0};

void Dolicz(std::int64_t n) {
    const std::int64_t teraz = gBiezace.fetch_add(n) + n;
    std::int64_t szczyt = gSzczyt.load();
    while (teraz > szczyt && !gSzczyt.compare_exchange_weak(szczyt, teraz)) {
    }
}
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    Dolicz(static_cast<std::int64_t>(::malloc_usable_size(p)));
    return p;
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    Dolicz(-static_cast<std::int64_t>(::malloc_usable_size(p)));
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace tamrisk {
namespace {

namespace fs = std::filesystem;
namespace ds = dataserver;

struct Katalog {
    fs::path sciezka;
    Katalog() {
        std::string wzor = (fs::temp_directory_path() / "tamrisk-bench-XXXXXX").string();
        if (::mkdtemp(wzor.data()) == nullptr) std::abort();
        sciezka = wzor;
    }
    ~Katalog() {
        std::error_code ec;
        fs::remove_all(sciezka, ec);
    }
};

std::unique_ptr<LogSilnika> CichyLog() {
    return std::make_unique<LogSilnika>(
        "/nonexistent", false, false, FormatyLokalne::polskie(), TerazLokalnie,
        [](const fs::path&, const std::string&) {});
}

const ds::DanePrzykladowe& DuzeDane() {
    static const ds::DanePrzykladowe dane = [] {
        ds::OpcjeGeneratora o;
        o.rozmiar = "large";
        auto d = ds::Generuj(o);
        if (!d) std::abort();
        return std::move(d).value();
    }();
    return dane;
}

const std::string& DuzeArchiwum() {
    static const std::string archiwum = [] {
        const auto& d = DuzeDane();
        auto a = ds::ArchiwumNotowan(d, "FunduszeWszystkie", "full", d.dzisiaj, ds::Awaria::Brak);
        if (!a) std::abort();
        return std::move(a).value();
    }();
    return archiwum;
}

// Inflates every entry of the archive and throws the bytes away; returns how many.
std::uint64_t Rozpakuj(const std::string& archiwum) {
    std::uint64_t bajty = 0;
    auto zip = ArchiwumZip::ZPamieci(archiwum);
    for (std::size_t e = 0; e < zip->LiczbaWpisow(); ++e) {
        (void)zip->CzytajWpis(e, [&](std::string_view k) {
            bajty += k.size();
            return Sukces();
        });
    }
    return bajty;
}

void BM_TylkoRozpakowanie(benchmark::State& state) {
    const std::string& archiwum = DuzeArchiwum();
    std::uint64_t bajty = 0;
    for (auto _ : state) bajty += Rozpakuj(archiwum);
    benchmark::DoNotOptimize(bajty);
    state.counters["MB_archiwum"] = static_cast<double>(archiwum.size()) / 1e6;
}

void BM_ZbudujDataDb(benchmark::State& state) {
    const std::string& archiwum = DuzeArchiwum();
    Katalog k;
    auto log = CichyLog();
    KontekstMagazynu m{*log, k.sciezka, FormatyLokalne::polskie(), {}};
    auto naglowek = std::make_unique<typDataDbHeader>();
    for (auto _ : state) {
        if (!ZbudujDataDb(m, "G", archiwum, *naglowek)) state.SkipWithError("build failed");
    }
}

// The two works above in turn, each timed on its own: a machine whose speed drifts during
// the run slows both alike, so their ratio, printed last, stays readable.
void BM_BudowaNaPrzemian(benchmark::State& state) {
    const std::string& archiwum = DuzeArchiwum();
    Katalog k;
    auto log = CichyLog();
    KontekstMagazynu m{*log, k.sciezka, FormatyLokalne::polskie(), {}};
    auto naglowek = std::make_unique<typDataDbHeader>();
    std::chrono::duration<double> rozpakowanie{0}, budowa{0};
    std::uint64_t bajty = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        bajty += Rozpakuj(archiwum);
        const auto t1 = std::chrono::steady_clock::now();
        if (!ZbudujDataDb(m, "G", archiwum, *naglowek)) state.SkipWithError("build failed");
        const auto t2 = std::chrono::steady_clock::now();
        rozpakowanie += t1 - t0;
        budowa += t2 - t1;
    }
    benchmark::DoNotOptimize(bajty);
    const double n = static_cast<double>(state.iterations());
    state.counters["rozpakowanie_ms"] = rozpakowanie.count() * 1e3 / n;
    state.counters["budowa_ms"] = budowa.count() * 1e3 / n;
    state.counters["stosunek"] = rozpakowanie.count() > 0 ? budowa.count() / rozpakowanie.count() : 0;
}

// A store of 4096 instruments with two days each, and one new day for all of them.
void BM_DopiszJedenDzien4096(benchmark::State& state) {
    Katalog k;
    auto log = CichyLog();
    KontekstMagazynu m{*log, k.sciezka, FormatyLokalne::polskie(), {}};
    std::vector<ds::WpisArchiwum> wpisy;
    for (int i = 1; i <= 4096; ++i) {
        wpisy.push_back({std::to_string(i) + ".txt",
                         "h\r\nX;20191202;;;;10,5;\r\nX;20191203;;;;10,75;\r\n", false});
    }
    auto archiwum = ds::ZbudujZip(wpisy, DzienZDaty(2019, 12, 3));
    auto naglowek = std::make_unique<typDataDbHeader>();
    if (!archiwum || !ZbudujDataDb(m, "G", *archiwum, *naglowek)) {
        state.SkipWithError("store not built");
        return;
    }
    typPobrane p;
    p.OdDnia = p.DoDnia = static_cast<std::uint16_t>(DzienZDaty(2019, 12, 4));
    p.Wartosci.resize(2);
    for (std::uint32_t i = 1; i <= 4096; ++i) {
        p.Wartosci[0].push_back(i);
        p.Wartosci[1].push_back(110000 + i);
    }
    for (auto _ : state) DopiszDoPlikuMagazynu(m, p, "G", {});
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}

// 30 days of get_prf.php for the large fund group, over loopback, written by DopiszDoPliku.
void BM_PobierzPrzyrostowo30Dni(benchmark::State& state) {
    const auto& d = DuzeDane();
    const int dzis = d.dzisiaj;
    const std::string grupa = "FunduszeWszystkie";
    Katalog k;
    const fs::path dane = k.sciezka / "";
    fs::create_directories(dane / "Settings");
    { auto b = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(dane), {}); }
    auto baza = OtworzUstawieniaSilnika(SciezkaBazyUstawien(dane), kDomyslneHasloBazy, false);
    auto log = CichyLog();
    {
        KontekstMagazynu m{*log, dane, FormatyLokalne::polskie(), {}};
        auto a = ds::ArchiwumNotowan(d, grupa, "full", dzis - 30, ds::Awaria::Brak);
        auto n = std::make_unique<typDataDbHeader>();
        if (!baza || !a || !ZbudujDataDb(m, grupa, *a, *n)) {
            state.SkipWithError("setup failed");
            return;
        }
    }
    const fs::path plik = dane / "Data" / grupa / "data.db";
    const fs::path kopia = dane / "kopia.db";
    fs::copy_file(plik, kopia);

    ds::OpcjeSerwera opcje;
    opcje.dzisiaj = dzis;
    ds::SerwerDanych serwer(d, opcje);
    auto port = serwer.Zwiaz(0);
    if (!port) {
        state.SkipWithError("no port");
        return;
    }
    std::thread watek([&] { (void)serwer.Sluchaj(); });
    KonfiguracjaPolaczenia kp;
    kp.hostSerwera = "127.0.0.1:" + std::to_string(*port);
    KlientSerwera klient(kp);
    HostSilnika host;
    KontekstSilnika ks{*baza, *log, klient, host, dane, FormatyLokalne::polskie(), {}};
    std::vector<std::int32_t> lista;
    for (const ds::Instrument* i : ds::NotowaneNaDzien(*ds::ZnajdzGrupe(d, grupa), dzis)) lista.push_back(i->lp);

    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(kopia, plik, fs::copy_options::overwrite_existing);
        state.ResumeTiming();
        const int ostatni = PobierzPrzyrostowo(ks, dzis - 30, dzis, grupa, lista, dzis);
        if (ostatni != dzis) state.SkipWithError("fetch stopped early");
    }
    serwer.Zatrzymaj();
    watek.join();
    state.counters["na_dzien"] = benchmark::Counter(static_cast<double>(state.iterations()) * 30,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps each benchmark's real time for the ratio printed at the end: the median of its
// repetitions where it has them, so one disturbed run does not decide the ratio.
class Raport : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> czasy;
    std::map<std::string, double> naPrzemian;  // the works timed in turn, when they ran
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            const std::string& nazwa = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                czasy[nazwa] = r.GetAdjustedRealTime();
                mediany_.insert(nazwa);
                for (const char* licznik : {"rozpakowanie_ms", "budowa_ms", "stosunek"}) {
                    if (const auto c = r.counters.find(licznik); c != r.counters.end()) naPrzemian[licznik] = c->second.value;
                }
            } else if (r.run_type == Run::RT_Iteration && !mediany_.count(nazwa)) {
                czasy[nazwa] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> mediany_;
};

// Peak heap of one build, less what was allocated before it (the archive among it).
double SzczytPamieciBudowyMiB() {
    const std::string& archiwum = DuzeArchiwum();
    Katalog k;
    auto log = CichyLog();
    KontekstMagazynu m{*log, k.sciezka, FormatyLokalne::polskie(), {}};
    auto naglowek = std::make_unique<typDataDbHeader>();
    const std::int64_t przed = gBiezace.load();
    gSzczyt.store(przed);
    ZbudujDataDb(m, "G", archiwum, *naglowek);
    return static_cast<double>(gSzczyt.load() - przed) / (1024.0 * 1024.0);
}

}  // namespace
}  // namespace tamrisk

BENCHMARK(tamrisk::BM_TylkoRozpakowanie)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(tamrisk::BM_ZbudujDataDb)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(tamrisk::BM_BudowaNaPrzemian)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(tamrisk::BM_DopiszJedenDzien4096)->Unit(benchmark::kMillisecond);
BENCHMARK(tamrisk::BM_PobierzPrzyrostowo30Dni)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tamrisk::Raport raport;
    benchmark::RunSpecifiedBenchmarks(&raport);
    double rozpakowanie = 0, budowa = 0;
    for (const auto& [nazwa, czas] : raport.czasy) {
        if (nazwa == "tamrisk::BM_TylkoRozpakowanie") rozpakowanie = czas;
        if (nazwa == "tamrisk::BM_ZbudujDataDb") budowa = czas;
    }
    std::printf("\nArchiwum: %.1f MB; szczyt sterty budowy ponad archiwum: %.1f MiB (cel < 64 MiB)\n",
                static_cast<double>(tamrisk::DuzeArchiwum().size()) / 1e6, tamrisk::SzczytPamieciBudowyMiB());
    // The ratio last, for scripts: from the works timed in turn where they ran.
    if (raport.naPrzemian.count("stosunek")) {
        std::printf("Budowa data.db / samo rozpakowanie: %.1f ms / %.1f ms = %.2f (cel <= 1.2)\n",
                    raport.naPrzemian["budowa_ms"], raport.naPrzemian["rozpakowanie_ms"], raport.naPrzemian["stosunek"]);
    } else if (rozpakowanie > 0 && budowa > 0) {
        std::printf("Budowa data.db / samo rozpakowanie: %.1f ms / %.1f ms = %.2f (cel <= 1.2)\n", budowa,
                    rozpakowanie, budowa / rozpakowanie);
    }
    benchmark::Shutdown();
    return 0;
}
