/*
 * Runs the sample data server. SerwerDanych owns a Wnetrze holding the sample data, the options,
 * the httplib server and the shared mutable state: today, armed faults and an archive cache. The
 * constructor registers every endpoint both at /Mody/PRO/ and under /przekierowane, plus the
 * control routes. Each endpoint request goes through Obsluz, which picks the fault, reads and
 * checks form fields, builds the payload or archive, then applies transport-level faults (500,
 * empty body, silence, cut body). Control requests change today or arm faults under the same
 * mutex. Call Zwiaz first, then Sluchaj on one thread; Zatrzymaj may come from any thread.
 */
#include "tools/dataserver/serwer.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/md5.h"
#include "tools/dataserver/kalendarz.h"
#include "tools/dataserver/odpowiedzi.h"

namespace tamrisk::dataserver {

namespace {

constexpr std::string_view kSciezka = "/Mody/PRO/";
// Prepended to the whole endpoint path, so a redirect goes to /przekierowane/Mody/PRO/<name>,
// which the constructor routes to Obsluz with faults disabled.
constexpr std::string_view kPrzekierowane = "/przekierowane";
const char* const kTypTekstu = "text/html; charset=windows-1250";
const char* const kTypZip = "application/zip";

// Form fields of each endpoint, in the order the client sends them.
std::vector<std::string> PolaKoncowki(Koncowka k) {
    // The order sets both the field order in the log line and what goes into the value map; form
    // fields not listed here are ignored.
    switch (k) {
        case Koncowka::LstInw: return {"NR_ID", "c"};
        case Koncowka::LstIdx: return {"GRP", "c"};
        case Koncowka::LstFiles: return {"Beta", "c"};
        case Koncowka::GetZip: return {"ID", "FILE", "c"};
        case Koncowka::GetZipDane: return {"a", "FILE", "DIR", "c"};
        case Koncowka::GetPrf: return {"KAT", "DAY", "c"};
        case Koncowka::GetDat: return {"KAT", "FL", "c"};
    }
    // Reached only for a Koncowka value outside the listed cases; such a request reads and logs no
    // fields.
    return {};
}

// Fields the reply depends on; a request without one gets 400.
std::vector<std::string> WymaganePola(Koncowka k) {
    // LstInw and LstFiles fall to the default, so they are answered even when the form is empty.
    switch (k) {
        case Koncowka::LstIdx: return {"GRP"};
        case Koncowka::GetZip: return {"FILE"};
        case Koncowka::GetZipDane: return {"FILE", "DIR"};
        case Koncowka::GetPrf: return {"KAT", "DAY"};
        case Koncowka::GetDat: return {"KAT"};
        default: return {};
    }
}

std::optional<std::string> Pole(const httplib::Request& req, const std::string& nazwa) {
    // A multipart file part takes precedence over a URL or urlencoded parameter of the same name;
    // its content becomes the value.
    if (req.has_file(nazwa)) return req.get_file_value(nazwa).content;
    if (req.has_param(nazwa)) return req.get_param_value(nazwa);
    return std::nullopt;
}

// Log-safe: control characters escaped, long values cut.
std::string DoLogu(std::string_view t) {
    std::string w;
    // Only the first 80 bytes are examined. A backslash is escaped too, so a literal "\x41" in the
    // input cannot pass for an escape. For example, "a\nb" logs as a\x0Ab.
    for (unsigned char c : t.substr(0, 80)) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            static const char* const kHex = "0123456789ABCDEF";
            w += "\\x";
            w += kHex[c >> 4];
            w += kHex[c & 15];
        } else {
            w.push_back(static_cast<char>(c));
        }
    }
    // Marks the cut: an 81-byte value logs as its first 80 bytes followed by "...".
    if (t.size() > 80) w += "...";
    return w;
}

// BrakEnd drops the <END> trailer. ZlySkrot hashes the payload with an extra "#". SkrotBezDwoch
// hashes all but the last two bytes, and a payload shorter than two bytes is hashed as empty.
// Every other mode gets the normal envelope here, because its effect is applied later in Obsluz.
std::string KopertaZAwaria(const std::string& tresc, Awaria a) {
    switch (a) {
        case Awaria::BrakEnd:
            return MD5Tekstu(tresc) + "\n\r" + tresc;
        case Awaria::ZlySkrot:
            return MD5Tekstu(tresc + "#") + "\n\r" + tresc + "<END>";
        case Awaria::SkrotBezDwoch:
            return MD5Tekstu(std::string_view(tresc).substr(0, tresc.size() >= 2 ? tresc.size() - 2 : 0)) + "\n\r" +
                   tresc + "<END>";
        default:
            return Koperta(tresc);
    }
}

