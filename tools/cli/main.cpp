// tamrisk-cli: orders and questions for the running service over its line protocol.
// See kPomoc for the commands. Exit status: 0 done, 1 the service refused or the pass
// did not end, 2 wrong usage, 3 the service is not running.

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/day.h"
#include "common/lista_hasz.h"
#include "tools/cli/klient_uslugi.h"

namespace nz = tamrisk::narzedzia;
using namespace std::chrono_literals;

namespace {

// Shown by --help and after every usage error.
constexpr const char* kPomoc =
    "Użycie: tamrisk-cli [--port N] [--timeout SEKUNDY] POLECENIE\n"
    "  status                 stan usługi, jej osiem ustawień i ostatnia aktualizacja\n"
    "  update                 pobiera najnowsze dane i czeka na koniec pobierania\n"
    "  full-check             jak update, ale sprawdza wszystkie grupy i instrumenty od nowa\n"
    "  watch GRUPA on|off     włącza lub wyłącza obserwowanie grupy\n"
    "  set NAZWA WARTOŚĆ      zmienia ustawienie usługi (Auto, CONN_TEST, Proxy, PA, PP)\n"
    "  rollback N             cofa dane grupy Aviva o N dni (potem pobieranie)\n"
    "  delete ID              usuwa instrument ID z danych grupy Aviva (potem pobieranie)\n"
    "Port: --port, albo TAMRISK_SERVICE_PORT, albo 6414.\n";

// The index is the SET number the service sends. Status prints slot n under name n.
constexpr std::array<const char*, 8> kNazwyUstawien = {
    "Ostatnia aktualizacja (dzień)", "Ostatnia aktualizacja (godzina)", "Aktualizacja automatyczna",
    "Serwer proxy",                  "Adres proxy",                     "Port proxy",
    "Wersje testowe",                "Sprawdzanie połączenia",
};

// Prints the error and the help text, and gives exit status 2.
int Uzycie(const std::string& blad) {
    std::cerr << "tamrisk-cli: " << blad << "\n" << kPomoc;
    return 2;
}

// The whole text must parse. "12a" is refused because from_chars stops before 'a', and a leading
// '+' or blank is refused because from_chars does not accept it. "-3" is accepted.
std::optional<long long> Liczba(const std::string& t) {
    long long w = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), w);
    if (ec != std::errc{} || p != t.data() + t.size() || t.empty()) return std::nullopt;
    return w;
}

// One protocol word: no blanks and no line ends (the service cuts at the first blank).
bool JednoSlowo(const std::string& s) { return !s.empty() && s.find_first_of(" \r\n\t") == std::string::npos; }

// ustawienia holds one slot per SET number, filled as SET lines arrive. pobieranie records a
// "POBIERAM" seen while connecting.
struct Sesja {
    nz::KlientUslugi klient;
    std::array<std::optional<std::string>, 8> ustawienia;
    bool pobieranie = false;
};

// "@SERVER:SET n value" -> the setting.
bool ZapiszUstawienie(Sesja& s, const nz::LiniaUslugi& l) {
    // Returns false only for lines that are not SET lines. An out-of-range or unreadable number is
    // still consumed. Example: "SET 5 8080" stores "8080" in slot 5, while "SET 3" with no value
    // stores "".
    if (!l.serwer || l.reszta.rfind("SET", 0) != 0) return false;
    const std::string r = l.reszta.substr(l.reszta.size() > 3 ? 4 : 3);
    const auto spacja = r.find(' ');
    const auto n = Liczba(r.substr(0, spacja));
    if (!n || *n < 0 || *n > 7) return true;
    s.ustawienia[static_cast<std::size_t>(*n)] = spacja == std::string::npos ? "" : r.substr(spacja + 1);
    return true;
}

// Connects and reads "@SERVER:STARTED" and the eight SET lines.
int Polacz(Sesja& s, std::uint16_t port) {
    std::string blad;
    if (!s.klient.Polacz(port, 2000ms, blad)) {
        std::cerr << "tamrisk-cli: usługa nie działa: brak połączenia z 127.0.0.1:" << port << " (" << blad << ")\n";
        return 3;
    }
    bool start = false;
    auto brakuje = [&] {
        for (const auto& u : s.ustawienia) {
            if (!u) return true;
        }
        return false;
    };
    while (!start || brakuje()) {
        const auto linia = s.klient.CzytajLinie(5000ms);
        if (!linia) {
            std::cerr << "tamrisk-cli: usługa nie przedstawiła się na porcie " << port << "\n";
            return 3;
        }
        const auto l = nz::RozbierzLinie(*linia);
        if (l.serwer && l.reszta == "STARTED") start = true;
        if (l.serwer && l.reszta == "POBIERAM") s.pobieranie = true;
        ZapiszUstawienie(s, l);
    }
    return 0;
}

