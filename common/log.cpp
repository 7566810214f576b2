/*
 * Builds timestamped log lines, indents them by counting "<P>" and "</P>" markers, and appends
 * each line to its file with an open, a write loop and a close. LogSilnika keeps its nesting level
 * in one process-wide atomic that every engine log shares, while LogAkt keeps a level of its own.
 * Both pass a message through WcietyKomunikat and LiniaLogu before writing it. OdcinekLogu writes
 * its opening line when constructed and its closing line with elapsed milliseconds when destroyed,
 * so the object's scope is the stretch being timed.
 */
#include "common/log.h"

#include "common/day.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <limits>

namespace tamrisk {
namespace {

// The engine's nesting level: one per process by design (every engine object of a pass
// logs into one nesting). Atomic because a host may create engine objects on more than
// one thread; the level itself is only meaningful for one pass at a time.
std::atomic<std::int16_t> gPoziomSilnika{0};

constexpr std::string_view kOtwarcie = "<P>";
constexpr std::string_view kZamkniecie = "</P>";

// Adds o in int so the sum cannot overflow, then clamps to the int16 range: at 32767 a further
// "<P>" leaves the level at 32767.
std::int16_t Zmien(std::int16_t poziom, int o) {
    const int nowy = poziom + o;
    if (nowy > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (nowy < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int16_t>(nowy);
}

std::string DataNaTekst(const CzasLokalny& czas) {
    char bufor[32];
    std::snprintf(bufor, sizeof bufor, "%04d-%02d-%02d", czas.rok, czas.miesiac, czas.dzien);
    return bufor;
}

// Only ':' and '-' are removed, so a time format giving "08:09:10" yields "080910"; any other
// character the format produces, such as a blank, stays in the file name.
std::filesystem::path PlikLogu(const std::filesystem::path& katalog, std::string_view przedrostek,
                               const CzasLokalny& start, const FormatyLokalne& formaty) {
    std::string nazwa = DataNaTekst(start) + "_" + FormatujCzasDlugi(start, formaty);
    std::erase(nazwa, ':');
    std::erase(nazwa, '-');
    return katalog / "Log" / (std::string(przedrostek) + nazwa + ".xml");
}

// Trims only blanks and tabs, the indentation WcietyKomunikat adds; other whitespace stays.
std::string_view BezBialychZnakow(std::string_view tekst) {
    const auto bialy = [](char c) { return c == ' ' || c == '\t'; };
    while (!tekst.empty() && bialy(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && bialy(tekst.back())) tekst.remove_suffix(1);
    return tekst;
}

}  // namespace

void DopiszLinieLogu(const std::filesystem::path& plik, const std::string& linia) noexcept {
    try {
        std::string bajty = linia;
        bajty += "\r\n";
        // O_CREAT makes the file, never its folder: a missing Log folder means no log.
        const int fd = ::open(plik.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return;
        // One write per line keeps lines whole when two writers share a file.
        const char* dane = bajty.data();
        std::size_t zostalo = bajty.size();
        // write may accept fewer bytes than asked, so the loop resends the rest, retries after a
        // signal interruption, and gives up on any other error or a zero-byte write.
        while (zostalo > 0) {
            const ssize_t n = ::write(fd, dane, zostalo);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            dane += n;
            zostalo -= static_cast<std::size_t>(n);
        }
        ::close(fd);
    } catch (...) {
        // Out of memory while building the line: the line is lost, as any other failure.
    }
}

std::filesystem::path PlikLoguSilnika(const std::filesystem::path& katalogDanych, const CzasLokalny& start,
                                      const FormatyLokalne& formaty) {
    return PlikLogu(katalogDanych, "Thread_", start, formaty);
}

std::filesystem::path PlikLoguAkt(const std::filesystem::path& katalogUzytkownika, const CzasLokalny& start,
                                  const FormatyLokalne& formaty) {
    return PlikLogu(katalogUzytkownika, "Akt_", start, formaty);
}

std::string LiniaLogu(const CzasLokalny& czas, const FormatyLokalne& formaty, std::string_view tekst) {
    std::string linia = DataNaTekst(czas);
    linia += ' ';
    linia += FormatujCzasDlugi(czas, formaty);
    linia += ' ';
    linia += tekst;
    return linia;
}

// Worked case at level 1: "</P>A" lowers the level to 0 and gets one tab; "<P>B" then gets one tab
// and raises the level to 1. A message holding both markers ends at the level it started.
std::string WcietyKomunikat(std::int16_t& poziom, std::string_view komunikat) {
    if (komunikat.find(kZamkniecie) != std::string_view::npos) poziom = Zmien(poziom, -1);
    const std::size_t taby = poziom < 0 ? 1 : static_cast<std::size_t>(poziom) + 1;
    std::string wciety(taby, '\t');
    wciety += komunikat;
    if (komunikat.find(kOtwarcie) != std::string_view::npos) poziom = Zmien(poziom, +1);
    return wciety;
}

// An empty clock falls back to TerazLokalnie, so zegar_ is always callable in ZapiszLog.
LogSilnika::LogSilnika(std::filesystem::path plik, bool szczegolowy, bool czasow, FormatyLokalne formaty,
                       ZegarLokalny zegar, ZapisPliku zapis, EchoBledu echo)
    : plik_(std::move(plik)),
      szczegolowy_(szczegolowy),
      czasow_(czasow),
      formaty_(std::move(formaty)),
      zegar_(zegar ? std::move(zegar) : ZegarLokalny(TerazLokalnie)),
      zapis_(std::move(zapis)),
      echo_(std::move(echo)) {}

void LogSilnika::ZapiszLog(std::string_view komunikat) {
    std::string wciety;
    {
        // The level is loaded, changed on a local copy and stored back, so the shared counter
        // holds the level after this message for the next one.
        std::int16_t poziom = gPoziomSilnika.load();
        wciety = WcietyKomunikat(poziom, komunikat);
        gPoziomSilnika.store(poziom);
    }
    const std::string linia = LiniaLogu(zegar_(), formaty_, wciety);
    try {
        // A host-supplied write function replaces the direct append; its exceptions are swallowed
        // below so a failing host write never reaches the caller.
        if (zapis_) {
            zapis_(plik_, linia);
        } else {
            DopiszLinieLogu(plik_, linia);
        }
    } catch (...) {
        // A host's write that fails is a lost line, nothing more.
    }
    // The search runs on the indented text, so the marker may sit anywhere in the message; the
    // tabs added here are trimmed before the echo.
    if (czasow_ && echo_ && wciety.find("EXCEPT") != std::string::npos) {
        echo_(std::string(BezBialychZnakow(wciety)));
    }
}

std::int16_t LogSilnika::poziom() { return gPoziomSilnika.load(); }

void LogSilnika::ustawPoziom(std::int16_t poziom) { gPoziomSilnika.store(poziom); }

LogAkt::LogAkt(std::filesystem::path plik, FormatyLokalne formaty, ZegarLokalny zegar)
    : plik_(std::move(plik)), formaty_(std::move(formaty)), zegar_(zegar ? std::move(zegar) : ZegarLokalny(TerazLokalnie)) {}

void LogAkt::ZapiszLogAkt(std::string_view komunikat, int kategoria) {
    const std::string wciety = WcietyKomunikat(poziom_, komunikat);
    DopiszLinieLogu(plik_, LiniaLogu(zegar_(), formaty_, std::to_string(kategoria) + ": " + wciety));
}

// The short form enables the stretch whenever the log has detail or timing logging on.
OdcinekLogu::OdcinekLogu(LogSilnika& log, std::string nazwa, std::string_view argument)
    : OdcinekLogu(log, std::move(nazwa), argument, log.szczegolowy() || log.czasow()) {}

OdcinekLogu::OdcinekLogu(LogSilnika& log, std::string nazwa, std::string_view argument, bool wlaczony,
                         ZegarTikow tiki)
    : log_(log), nazwa_(std::move(nazwa)), wlaczony_(wlaczony), tiki_(tiki ? std::move(tiki) : ZegarTikow(TikiMs)) {
    if (!wlaczony_) return;
    start_ = tiki_();
    std::string linia = std::string(kOtwarcie) + nazwa_;
    if (!argument.empty()) {
        linia += ' ';
        linia += argument;
    }
    log_.ZapiszLog(linia);
}

OdcinekLogu::~OdcinekLogu() {
    if (!wlaczony_) return;
    try {
        // Elapsed time is the tick difference since construction, e.g. start 1000 and end 1250
        // give "</P>name 250ms".
        log_.ZapiszLog(std::string(kZamkniecie) + nazwa_ + " " + std::to_string(tiki_() - start_) + "ms");
    } catch (...) {
        // A destructor must not throw; the closing line is lost.
    }
}

}  // namespace tamrisk