// A fault armed through /control/fault, with the number of further requests of its endpoint that
// still get it.
struct Uzbrojona {
    Awaria awaria = Awaria::Brak;
    int ile = 0;
};

}  // namespace

struct SerwerDanych::Wnetrze {
    DanePrzykladowe dane;
    OpcjeSerwera opcje;
    httplib::Server http;

    std::mutex mutex;  // guards everything below
    int dzisiaj = 0;
    std::map<Koncowka, Uzbrojona> nastepne;
    std::map<std::string, std::string> pamiecArchiwow;  // fault-free archives of today
    // Set by Zatrzymaj and never cleared.
    bool koniec = false;
    bool sluchamy = false;  // Sluchaj() entered and not yet returned
    std::condition_variable budzik;  // wakes "cisza" replies on stop

    // Serialises whole lines on stderr so that lines from concurrent worker threads do not
    // interleave; it is separate from mutex, so logging never waits on state access.
    std::mutex mutexLogu;

    void Log(const httplib::Request& req, const std::string& pola, int status, std::size_t bajty, Awaria a) {
        std::string linia = "tamrisk-dataserver: " + req.method + " " + DoLogu(req.path);
        if (!pola.empty()) linia += " " + pola;
        // httplib keeps res.status negative until it sends a handler's reply, and then sends it as
        // 200, so the log shows 200 for that case.
        linia += " -> " + std::to_string(status < 0 ? 200 : status) + ", " + std::to_string(bajty) + " B";
        if (a != Awaria::Brak) linia += ", awaria " + std::string(NazwaAwarii(a));
        linia += "\n";
        std::lock_guard lock(mutexLogu);
        std::fputs(linia.c_str(), stderr);
        std::fflush(stderr);
    }

    // The fault for this request: one armed through /control/fault first, else the standing one.
    Awaria WezAwarie(Koncowka k) {
        std::lock_guard lock(mutex);
        auto it = nastepne.find(k);
        // Each call uses up one application of the armed fault. With ile = 2, the first two
        // requests get the fault and the second erases the entry; after that the standing fault
        // from opcje.stale applies again.
        if (it != nastepne.end() && it->second.ile > 0) {
            const Awaria a = it->second.awaria;
            if (--it->second.ile == 0) nastepne.erase(it);
            return a;
        }
        const auto s = opcje.stale.find(k);
        return s == opcje.stale.end() ? Awaria::Brak : s->second;
    }

    int Dzis() {
        std::lock_guard lock(mutex);
        return dzisiaj;
    }

    void UstawDzis(int d) {
        std::lock_guard lock(mutex);
        // Every cached archive belongs to the current day, so any change of day empties the cache;
        // setting the same day keeps it.
        if (d != dzisiaj) pamiecArchiwow.clear();
        dzisiaj = d;
    }

    Wynik<std::string> Archiwum(Koncowka k, const std::string& plik, const std::string& grupa, int dzis, Awaria a) {
        // Program archives are never cached.
        if (k == Koncowka::GetZip) return ArchiwumProgramu(dane, plik, a);
        // These modes leave the archive bytes intact, because Obsluz applies their effect
        // afterwards, so their archive is built fault-free and may be shared. The other modes
        // build a fresh archive carrying their extra entry.
        const bool zPamieci = a == Awaria::Brak || a == Awaria::Http500 || a == Awaria::Cisza ||
                              a == Awaria::Urwane || a == Awaria::Pusta;
        // The 0x1F separator keeps keys distinct: group "ab" with file "c" and group "a" with file
        // "bc" give different keys.
        const std::string klucz = grupa + '\x1F' + plik + '\x1F' + std::to_string(dzis);
        if (zPamieci) {
            std::lock_guard lock(mutex);
            if (auto it = pamiecArchiwow.find(klucz); it != pamiecArchiwow.end()) return it->second;
        }
        auto zip = ArchiwumNotowan(dane, grupa, plik, dzis, zPamieci ? Awaria::Brak : a);
        if (zip && zPamieci) {
            std::lock_guard lock(mutex);
            // The day is rechecked under the lock. If it changed while the archive was being
            // built, this archive is still returned but not cached, since UstawDzis has already
            // cleared the cache for the new day.
            if (dzisiaj == dzis) pamiecArchiwow.emplace(klucz, *zip);
        }
        return zip;
    }