// Sends `polecenie`, then a Lookup as a fence: the service answers commands in
// order, so once the Lookup's reply is in, the command has run. Error replies in
// between are printed.
int WyslijIPotwierdz(Sesja& s, const std::string& polecenie) {
    // Both lines are sent before any reply is read.
    if (!s.klient.Wyslij(polecenie) || !s.klient.Wyslij("Lookup koniec")) {
        std::cerr << "tamrisk-cli: nie mogę wysłać polecenia\n";
        return 1;
    }
    int wynik = 0;
    for (;;) {
        const auto linia = s.klient.CzytajLinie(10000ms);
        if (!linia) {
            std::cerr << "tamrisk-cli: usługa nie potwierdziła polecenia\n";
            return 1;
        }
        // This reply is taken as the Lookup's answer, which ends the wait.
        if (*linia == "201 Data follows") break;
        // A 400 or 500 reply marks the command as refused, but reading goes on up to the fence.
        // substr(4) drops the code and its blank.
        if (linia->rfind("500 ", 0) == 0 || linia->rfind("400 ", 0) == 0) {
            std::cerr << "tamrisk-cli: usługa odmówiła: " << linia->substr(4) << "\n";
            wynik = 1;
        }
        ZapiszUstawienie(s, nz::RozbierzLinie(*linia));
    }
    return wynik;
}

// Only the value "1" is shown as "tak"; a missing slot or any other value is "nie".
std::string Tak(const std::optional<std::string>& v) { return v && *v == "1" ? "tak" : "nie"; }

int Status(Sesja& s) {
    std::cout << "Stan: " << (s.pobieranie ? "pobieranie danych" : "gotowa") << "\n";
    const std::string dzien = s.ustawienia[0].value_or("");
    std::string data = dzien;
    // Only a number inside this range is turned into a date text; anything else is printed as
    // received.
    if (const auto n = Liczba(dzien); n && *n > 0 && *n < 2958466) data = tamrisk::DzienNaTekst(static_cast<int>(*n));
    std::cout << "Ostatnia aktualizacja: " << (data.empty() ? "brak" : data + " " + s.ustawienia[1].value_or(""))
              << "\n";
    for (std::size_t n = 0; n < 8; ++n) {
        // The dereference relies on Polacz having filled all eight slots before Status runs.
        const std::string& v = *s.ustawienia[n];
        std::cout << "  SET " << n << " " << kNazwyUstawien[n] << ": ";
        // Slots 2, 3, 6 and 7 are the on/off settings in kNazwyUstawien.
        if (n == 2 || n == 3 || n == 6 || n == 7) {
            std::cout << Tak(v) << "\n";
        } else {
            std::cout << (v.empty() ? "-" : v) << "\n";
        }
    }
    return 0;
}

void PokazURL(const std::string& reszta) {
    // "URL k text"
    const std::string r = reszta.size() > 4 ? reszta.substr(4) : "";
    const auto spacja = r.find(' ');
    const std::string rodzaj = r.substr(0, spacja);
    const std::string tekst = spacja == std::string::npos ? "" : r.substr(spacja + 1);
    if (rodzaj == "5") {
        // Read as the tray reads it; the first entry is the heading "Zaktualizowano :;".
        const auto wpisy = tamrisk::CzytajListeHasz(tekst);
        std::cout << "  zaktualizowano:\n";
        // Entry 0 is the heading, so printing starts at entry 1.
        for (std::size_t i = 1; i < wpisy.size(); ++i) std::cout << "    " << wpisy[i] << "\n";
    } else {
        std::cout << "  komunikat [" << rodzaj << "]: " << tekst << "\n";
    }
}

// The pass counts as done only at a "POBRALEM" after a "POBIERAM" from this wait. An earlier
// "POBRALEM" ends a pass that was already running. Each read waits at most 1 s, so the
// steady-clock deadline is checked at least once a second. An empty read loops on unless the
// connection has closed.
int Pobierz(Sesja& s, const std::string& polecenie, std::chrono::seconds limit) {
    if (!s.klient.Wyslij(polecenie)) {
        std::cerr << "tamrisk-cli: nie mogę wysłać polecenia\n";
        return 1;
    }
    // pobieranie comes from the handshake, when a pass was already running as the client
    // connected.
    std::cout << "Wysłano " << polecenie << (s.pobieranie ? " (pobieranie już trwa; nowe nastąpi po nim)" : "") << "\n"
              << std::flush;
    const auto koniec = std::chrono::steady_clock::now() + limit;
    bool rozpoczete = false;
    for (;;) {
        const auto zostalo =
            std::chrono::duration_cast<std::chrono::milliseconds>(koniec - std::chrono::steady_clock::now());
        if (zostalo.count() <= 0) {
            std::cerr << "tamrisk-cli: pobieranie nie skończyło się w " << limit.count() << " s\n";
            return 1;
        }
        const auto linia = s.klient.CzytajLinie(std::min(zostalo, std::chrono::milliseconds(1000)));
        if (!linia) {
            if (s.klient.Zamkniete()) {
                std::cerr << "tamrisk-cli: usługa zamknęła połączenie\n";
                return 1;
            }
            continue;
        }
        const auto l = nz::RozbierzLinie(*linia);
        // Replies that are not server lines, such as error codes, are echoed indented.
        if (!l.serwer) {
            std::cout << "  " << *linia << "\n";
        } else if (l.reszta == "POBIERAM") {
            if (!rozpoczete) std::cout << "Pobieranie rozpoczęte\n";
            rozpoczete = true;
        } else if (l.reszta == "POBRALEM") {
            if (rozpoczete) {
                std::cout << "Pobieranie zakończone\n";
                return 0;
            }
            std::cout << "Poprzednie pobieranie zakończone; czekam na zamówione\n";
        } else if (l.reszta.rfind("URL", 0) == 0) {
            PokazURL(l.reszta);
        } else if (l.reszta == "KILL") {
            std::cout << "  usługa wymienia plik programu w zasobniku\n";
        } else {
            // Any other server line may be a SET, which updates the stored setting.
            ZapiszUstawienie(s, l);
        }
        // Flushing shows progress at once even when the output goes to a pipe.
        std::cout << std::flush;
    }
}

}  // namespace

