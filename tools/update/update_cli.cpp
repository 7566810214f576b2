/*
 * Runs the tamrisk-update command. It first parses the arguments, then takes the data root,
 * server, pass phrase, encryption flag and proxy from the options or from the product's registry
 * key. With --list or --watch it opens the settings database, downloads the investment list or
 * saves the watched-group choice (or both), prints every group and returns without an update pass.
 * Otherwise it builds a downloader configuration, runs one TPobieracz pass with HostTerminala
 * printing progress, and prints each group's result, the updated lines and the log path.
 */
#include "tools/update/update_cli.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include "common/clock.h"
#include "common/folders.h"
#include "common/locale_formats.h"
#include "engine/investment_list.h"
#include "engine/pobieracz.h"
#include "engine/quotes/trasy_magazynu.h"
#include "platform/build_settings.h"
#include "platform/registry.h"
#include "store/opening.h"
#include "store/settings_db.h"

namespace tamrisk::narzedzia {

namespace {

// Printed by --help and after an unknown option; in both cases the caller exits with 2.
constexpr const char* kPomoc =
    "Użycie: tamrisk-update [opcje]                 jeden przebieg aktualizacji\n"
    "        tamrisk-update --list [--watch ...]    pobiera listę inwestycji do LstGrp (z ostatnim dniem notowań grupy)\n"
    "        tamrisk-update --watch all|NAZWA...    wybiera obserwowane grupy\n"
    "Opcje:\n"
    "  --root KATALOG        katalog danych (domyślnie $TAMRISK_ROOT/var/lib/Tamrisk/)\n"
    "  --server HOST[:PORT]  serwer danych (domyślnie wartość DataServer z rejestru)\n"
    "  --proxy HOST:PORT     serwer proxy; --no-proxy: bez proxy (domyślnie Proxy/PA/PP z rejestru)\n"
    "  --encrypt 0|1         baza ustawień szyfrowana (domyślnie Encrypt z rejestru)\n"
    "  --quiet               bez dziennika szczegółowego\n"
    "  --route full|service  trasa danych: full = pełne archiwum za każdym razem (jak instalator,\n"
    "                        domyślnie); service = wybór usługi (przyrostowo albo archiwa instrumentów)\n";

// Parsed command line; each unset optional means the registry value or the built-in default is
// used.
struct Opcje {
    std::optional<std::string> root, server, encrypt;
    std::optional<UstawieniaPolaczenia> proxy;
    bool lista = false;
    bool quiet = false;
    std::vector<std::string> obserwowane;  // "all" or names
    // Set by --watch even when the names are later rejected; it selects the group-choice branch.
    bool wybor = false;
    bool trasaUslugi = false;  // --route service
};

// Reads options left to right and returns nothing after writing an error or the help text to
// bledy. When an option repeats, the later value wins.
std::optional<Opcje> CzytajOpcje(const std::vector<std::string>& a, std::ostream& bledy) {
    Opcje o;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& s = a[i];
        // Takes the next argument as this option's value and advances i past it. For a trailing
        // option, for example "--root" as the last argument, it reports the missing value instead.
        auto wartosc = [&]() -> std::optional<std::string> {
            if (i + 1 >= a.size()) {
                bledy << "tamrisk-update: " << s << " wymaga wartości\n";
                return std::nullopt;
            }
            return a[++i];
        };
        if (s == "--list") {
            o.lista = true;
        } else if (s == "--quiet") {
            o.quiet = true;
        } else if (s == "--no-proxy") {
            o.proxy = UstawieniaPolaczenia{};
        } else if (s == "--watch") {
            o.wybor = true;
            while (i + 1 < a.size() && a[i + 1].rfind("--", 0) != 0) o.obserwowane.push_back(a[++i]);
            if (o.obserwowane.empty()) {
                bledy << "tamrisk-update: --watch wymaga \"all\" lub nazw grup\n";
                return std::nullopt;
            }
        } else if (s == "--route") {
            auto v = wartosc();
            if (!v) return std::nullopt;
            if (*v != "full" && *v != "service") {
                bledy << "tamrisk-update: --route przyjmuje full albo service\n";
                return std::nullopt;
            }
            // "full" leaves trasaUslugi false, which is also the default when --route is absent.
            o.trasaUslugi = *v == "service";
        } else if (s == "--root" || s == "--server" || s == "--proxy" || s == "--encrypt") {
            auto v = wartosc();
            if (!v) return std::nullopt;
            if (s == "--root") o.root = *v;
            if (s == "--server") o.server = *v;
            if (s == "--encrypt") o.encrypt = *v;
            if (s == "--proxy") {
                // The last colon splits host and port. "proxy:3128" gives host "proxy" and port
                // 3128; "proxy" with no colon keeps the whole text as the host (substr to npos)
                // and uses port 8080.
                const auto dwukropek = v->rfind(':');
                UstawieniaPolaczenia p;
                p.proxyWlaczone = true;
                p.proxyHost = v->substr(0, dwukropek);
                p.proxyPort = dwukropek == std::string::npos ? 8080 : PortProxyZTekstu(v->substr(dwukropek + 1));
                o.proxy = p;
            }
        } else if (s == "--help" || s == "-h") {
            bledy << kPomoc;
            return std::nullopt;
        } else {
            bledy << "tamrisk-update: nieznana opcja " << s << "\n" << kPomoc;
            return std::nullopt;
        }
    }
    return o;
}

// Terminal output of a pass: one line per group status and per finished transfer.
class HostTerminala : public HostSilnika {
public:
    explicit HostTerminala(std::ostream& out) : out_(out) {}
    void StatusGrupy(const std::string& g, const std::string& s) override { out_ << g << ": " << s << std::endl; }
    void KoniecGrupy(const std::string& g, bool ok) override {
        out_ << g << ": Zakończono (" << (ok ? "sukces" : "błąd") << ")" << std::endl;
    }
    // Size of the transfer now starting; zero or less means the size is unknown.
    void MaksPostepu(std::int64_t n) override { maks_ = n; }
    void PozycjaPostepu(std::int64_t n) override {
        // One line per transfer: when it completes (or, without a size, every 1 MiB).
        if ((maks_ > 0 && n >= maks_) || (maks_ <= 0 && n / (1 << 20) != ostatni_ / (1 << 20)))
            out_ << "  pobrano " << n << (maks_ > 0 ? " / " + std::to_string(maks_) : std::string()) << " B"
                 << std::endl;
        ostatni_ = n;
        // Once the completion line is printed the size is forgotten, so later calls without a new
        // MaksPostepu fall back to the per-MiB rule instead of printing again.
        if (maks_ > 0 && n >= maks_) maks_ = 0;
    }

private:
    std::ostream& out_;
    std::int64_t maks_ = 0;
    std::int64_t ostatni_ = 0;
};

// The settings database as the setup program makes it (created and upgraded); an
// encrypted file, which that opener cannot read, through the engine's opener.
Wynik<Baza> OtworzDoListy(const std::filesystem::path& dane, const std::string& haslo, bool szyfruj,
                          ZmianaSzyfrowania zmiana) {
    // The folder is created first so that the installer's opener can make a new file there; a
    // failure to create it is ignored and shows up as an open error.
    const auto plik = SciezkaBazyUstawien(dane);
    std::error_code ec;
    std::filesystem::create_directories(plik.parent_path(), ec);
    auto b = OtworzUstawieniaInstalatora(plik, {});
    // Only when the installer's opener fails is the engine's opener tried; the engine's error is
    // the one the caller reports.
    if (b) return b;
    auto s = OtworzUstawieniaSilnika(plik, haslo, szyfruj, zmiana);
    if (s) SprawdzTabele(*s, {});
    return s;
}

}  // namespace