    void Obsluz(Koncowka k, bool przekierowane, const httplib::Request& req, httplib::Response& res) {
        // Requests on the redirected path never take a fault, so a redirect cannot redirect again
        // or use up an armed count.
        const Awaria a = przekierowane ? Awaria::Brak : WezAwarie(k);
        std::string pola;
        std::map<std::string, std::string> wartosci;
        // Every listed field is read before any check, so the log line shows all of them, with
        // missing ones as <brak>.
        for (const auto& nazwa : PolaKoncowki(k)) {
            const auto v = Pole(req, nazwa);
            if (!pola.empty()) pola += ' ';
            pola += nazwa + "=" + (v ? DoLogu(*v) : "<brak>");
            if (v) wartosci[nazwa] = *v;
        }
        // Checked before the required fields, so even an incomplete request gets the redirect; 307
        // tells the client to repeat the POST with its body.
        if (a == Awaria::Przekierowanie) {
            res.set_redirect(std::string(kPrzekierowane) + req.path, 307);
            Log(req, pola, res.status, 0, a);
            return;
        }
        for (const auto& nazwa : WymaganePola(k)) {
            if (!wartosci.count(nazwa)) {
                res.status = 400;
                res.set_content("brak pola " + nazwa + "\n", "text/plain");
                Log(req, pola, res.status, res.body.size(), a);
                return;
            }
        }
        // Read once, so the whole reply uses one day even if a control request moves it meanwhile.
        const int dzis = Dzis();
        std::string cialo;
        const char* typ = kTypTekstu;
        if (KoncowkaArchiwum(k)) {
            const std::string plik = wartosci["FILE"];
            // Only GetZipDane takes a group, from DIR; for GetZip the group is empty and FILE
            // names the program archive.
            auto zip = Archiwum(k, plik, k == Koncowka::GetZipDane ? wartosci["DIR"] : "", dzis, a);
            if (!zip) {
                res.status = 404;
                res.set_content(zip.error() + "\n", "text/plain; charset=utf-8");
                Log(req, pola, res.status, res.body.size(), a);
                return;
            }
            cialo = std::move(*zip);
            typ = kTypZip;
            if (a == Awaria::Http500) {
                // For archive endpoints Http500 replaces the ZIP with a text envelope, while text
                // endpoints keep their normal envelope; status 500 is set below for both.
                cialo = Koperta("Wewnętrzny błąd serwera");
                typ = kTypTekstu;
            }
        } else {
            std::string tresc;
            switch (k) {
                case Koncowka::LstInw: tresc = TrescListyInwestycji(dane, dzis, a); break;
                case Koncowka::LstIdx: tresc = TrescIndeksu(dane, wartosci["GRP"], dzis, a); break;
                case Koncowka::LstFiles: tresc = TrescListyPlikow(dane, a); break;
                case Koncowka::GetDat: tresc = TrescDat(dane, wartosci["KAT"], dzis, a); break;
                case Koncowka::GetPrf: {
                    const auto dzien = CzytajDzien(wartosci["DAY"]);
                    // The same parser reads the control endpoint's date, so the size check is what
                    // holds DAY to exactly eight characters.
                    if (!dzien || wartosci["DAY"].size() != 8) {
                        res.status = 400;
                        res.set_content("pole DAY musi mieć postać RRRRMMDD\n", "text/plain; charset=utf-8");
                        Log(req, pola, res.status, res.body.size(), a);
                        return;
                    }
                    tresc = TrescPrf(dane, wartosci["KAT"], dzis, *dzien, a);
                    break;
                }
                default: break;
            }
            cialo = KopertaZAwaria(tresc, a);
        }
        if (a == Awaria::Http500) res.status = 500;
        // Emptied after the envelope is built, so the reply carries an empty body.
        if (a == Awaria::Pusta) cialo.clear();
        // Holds this worker thread for opcje.przestoj before replying. Zatrzymaj ends the wait
        // early by setting koniec and notifying budzik, and wait_for releases the mutex while
        // waiting, so other requests go on.
        if (a == Awaria::Cisza) {
            std::unique_lock lock(mutex);
            budzik.wait_for(lock, opcje.przestoj, [this] { return koniec; });
        }
        const std::size_t rozmiar = cialo.size();
        // The full length is announced, but only the first half is written; the provider then
        // returns false, so httplib drops the connection. A 1001-byte body announces 1001 bytes
        // and sends 500, and the log records 500.
        if (a == Awaria::Urwane) {
            const std::size_t polowa = rozmiar / 2;
            // Held by shared_ptr because the provider lambda runs after Obsluz has returned.
            auto dane = std::make_shared<std::string>(std::move(cialo));
            res.set_content_provider(rozmiar, typ,
                                     [dane, polowa](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset >= polowa) return false;  // closes the connection mid-body
                                         return sink.write(dane->data() + offset, polowa - offset);
                                     });
            Log(req, pola, res.status, polowa, a);
            return;
        }
        res.set_content(std::move(cialo), typ);
        Log(req, pola, res.status, rozmiar, a);
    }

    void Sterowanie(const httplib::Request& req, httplib::Response& res) {
        auto odpowiedz = [&](int status, const std::string& tekst) {
            res.status = status;
            res.set_content(tekst, "text/plain; charset=utf-8");
            std::string pola;
            for (const auto& [k, v] : req.params) pola += (pola.empty() ? "" : " ") + k + "=" + DoLogu(v);
            Log(req, pola, status, tekst.size(), Awaria::Brak);
        };
        auto param = [&](const std::string& n) { return Pole(req, n); };
        if (req.path == "/control/advance-day") {
            // days defaults to 1. A value stoi cannot parse becomes 0 and fails the range check,
            // as does anything above 3660.
            int dni = 1;
            if (const auto v = param("days")) {
                try {
                    dni = std::stoi(*v);
                } catch (const std::exception&) {
                    dni = 0;
                }
                if (dni < 1 || dni > 3660) return odpowiedz(400, "days musi być liczbą 1..3660\n");
            }
            // Moves forward from the current day; a change of day also clears the archive cache.
            UstawDzis(Dzis() + dni);
            return odpowiedz(200, TekstDnia(Dzis()) + "\n");
        }
        if (req.path == "/control/today") {
            const auto v = param("date");
            const auto dzien = v ? CzytajDzien(*v) : std::nullopt;
            if (!dzien) return odpowiedz(400, "date musi mieć postać RRRR-MM-DD\n");
            UstawDzis(*dzien);
            return odpowiedz(200, TekstDnia(*dzien) + "\n");
        }
        if (req.path == "/control/fault") {
            const auto k = KoncowkaZNazwy(param("endpoint").value_or(""));
            const auto a = AwariaZNazwy(param("mode").value_or(""));
            // Both names are resolved first, and an unknown endpoint is reported before an unknown
            // mode.
            if (!k) return odpowiedz(400, "nieznany endpoint\n");
            if (!a) return odpowiedz(400, "nieznany tryb awarii\n");
            if (!AwariaPasuje(*a, *k)) {
                return odpowiedz(400, std::string(NazwaAwarii(*a)) + " nie dotyczy " + std::string(NazwaKoncowki(*k)) +
                                          "\n");
            }
            int ile = 1;
            if (const auto v = param("count")) {
                try {
                    ile = std::stoi(*v);
                } catch (const std::exception&) {
                    ile = 0;
                }
                if (ile < 1) return odpowiedz(400, "count musi być liczbą dodatnią\n");
            }
            {
                std::lock_guard lock(mutex);
                // Arming Brak cancels a pending armed fault, so the standing fault applies again;
                // count is then only echoed back.
                if (*a == Awaria::Brak) {
                    nastepne.erase(*k);
                } else {
                    // Replaces any fault armed earlier for this endpoint rather than queueing
                    // after it.
                    nastepne[*k] = {*a, ile};
                }
            }
            return odpowiedz(200, std::string(NazwaKoncowki(*k)) + "=" + std::string(NazwaAwarii(*a)) + " x" +
                                      std::to_string(ile) + "\n");
        }
        // Answers both GET and POST. Because it sets the reply directly instead of going through
        // odpowiedz, it writes no log line.
        if (req.path == "/control/state") {
            std::string t;
            std::lock_guard lock(mutex);
            t = "dzisiaj=" + TekstDnia(dzisiaj) + "\n";
            for (const auto& [k, a] : opcje.stale) {
                t += "stala " + std::string(NazwaKoncowki(k)) + "=" + std::string(NazwaAwarii(a)) + "\n";
            }
            for (const auto& [k, u] : nastepne) {
                t += "nastepne " + std::string(NazwaKoncowki(k)) + "=" + std::string(NazwaAwarii(u.awaria)) + " x" +
                     std::to_string(u.ile) + "\n";
            }
            res.status = 200;
            res.set_content(t, "text/plain; charset=utf-8");
            return;
        }
        odpowiedz(404, "nieznane polecenie\n");
    }
};

