/*
 * Runs installation and removal without a window, writing progress and results to two streams and
 * returning the process exit status. InstalujBezOkna checks licence acceptance and stores --server
 * before the environment is read. It refuses when a newer version is installed, then drives
 * Instalacja through the wizard's own sequence: the install steps, the group choice, the download
 * and the finish. A local Terminal object is the host for both the steps and the download engine,
 * turning their callbacks into lines and a progress bar.
 */
#include "setup/tryb_bez_okna.h"

#include <algorithm>
#include <mutex>

#include "setup/foldery_instalacji.h"

namespace tamrisk {

std::string TekstKomunikatu(std::string tekst) {
    std::replace(tekst.begin(), tekst.end(), '\r', '\n');
    return tekst;
}

namespace {

// Transfers and rows on the terminal. The engine calls come on the engine thread while
// the main thread only waits, so the shared list needs no more than this lock.
class Terminal final : public HostInstalacji, public HostSilnika {
public:
    Terminal(std::ostream& out, std::ostream& err, bool terminal) : out_(out), err_(err), terminal_(terminal) {}
    void Podlacz(Instalacja& i) { i_ = &i; }

    // HostInstalacji
    void Komunikat(const std::string& tekst) override { err_ << TekstKomunikatu(tekst) << std::endl; }
    void Status(const std::string& tekst) override {
        // Empty status texts are dropped, so clearing the status line prints no blank line.
        if (!tekst.empty()) out_ << tekst << std::endl;
    }
    void WierszPobierania(std::optional<std::size_t> w) override { Wiersz(w); }
    // Both bases name these two; one override serves both.
    void MaksPostepu(std::int64_t n) override { Maks(n); }
    void PozycjaPostepu(std::int64_t n) override { Pozycja(n); }

