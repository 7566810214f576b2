#pragma once

#include "common/clock.h"
#include "common/locale_formats.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tamrisk {

// Diagnostic log: one timestamped line per event; "<P>"/"</P>" in a message open and close
// a named stretch of work, nested by tab indentation. Text is UTF-8, lines end with CR LF.
// The file is opened, appended to, flushed and closed for every line, so every line is
// durable at once; every failure (folder missing, file locked, disk full) is swallowed.
// The writer never creates the Log folder: the program's start-up does, or nothing is logged.

// Appends `linia` + CR LF to the file, creating the file but never its folder.
// Failures are swallowed. This is the direct write; hosts that must serialise the writes
// call it from their own thread.
void DopiszLinieLogu(const std::filesystem::path& plik, const std::string& linia) noexcept;

// Log file names: folder + "Log/Thread_..." (engine, folder = data root) and
// "Log/Akt_..." (tray program, folder = user folder), then the start date as YYYY-MM-DD,
// "_" and the start time in the long time format, with every ':' and '-' removed,
// and ".xml": Log/Thread_20131105_134507.xml.
std::filesystem::path PlikLoguSilnika(const std::filesystem::path& katalogDanych,
                                      const CzasLokalny& start, const FormatyLokalne& formaty);
std::filesystem::path PlikLoguAkt(const std::filesystem::path& katalogUzytkownika,
                                  const CzasLokalny& start, const FormatyLokalne& formaty);

// The line before its CR LF: "YYYY-MM-DD" + " " + time in the long time format + " " + tekst.
std::string LiniaLogu(const CzasLokalny& czas, const FormatyLokalne& formaty, std::string_view tekst);

// Nesting by counting. Markers are matched by counting only; the name after them is free.
// "</P>" lowers the level before indenting, "<P>" raises it after; the indented message is
// (level + 1) tabs + message, and one tab when the level has fallen below 0. The level is
// a signed 16-bit counter that stops at its limits instead of wrapping.
std::string WcietyKomunikat(std::int16_t& poziom, std::string_view komunikat);

// The engine's log. The nesting level is one per process, shared by every LogSilnika
// (an update pass may create several engine objects that log into one nesting).
//
// Threading: ZapiszLog is called from the engine thread, which alone changes the level.
// The file write goes through `zapis`; a host whose log writes must run on its UI thread
// passes a function that runs DopiszLinieLogu there and waits. Without one, the engine
// thread writes directly.
class LogSilnika {
public:
    using ZapisPliku = std::function<void(const std::filesystem::path& plik, const std::string& linia)>;
    using EchoBledu = std::function<void(const std::string& linia)>;

    // `szczegolowy` = LogSzczegolowy (detail lines), `czasow` = LogCzasow (timed pairs and
    // the error echo). `echo` is the engine's LiniaBledu (may be empty).
    LogSilnika(std::filesystem::path plik, bool szczegolowy, bool czasow, FormatyLokalne formaty,
               ZegarLokalny zegar = TerazLokalnie, ZapisPliku zapis = {}, EchoBledu echo = {});

    // Indents and writes the message; with LogCzasow on, a line whose indented message
    // contains "EXCEPT" also goes, trimmed of blanks and tabs, to the echo. Callers test
    // the flags before calling (EXCEPT lines are logged always).
    void ZapiszLog(std::string_view komunikat);

    bool szczegolowy() const { return szczegolowy_; }
    bool czasow() const { return czasow_; }
    const std::filesystem::path& plik() const { return plik_; }

    // The process-wide level. Setting it is for a process's start and for tests.
    static std::int16_t poziom();
    static void ustawPoziom(std::int16_t poziom);

private:
    std::filesystem::path plik_;
    bool szczegolowy_;
    bool czasow_;
    FormatyLokalne formaty_;
    ZegarLokalny zegar_;
    ZapisPliku zapis_;
    EchoBledu echo_;
};

// The tray program's log: its own level, one object per run; the caller tests its
// "Debug" flag before calling. Called from the UI thread only.
class LogAkt {
public:
    LogAkt(std::filesystem::path plik, FormatyLokalne formaty, ZegarLokalny zegar = TerazLokalnie);

    // Line: date, blank, time, blank, category number, ": ", indented message.
    void ZapiszLogAkt(std::string_view komunikat, int kategoria);

    const std::filesystem::path& plik() const { return plik_; }
    std::int16_t poziom() const { return poziom_; }

private:
    std::filesystem::path plik_;
    FormatyLokalne formaty_;
    ZegarLokalny zegar_;
    std::int16_t poziom_ = 0;
};

// A timed stretch of the engine's work: writes "<P>" + name (+ " " + argument) when made
// and "</P>" + name + " " + elapsed ms + "ms" when destroyed, both only when `wlaczony`
// (the callers' rule: detail or timing logging on).
class OdcinekLogu {
public:
    OdcinekLogu(LogSilnika& log, std::string nazwa, std::string_view argument = {});
    OdcinekLogu(LogSilnika& log, std::string nazwa, std::string_view argument, bool wlaczony,
                ZegarTikow tiki = TikiMs);
    ~OdcinekLogu();
    OdcinekLogu(const OdcinekLogu&) = delete;
    OdcinekLogu& operator=(const OdcinekLogu&) = delete;

private:
    LogSilnika& log_;
    std::string nazwa_;
    bool wlaczony_;
    ZegarTikow tiki_;
    std::int64_t start_ = 0;
};

}  // namespace tamrisk