SerwerDanych::SerwerDanych(DanePrzykladowe dane, OpcjeSerwera opcje) : w_(std::make_unique<Wnetrze>()) {
    w_->dane = std::move(dane);
    w_->opcje = std::move(opcje);
    // Today comes from the options when given, otherwise from the sample data.
    w_->dzisiaj = w_->opcje.dzisiaj.value_or(w_->dane.dzisiaj);
    // Route handlers capture this raw pointer; it points into w_, which also owns the server the
    // routes belong to.
    Wnetrze* w = w_.get();
    // The client's forms are a few short fields; anything bigger is not a client of ours.
    w->http.set_payload_max_length(64 * 1024);
    // Each endpoint gets two routes: the normal one and the redirect target, which never takes a
    // fault.
    for (Koncowka k : kWszystkieKoncowki) {
        const std::string sciezka = std::string(kSciezka) + std::string(NazwaKoncowki(k));
        w->http.Post(sciezka, [w, k](const httplib::Request& req, httplib::Response& res) {
            w->Obsluz(k, false, req, res);
        });
        w->http.Post(std::string(kPrzekierowane) + sciezka,
                     [w, k](const httplib::Request& req, httplib::Response& res) { w->Obsluz(k, true, req, res); });
    }
    const auto sterowanie = [w](const httplib::Request& req, httplib::Response& res) { w->Sterowanie(req, res); };
    // Any lower-case, hyphenated command under /control/ reaches Sterowanie, which answers unknown
    // ones with 404 itself.
    w->http.Post(R"(/control/[a-z\-]+)", sterowanie);
    w->http.Get("/control/state", sterowanie);
    w->http.set_error_handler([w](const httplib::Request& req, httplib::Response& res) {
        // Requests httplib refused before any handler ran (unknown path, POST without a
        // Content-Length, ...) still get their log line and a word of explanation.
        if (res.body.empty()) {
            res.set_content(res.status == 404 ? "nieznana ścieżka\n" : "błędne żądanie\n", "text/plain; charset=utf-8");
            w->Log(req, "", res.status, res.body.size(), Awaria::Brak);
        }
    });
}

