// Valuing a large portfolio three times, as the summary does, against reading its
// series from their data.db files once. The ratio of the two is printed at the end
// (target: at most 1.5) as the last line.
//
// The portfolio: 10 000 operations over 50 instruments (40 in PLN, 5 in EUR, 5 in
// USD) from 2000 to 2019 and three monthly standing orders over those 20 years; 52
// series (50 instruments and the two rate series) in two group files. The portfolio
// rows are held in memory, so the figures compare the computation with the file
// reading and leave the portfolio database out.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/day.h"
#include "portfolio/indeks.h"
#include "portfolio/notowania.h"
#include "portfolio/przygotowany_portfel.h"
#include "portfolio/wycena_portfela.h"
#include "portfolio/zrodlo_portfela.h"
#include "store/data_db_format.h"

namespace {

using namespace tamrisk;

constexpr int kInstrumenty = 50;
constexpr int kOperacje = 10000;
constexpr std::int32_t kPierwszyNumer = 1001;

struct Losowe {
    std::uint64_t stan = 0x9E3779B97F4A7C15ull;
    std::uint32_t operator()() {
        stan = stan * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(stan >> 33);
    }
};

std::string Waluta(int i) { return i < 40 ? "PLN" : (i < 45 ? "EUR" : "USD"); }

void Zapisz32(std::string& b, std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A data.db with weekday quotations from `od` to `do_` for every number.
void ZapiszPlik(const std::filesystem::path& plik, const std::vector<std::int32_t>& numery, int od, int do_,
                std::uint32_t poczatek, Losowe& los) {
    std::string b(OffsetBloku(numery.size()), '\0');
    for (std::size_t s = 0; s < numery.size(); ++s) {
        Zapisz32(b, s * kRozmiarWpisu, static_cast<std::uint32_t>(numery[s]));
        b[s * kRozmiarWpisu + 4] = static_cast<char>(od & 0xFF);
        b[s * kRozmiarWpisu + 5] = static_cast<char>(od >> 8);
        b[s * kRozmiarWpisu + 6] = static_cast<char>(do_ & 0xFF);
        b[s * kRozmiarWpisu + 7] = static_cast<char>(do_ >> 8);
        std::uint32_t cena = poczatek;
        for (int d = od; d <= do_; ++d) {
            if ((d % 7) == 0 || (d % 7) == 1) continue;  // day 0 was a Saturday
            cena = std::max<std::uint32_t>(1000, cena + (los() % 2001) - 1000);
            Zapisz32(b, *OffsetWartosci(s, d), cena);
        }
    }
    std::filesystem::create_directories(plik.parent_path());
    std::ofstream(plik, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

struct Dane {
    std::filesystem::path katalog;
    IndeksInstrumentow indeks;
    ZrodloPortfelaPamiec zrodlo;
    std::vector<std::int32_t> serie;
    KontekstWyceny kontekst;

    Dane() {
        katalog = std::filesystem::temp_directory_path() / ("tamrisk-bench-portfel-" + std::to_string(::getpid()));
        Losowe los;
        const int od = DzienZDaty(2000, 1, 3);
        const int do_ = DzienZDaty(2019, 12, 31);
        std::vector<WierszIndeksu> wiersze;
        std::vector<std::int32_t> fundusze;
        for (int i = 0; i < kInstrumenty; ++i) {
            const std::int32_t nr = kPierwszyNumer + i;
            fundusze.push_back(nr);
            WierszIndeksu w;
            w.lp = std::to_string(nr);
            w.r1 = "Fundusz " + w.lp;
            w.grp = "FIO";
            w.plk = w.lp;
            w.r6 = Waluta(i);
            w.r8 = "0,5";
            w.r9 = DzienNaTekst(od);
            w.r10 = DzienNaTekst(do_);
            wiersze.push_back(w);
        }
        for (const char* kod : {"EUR", "USD"}) {
            WierszIndeksu w;
            w.lp = std::to_string(NumerWaluty(kod));
            w.r1 = kod;
            w.grp = "WAL";
            w.plk = w.lp;
            w.r6 = "PLN";
            w.r9 = DzienNaTekst(od);
            w.r10 = DzienNaTekst(do_);
            wiersze.push_back(w);
        }
        ZapiszPlik(katalog / "Data/FIO/data.db", fundusze, od, do_, 1000000, los);
        ZapiszPlik(katalog / "Data/WAL/data.db", {NumerWaluty("EUR"), NumerWaluty("USD")}, od, do_, 40000, los);
        serie = fundusze;
        serie.push_back(NumerWaluty("EUR"));
        serie.push_back(NumerWaluty("USD"));
        indeks.Wczytaj(std::move(wiersze));

        typPortfelLst p;
        p.nrId = 1;
        p.nazwa = "Duży";
        p.user = "-1";
        zrodlo.portfele.push_back(p);
        for (int n = 0; n < kOperacje; ++n) {
            const int i = static_cast<int>(los() % kInstrumenty);
            typOperacjaPortfela o;
            o.nrId = n + 1;
            o.portfel = "1";
            o.walorId = std::to_string(kPierwszyNumer + i);
            o.walor = "Fundusz " + o.walorId;
            o.data = std::to_string(od + static_cast<int>(los() % static_cast<std::uint32_t>(do_ - od)));
            o.operacja = (los() % 5 == 0) ? "1" : "0";
            o.szt = std::to_string(1 + los() % 50) + "," + std::to_string(los() % 10000);
            o.kwota = std::to_string(100 + los() % 5000) + "." + std::to_string(los() % 100);
            o.prowizja = std::to_string(los() % 10);
            o.waluta = Waluta(i);
            zrodlo.operacje.push_back(std::move(o));
        }
        // As the statement returns them: by Data, then NRId.
        std::stable_sort(zrodlo.operacje.begin(), zrodlo.operacje.end(), [](const auto& a, const auto& b) {
            return a.data != b.data ? a.data < b.data : a.nrId < b.nrId;
        });
        for (int z = 0; z < 3; ++z) {
            typZlecenieStale zl;
            zl.nrId = z + 1;
            zl.nrPort = "1";
            zl.start = std::to_string(od + z);
            zl.stop = std::to_string(do_ + 1);
            zl.freq = "0";
            zl.jed = z == 2 ? "EUR" : "PLN";
            zl.wart = "200";
            zrodlo.zlecenia.push_back(zl);
            const char* udzialy[] = {"20", "30", "50"};
            for (int l = 0; l < 3; ++l) {
                typSzczegolZlecenia s;
                s.nrId = z * 3 + l + 1;
                s.parent = std::to_string(z + 1);
                s.id = std::to_string(kPierwszyNumer + z * 15 + l * 5);
                s.nazwa = "Fundusz " + s.id;
                s.udzial = udzialy[l];
                s.prow = "0.5";
                zrodlo.szczegoly.push_back(s);
            }
        }
        kontekst.dzisiaj = DzienZDaty(2026, 12, 15);
    }
    ~Dane() {
        std::error_code ec;
        std::filesystem::remove_all(katalog, ec);
    }
};

Dane& WspolneDane() {
    static Dane dane;
    return dane;
}

void BM_WycenaTrzyRazy(benchmark::State& state) {
    Dane& d = WspolneDane();
    DostepNotowan notowania(d.katalog / "", d.indeks);
    for (auto _ : state) {
        WycenaPortfela w = WycenPortfel(notowania, d.zrodlo, 1, d.kontekst);
        if (!w.biezacy.blad.empty() || w.biezacy.statystyki.size() != kInstrumenty) state.SkipWithError("valuation failed");
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_WycenaTrzyRazy)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CzytanieSeriiRaz(benchmark::State& state) {
    Dane& d = WspolneDane();
    for (auto _ : state) {
        DostepNotowan notowania(d.katalog / "", d.indeks);
        for (std::int32_t nr : d.serie) {
            if (notowania.ZnajdzNotowania(nr) == 0) state.SkipWithError("series missing");
        }
        benchmark::DoNotOptimize(notowania);
    }
}
BENCHMARK(BM_CzytanieSeriiRaz)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two works above in turn, each timed on its own: a machine whose speed drifts during
// the run (other programs, frequency changes) slows both alike, so their ratio, printed
// last, stays readable where two benchmarks run one after the other would not.
void BM_NaPrzemian(benchmark::State& state) {
    Dane& d = WspolneDane();
    DostepNotowan notowania(d.katalog / "", d.indeks);
    std::chrono::duration<double> wycena{0}, czytanie{0};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        WycenaPortfela w = WycenPortfel(notowania, d.zrodlo, 1, d.kontekst);
        benchmark::DoNotOptimize(w);
        const auto t1 = std::chrono::steady_clock::now();
        {
            DostepNotowan odczyt(d.katalog / "", d.indeks);
            for (std::int32_t nr : d.serie) odczyt.ZnajdzNotowania(nr);
            benchmark::DoNotOptimize(odczyt);
        }
        const auto t2 = std::chrono::steady_clock::now();
        wycena += t1 - t0;
        czytanie += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wycena_ms"] = wycena.count() * 1e3 / n;
    state.counters["odczyt_ms"] = czytanie.count() * 1e3 / n;
    state.counters["stosunek"] = czytanie.count() > 0 ? wycena.count() / czytanie.count() : 0;
}
BENCHMARK(BM_NaPrzemian)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One computation with every series already in the cache: reading the portfolio's records,
// the replay and the valuation.
void BM_JednoObliczenieBezCzytania(benchmark::State& state) {
    Dane& d = WspolneDane();
    DostepNotowan notowania(d.katalog / "", d.indeks);
    for (std::int32_t nr : d.serie) notowania.ZnajdzNotowania(nr);
    for (auto _ : state) {
        typWynikPortfela w;
        ObliczStanPortfela(notowania, d.zrodlo, "PLN", 1, d.kontekst.dzisiaj, w, d.kontekst);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_JednoObliczenieBezCzytania)->Unit(benchmark::kMillisecond);

// The same on the portfolio's records read and decoded beforehand, replayed afresh every
// time (the valuation run shares its replays where the days allow).
void BM_JednoObliczeniePrzygotowane(benchmark::State& state) {
    Dane& d = WspolneDane();
    DostepNotowan notowania(d.katalog / "", d.indeks);
    for (std::int32_t nr : d.serie) notowania.ZnajdzNotowania(nr);
    PrzygotowanyPortfel portfel(d.zrodlo, 1);
    for (auto _ : state) {
        portfel.Odtworzenia().Wyczysc();
        typWynikPortfela w;
        ObliczStanPortfela(notowania, portfel, "PLN", d.kontekst.dzisiaj, w, d.kontekst);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_JednoObliczeniePrzygotowane)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratio: the median over the repetitions of the works
// timed in turn, or, when only the two separate benchmarks ran, of their medians.
class ReporterStosunku : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string& nazwa = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                czasy_[nazwa] = r.GetAdjustedRealTime();
                mediany_.insert(nazwa);
                if (const auto c = r.counters.find("stosunek"); c != r.counters.end()) naPrzemian_ = c->second.value;
            } else if (r.run_type == Run::RT_Iteration && !mediany_.count(nazwa)) {
                czasy_[nazwa] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (naPrzemian_ > 0) {
            std::printf("valuation x3 / series read once = %.2f (target <= 1.5)\n", naPrzemian_);
            return;
        }
        const auto a = czasy_.find("BM_WycenaTrzyRazy");
        const auto b = czasy_.find("BM_CzytanieSeriiRaz");
        if (a != czasy_.end() && b != czasy_.end() && b->second > 0) {
            std::printf("valuation x3 / series read once = %.2f (target <= 1.5)\n", a->second / b->second);
        }
    }

private:
    std::map<std::string, double> czasy_;
    std::set<std::string> mediany_;
    double naPrzemian_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ReporterStosunku reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