// Options are parsed and the command is checked before connecting, so usage errors never open a
// connection.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> a(argv + 1, argv + argc);
    std::uint16_t port = 6414;
    // An environment value outside 1..65535 or not a number is ignored. --port is applied later,
    // so it overrides the environment.
    if (const char* e = std::getenv("TAMRISK_SERVICE_PORT")) {
        if (const auto n = Liczba(e); n && *n > 0 && *n < 65536) port = static_cast<std::uint16_t>(*n);
    }
    // The default wait for update and full-check is one hour.
    std::chrono::seconds limit{3600};
    std::vector<std::string> slowa;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--help" || a[i] == "-h") {
            std::cout << kPomoc;
            return 0;
        }
        // Options may stand anywhere among the words. Their value must be positive, and for --port
        // at most 65535.
        if (a[i] == "--port" || a[i] == "--timeout") {
            const auto n = i + 1 < a.size() ? Liczba(a[i + 1]) : std::nullopt;
            if (!n || *n <= 0 || (a[i] == "--port" && *n > 65535)) return Uzycie(a[i] + " wymaga liczby");
            if (a[i] == "--port") port = static_cast<std::uint16_t>(*n);
            else limit = std::chrono::seconds(*n);
            ++i;
            continue;
        }
        slowa.push_back(a[i]);
    }
    if (slowa.empty()) return Uzycie("brak polecenia");
    const std::string& p = slowa[0];
    // True when exactly n arguments follow the command word.
    auto ile = [&](std::size_t n) { return slowa.size() == n + 1; };

    std::string polecenie;
    // status sends no command; it only reads the handshake.
    if (p == "status" && ile(0)) {
    } else if ((p == "update" || p == "full-check") && ile(0)) {
        polecenie = p == "update" ? "POBIERZ" : "POBIERZMAX";
    } else if (p == "watch" && ile(2)) {
        if (!JednoSlowo(slowa[1])) return Uzycie("nazwa grupy musi być jednym słowem");
        if (slowa[2] != "on" && slowa[2] != "off") return Uzycie("watch GRUPA on|off");
        // Example: "watch X on" becomes "AKT ON X".
        polecenie = std::string("AKT ") + (slowa[2] == "on" ? "ON " : "OFF ") + slowa[1];
    } else if (p == "set" && ile(2)) {
        if (!JednoSlowo(slowa[1]) || !JednoSlowo(slowa[2])) return Uzycie("nazwa i wartość muszą być jednym słowem");
        polecenie = "REGW " + slowa[1] + " " + slowa[2];
    } else if (p == "rollback" && ile(1)) {
        // The number is sent as typed once Liczba accepts it.
        if (!Liczba(slowa[1])) return Uzycie("rollback wymaga liczby dni");
        polecenie = "COFNIJ " + slowa[1];
    } else if (p == "delete" && ile(1)) {
        if (!Liczba(slowa[1])) return Uzycie("delete wymaga numeru instrumentu");
        polecenie = "KASUJ " + slowa[1];
    } else {
        return Uzycie("nieznane polecenie lub zła liczba argumentów: " + p);
    }

    Sesja s;
    // Exit status 3 when the service does not answer or does not introduce itself.
    if (const int w = Polacz(s, port); w != 0) return w;
    if (p == "status") return Status(s);
    if (p == "update" || p == "full-check") return Pobierz(s, polecenie, limit);
    // Commands other than status and the two download commands are checked with the Lookup fence.
    const int w = WyslijIPotwierdz(s, polecenie);
    if (w == 0) std::cout << "Wykonano: " << polecenie << "\n";
    return w;
}