// Ends a Sluchaj blocking on another thread and wakes silent replies before Wnetrze is destroyed.
SerwerDanych::~SerwerDanych() { Zatrzymaj(); }

Wynik<int> SerwerDanych::Zwiaz(int port) {
    // bind_to_any_port returns the chosen port or a negative value, while bind_to_port returns a
    // bool; hence the two failure tests.
    const int wynik = port == 0 ? w_->http.bind_to_any_port("127.0.0.1") : w_->http.bind_to_port("127.0.0.1", port);
    if (port == 0 ? wynik < 0 : !wynik) return Blad{"nie można otworzyć portu na 127.0.0.1"};
    return port == 0 ? wynik : port;
}

WynikOperacji SerwerDanych::Sluchaj() {
    {
        std::lock_guard lock(w_->mutex);
        // koniec stays set after Zatrzymaj, so a Sluchaj that comes later returns success without
        // listening.
        if (w_->koniec) return Sukces();
        // Set before listening so that Zatrzymaj knows a loop is about to start and waits for it.
        w_->sluchamy = true;
    }
    const bool ok = w_->http.listen_after_bind();
    std::lock_guard lock(w_->mutex);
    w_->sluchamy = false;
    // A false from listen_after_bind that follows Zatrzymaj counts as a normal end.
    if (!ok && !w_->koniec) return Blad{"serwer HTTP zakończył pracę z błędem"};
    return Sukces();
}

void SerwerDanych::Zatrzymaj() {
    {
        std::lock_guard lock(w_->mutex);
        w_->koniec = true;
    }
    // Wakes replies waiting in the Cisza fault, so they send at once.
    w_->budzik.notify_all();
    // httplib forgets a stop() that comes before its accept loop runs, so wait for the
    // loop when Sluchaj() has been entered but is not listening yet.
    for (;;) {
        {
            std::lock_guard lock(w_->mutex);
            // When Sluchaj is not inside its listen (never called, or already returned), there is
            // no loop to stop.
            if (!w_->sluchamy) return;
        }
        if (w_->http.is_running()) break;
        // Polls every millisecond until the accept loop runs, so that stop() is not lost.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    w_->http.stop();
}

}  // namespace tamrisk::dataserver