// Reads options, then the registry, and picks one of two branches. Output goes to out and
// diagnostics to err.
int UruchomAktualizacje(const std::vector<std::string>& argumenty, std::ostream& out, std::ostream& err) {
    const auto opcje = CzytajOpcje(argumenty, err);
    // --help also ends here with 2, because CzytajOpcje returns no options after printing the
    // help.
    if (!opcje) return 2;

    RejestrSystemu rejestr;
    auto wartosc = [&](std::string_view n) { return rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, n); };
    std::filesystem::path dane = opcje->root ? std::filesystem::path(*opcje->root) : KatalogDanych();
    // Appending an empty element gives the path a trailing separator, so the data root handed on
    // ends with '/'.
    dane /= "";
    const std::string serwer = opcje->server.value_or(SerwerDanych(rejestr));
    const std::string haslo = HasloBazy(rejestr);
    // Only the exact text "1", from --encrypt or from the registry's Encrypt, turns encryption on;
    // "0", "yes" or an empty value leave it off.
    const bool szyfruj = opcje->encrypt.value_or(wartosc("Encrypt")) == "1";
    UstawieniaPolaczenia proxy;
    // Command-line proxy settings win, and --no-proxy gives default (disabled) settings even when
    // the registry has Proxy = 1.
    if (opcje->proxy) {
        proxy = *opcje->proxy;
    } else if (wartosc("Proxy") == "1") {
        // Registry proxy: enabled, host from PA, port parsed from PP.
        proxy = {true, wartosc("PA"), PortProxyZTekstu(wartosc("PP"))};
    }
    const FormatyLokalne formaty = FormatyLokalne::zProcesu();
    auto ciasteczka = std::make_shared<MagazynCiasteczek>();

    // This branch always returns before the update pass. With both --list and --watch the list is
    // downloaded first, so the choice is checked against the freshly filled LstGrp.
    if (opcje->lista || opcje->wybor) {
        // A conversion of settings.db under the running service's connection would
        // lose its later writes: refused while it runs (it converts at its start).
        const auto zmiana = UslugaDziala(dane) ? ZmianaSzyfrowania::Odmow : ZmianaSzyfrowania::Wykonaj;
        // --list may create the database the way the setup program does; --watch alone goes
        // through the engine's opener only.
        auto baza = opcje->lista ? OtworzDoListy(dane, haslo, szyfruj, zmiana)
                                 : OtworzUstawieniaSilnika(SciezkaBazyUstawien(dane), haslo, szyfruj, zmiana);
        if (!baza) {
            err << "tamrisk-update: " << KomunikatBleduOtwarcia(baza.error(), SciezkaBazyUstawien(dane)) << "\n";
            return 2;
        }
        int kod = 0;
        if (opcje->lista) {
            KonfiguracjaPolaczenia kp;
            kp.hostSerwera = serwer;
            kp.limity.tekst = LimitOdpowiedziTekstowej(rejestr);
            kp.polaczenie = proxy;
            kp.ciasteczka = ciasteczka;
            KlientSerwera klient(kp);
            HakiListyInwestycji haki;
            haki.formaty = formaty;
            // A successful list download records its date and time under the product's machine
            // registry key.
            haki.zapiszOstatniaAktualizacje = [&](const std::string& d, const std::string& c) {
                rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "LastUpdate_Data", d);
                rejestr.pisz(Korzen::Maszyna, kKluczProduktu, "LastUpdate_Time", c);
            };
            // A failed download sets exit code 1 but still lets --watch and the group listing run.
            if (!PobierzListeInwestycji(*baza, klient, dane, haki)) {
                err << "tamrisk-update: nie pobrano listy inwestycji z " << serwer << "\n";
                kod = 1;
            }
        }
        if (opcje->wybor) {
            // Every group is read here, not only the named ones, so the saved choice covers the
            // whole LstGrp table.
            auto t = baza->Zapytanie("SELECT Name FROM LstGrp ORDER BY Name");
            if (!t) {
                err << "tamrisk-update: " << t.error() << "\n";
                return 2;
            }
            // "all" anywhere among the names marks every group, and the other names are still
            // checked for existence.
            const bool wszystkie =
                std::find(opcje->obserwowane.begin(), opcje->obserwowane.end(), "all") != opcje->obserwowane.end();
            std::vector<WyborGrupy> wybor;
            std::vector<std::string> znalezione;
            for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
                const std::string n = t->Pole("Name");
                const bool tak = wszystkie || std::find(opcje->obserwowane.begin(), opcje->obserwowane.end(), n) !=
                                                  opcje->obserwowane.end();
                if (tak) znalezione.push_back(n);
                wybor.push_back({n, tak});
            }
            // Unknown names are reported and give exit code 1, yet the choice is still saved. For
            // example, with groups Akcje and Fundusze, "--watch Akcje Xyz" saves {Akcje: yes,
            // Fundusze: no}, reports Xyz and exits with 1.
            for (const auto& n : opcje->obserwowane)
                if (n != "all" && std::find(znalezione.begin(), znalezione.end(), n) == znalezione.end()) {
                    err << "tamrisk-update: nie ma grupy " << n << "\n";
                    kod = 1;
                }
            // Each group is passed with its flag; those not named go with false.
            if (auto w = ZapiszWyborGrup(*baza, wybor); !w) {
                err << "tamrisk-update: " << w.error() << "\n";
                return 2;
            }
        }
        // Each group with the newest quotation day its store holds, as the index shows it.
        auto t = baza->Zapytanie(
            "SELECT l.Name AS Name, l.G3 AS G3, l.WL AS WL, "
            "(SELECT max(i.R10) FROM Indeks i WHERE i.GRP = l.Name AND i.R10 <> '') AS R10 "
            "FROM LstGrp l ORDER BY l.G3");
        // If this summary query fails, nothing is printed and the code from the steps above is
        // returned.
        if (t) {
            for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
                // Watched groups (WL = "1") are marked with "* ". Each line is the name and G3,
                // tab-separated, followed by the newest quotation day when the index has one.
                out << (t->Pole("WL") == "1" ? "* " : "  ") << t->Pole("Name") << "\t" << t->Pole("G3");
                if (const std::string dzien = t->Pole("R10"); !dzien.empty()) out << "\t" << dzien;
                out << "\n";
            }
        }
        return kod;
    }

    // One pass in the foreground; the log goes to Log/ under the data root, which a
    // headless run creates as the service does.
    std::error_code ec;
    // Failure to create the folder is ignored here.
    std::filesystem::create_directories(dane / "Log", ec);
    // The update pass never creates the settings database; it must already exist, for example from
    // an earlier --list.
    if (!std::filesystem::exists(SciezkaBazyUstawien(dane))) {
        err << "tamrisk-update: brak " << SciezkaBazyUstawien(dane).string() << " (najpierw --list)\n";
        return 2;
    }
    KonfiguracjaPobieracza k;
    k.polaczenie = proxy;
    k.katalogPobranych = dane / "Pobrane" / "";
    k.wersja = "8_2_0";
    k.katalogDanych = dane;
    k.katalogTymczasowy = std::filesystem::temp_directory_path();
    k.aktualizacjaAutomatyczna = true;
    // The log name comes from the current local time; the closing line joins it to the data root
    // to show where it is.
    k.plikLogu = NazwaPlikuLoguWatku(TerazLokalnie(), formaty);
    k.logSzczegolowy = !opcje->quiet;
    k.logCzasow = true;
    k.ciasteczka = ciasteczka;
    k.hostSerwera = serwer;
    k.hasloBazy = haslo;
    k.limity.tekst = LimitOdpowiedziTekstowej(rejestr);
    k.szyfrujBaze = szyfruj;
    k.formaty = formaty;

    HostTerminala host(out);
    // The store's routes get true (full archive every time) unless --route service was given.
    TPobieracz pobieracz(k, host, std::make_shared<TrasyMagazynu>(!opcje->trasaUslugi, k.zegar));
    pobieracz.WykonajPrzebieg();

    bool wszystkie = true;
    // Exit code 0 only when every group result succeeded; a pass that reports no groups also gives
    // 0.
    for (const auto& g : pobieracz.WynikiGrup()) {
        out << g.grupa << ": " << (g.sukces ? "OK" : "BŁĄD") << (g.koniec.empty() ? "" : " (" + g.koniec + ")")
            << "\n";
        wszystkie = wszystkie && g.sukces;
    }
    for (const auto& l : pobieracz.Zaktualizowane()) out << l << "\n";
    out << "Dziennik: " << (dane / k.plikLogu).string() << "\n";
    return wszystkie ? 0 : 1;
}

}  // namespace tamrisk::narzedzia