    // HostSilnika
    void StatusGrupy(const std::string& g, const std::string& s) override {
        // The download list is changed here on the engine thread, so the update and the printed
        // row both happen under m_.
        std::lock_guard l(m_);
        Wiersz(i_->Pobieranie().Status(g, s));
    }
    void KoniecGrupy(const std::string& g, bool ok) override {
        std::lock_guard l(m_);
        Wiersz(i_->Pobieranie().Koniec(g, ok));
    }
    void PokazBlad(const std::string& t) override { err_ << TekstKomunikatu(t) << std::endl; }

private:
    // Prints the row the list reports as changed, and nothing when no row changed or before
    // Podlacz. An in-place bar is ended first, so the row starts on its own line.
    void Wiersz(std::optional<std::size_t> w) {
        if (!w || !i_) return;
        const auto& r = i_->Pobieranie().Wiersze()[*w];
        ZamknijPasek();
        // Finished rows carry a success or failure image, printed as a word after the status;
        // other rows print only the status.
        if (r.obraz == kObrazSukces || r.obraz == kObrazBlad)
            out_ << r.nazwa << ": " << r.status << (r.obraz == kObrazSukces ? " (sukces)" : " (błąd)") << std::endl;
        else
            out_ << r.nazwa << ": " << r.status << std::endl;
    }
    void Maks(std::int64_t n) {
        maks_ = n;
        pasek_ = false;
    }
    // On a terminal, the bar is redrawn after a carriage return: at n = 512 KiB of maks_ = 1024
    // KiB, 524288 * 30 / 1048576 = 15 of the 30 cells are filled. With no known size (maks_ 0),
    // only the count is shown. Off a terminal, only the completed transfer is printed.
    void Pozycja(std::int64_t n) {
        if (terminal_) {
            constexpr int kSzerokosc = 30;
            const int wypelnione =
                maks_ > 0 ? static_cast<int>(std::min<std::int64_t>(kSzerokosc, n * kSzerokosc / maks_)) : 0;
            out_ << "\r  [" << std::string(static_cast<std::size_t>(wypelnione), '#')
                 << std::string(static_cast<std::size_t>(kSzerokosc - wypelnione), ' ') << "] " << n / 1024 << " KiB";
            if (maks_ > 0) out_ << " / " << maks_ / 1024 << " KiB";
            out_ << std::flush;
            pasek_ = true;
            if (maks_ > 0 && n >= maks_) ZamknijPasek();
        } else if (maks_ > 0 && n >= maks_) {
            out_ << "  pobrano " << n << " B" << std::endl;
        }
        // Resetting maks_ after completion means later positions for the same transfer are no
        // longer treated as finished, so off a terminal nothing more is printed for it.
        if (maks_ > 0 && n >= maks_) maks_ = 0;
    }
    void ZamknijPasek() {
        if (pasek_) out_ << std::endl;
        pasek_ = false;
    }

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    Instalacja* i_ = nullptr;
    std::mutex m_;
    std::int64_t maks_ = 0;
    bool pasek_ = false;
};

}  // namespace

int InstalujBezOkna(const OpcjeInstalatora& opcje, OtoczenieInstalatora& otoczenie, std::ostream& out,
                    std::ostream& err, bool terminal) {
    // Without --accept-licence, the licence text is shown and status 2 is returned before anything
    // is written.
    if (!opcje.akceptujeUmowe) {
        out << otoczenie.Zasoby().Zasob("LICE").value_or("") << "\n"
            << "Aby zainstalować program, zaakceptuj powyższą umowę: dodaj --accept-licence." << std::endl;
        return 2;
    }
    // Written before DlaInstalacji reads DataServer, so the steps use the given server.
    if (opcje.serwer) otoczenie.Rejestr().pisz(Korzen::Maszyna, kKluczProduktu, "DataServer", *opcje.serwer);
    auto srodowisko = otoczenie.DlaInstalacji();
    // A newer installed version ends the run with status 1 and nothing installed.
    if (otoczenie.ZainstalowanaWersja() > kNumerWersjiInstalatora) {
        err << TekstKomunikatu(KomunikatStarszejWersji(srodowisko.stronaWww)) << std::endl;
        return 1;
    }

    Terminal host(out, err, terminal);
    Instalacja inst(srodowisko, host);
    // The host needs the installation to reach its download list, so it is attached right after
    // Instalacja is built and before any step can call back.
    host.Podlacz(inst);
    inst.UsunStaraUsluge();

    WyboryInstalacji w;
    w.katalogProgramu = opcje.katalog ? KatalogProgramuZWyboru(*opcje.katalog)
                                      : otoczenie.Foldery().programDomyslny.string();
    w.naprawa = opcje.naprawa;
    if (opcje.bezSkrotow) w.skroty = {false, false, false};
    if (opcje.proxy) {
        // Split at the last ':'; with no ':' the whole text becomes the address and the port is
        // "8080".
        const auto dwukropek = opcje.proxy->rfind(':');
        w.proxy.wlaczone = true;
        w.proxy.adres = opcje.proxy->substr(0, dwukropek);
        w.proxy.port = dwukropek == std::string::npos ? "8080" : opcje.proxy->substr(dwukropek + 1);
    }
    out << "Instalacja programu Tamrisk w " << w.katalogProgramu << std::endl;

    const bool krokiUdane = inst.KrokiInstalacji(w);
    if (krokiUdane) {
        // An empty grupy keeps the list's own selection. Otherwise only the named groups are
        // ticked, and each name absent from the list is reported and recorded as a problem. The
        // found groups still download, but the exit status becomes 1.
        if (!opcje.grupy.empty()) {
            auto pozycje = inst.Wybor().Pozycje();
            for (auto& p : pozycje) {
                p.zaznaczona = std::find(opcje.grupy.begin(), opcje.grupy.end(), p.nazwa) != opcje.grupy.end();
            }
            for (const auto& g : opcje.grupy) {
                if (std::none_of(pozycje.begin(), pozycje.end(), [&g](const auto& p) { return p.nazwa == g; })) {
                    err << "Nie ma grupy " << g << " na liście inwestycji." << std::endl;
                    inst.Problem("nie ma grupy " + g);
                }
            }
            inst.Wybor().Ustaw(std::move(pozycje));
        }
        // No completion callback is passed; this thread blocks in CzekajNaPobieranie instead.
        if (inst.StartPobierania(host, {})) {
            inst.CzekajNaPobieranie();
            inst.ZakonczInstalacje(!opcje.bezUruchamiania, true);
        }
    }
    // The log is written on every path past the version check, failures included.
    inst.ZapiszLog();

    // Success needs the steps to succeed and the problem list to be empty, so a problem recorded
    // during the download, such as a missing group, gives status 1.
    const bool sukces = krokiUdane && inst.Problemy().empty();
    if (sukces) {
        out << "Instalacja zakończona pomyślnie." << std::endl;
        return 0;
    }
    err << "Instalacja zakończona niepowodzeniem" << std::endl;
    for (const auto& p : inst.Problemy()) err << "  - " << p << std::endl;
    err << "Dziennik instalacji: " << (otoczenie.Foldery().dane / "install.log").string() << std::endl;
    return 1;
}

int DeinstalujBezOkna(OtoczenieInstalatora& otoczenie, std::ostream& out) {
    // Removal asks no question, and the function always returns 0 after it.
    Deinstall(otoczenie.DlaDeinstalacji());
    out << "Program Tamrisk został usunięty." << std::endl;
    return 0;
}

}  // namespace tamrisk
