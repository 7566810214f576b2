#pragma once

// The desktop alerts as plain data: every label with its text, position, alignment
// and font, every picture with its place and size, the window's size, header and
// display time. The tray program's alert window draws exactly this; tests check it
// without a display.
//
// Coordinates are pixels relative to the alert window. Font sizes are pixel sizes:
// the alerts were laid out for Tahoma 10 and 7 points at 96 dpi (13 and 9 pixels);
// the window draws them in the desktop's sans-serif font at those pixel sizes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/locale_formats.h"
#include "portfolio/log_wyceny.h"
#include "portfolio/stan_portfela.h"
#include "portfolio/trend.h"

namespace tamrisk {

inline constexpr int kCzcionkaDuza = 13;  // Tahoma 10 pt
inline constexpr int kCzcionkaMala = 9;   // Tahoma 7 pt
inline constexpr int kCzcionkaOkna = 11;  // Tahoma 8 pt, the window font's default size

enum class Wyrownanie {
    DoLewej,   // x is the label's left edge
    DoPrawej,  // x is the label's right edge
};

struct EtykietaAlertu {
    std::string tekst;
    int x = 0;
    int y = 0;
    Wyrownanie wyrownanie = Wyrownanie::DoLewej;
    int szerokosc = 0;  // 0: as wide as its text; otherwise fixed, the text cut at it
    int rozmiar = kCzcionkaMala;
    bool pogrubiona = true;
    std::string podpowiedz;  // ordinary tooltip
    std::string szczegoly;   // the detail hint window's text (instrument names), lines joined by '\n'
    bool odnosnik = false;   // blue, underlined, hand cursor; a click opens the address in it
};

enum class RodzajObrazka {
    Pasek,       // the vertical strip, 35 x 122
    TrendDuzy,   // 90 x 90
    TrendMaly,   // 16 x 16
};

struct ObrazekAlertu {
    RodzajObrazka rodzaj = RodzajObrazka::Pasek;
    Trend trend = Trend::BezZmian;
    int x = 0;
    int y = 0;
    int szerokosc = 0;
    int wysokosc = 0;
};

enum class RodzajAlertu { Portfel, Zestawienie, Wiadomosc };

struct UkladAlertu {
    RodzajAlertu rodzaj = RodzajAlertu::Portfel;
    std::string naglowek;
    int rozmiarNaglowka = kCzcionkaDuza;
    int szerokosc = 0;
    int wysokosc = 0;
    int czasMs = 0;          // time on screen after sliding in; 0 = until closed
    bool gradient = false;   // the message list's pale-yellow to yellow background
    std::vector<EtykietaAlertu> etykiety;
    std::vector<ObrazekAlertu> obrazki;
};

// The product's name at the start of a portfolio alert's header.
inline constexpr std::string_view kNazwaWitryny = "Tamrisk";

// What PopupJVCL is handed: the previous and current result and the portfolio's flags.
struct DanePopupu {
    typWynikPortfela poprzedni;
    typWynikPortfela biezacy;
    bool pokazZmiane = false;    // R3
    bool pokazSprzedane = false; // R11
    bool lista = false;          // R4
    bool zwarty = false;         // R2
    std::int64_t sekundy = 0;    // R7; at most a day, and 0 (until closed) when negative
};

// PopupJVCL's layout. No value (and "</P>PopupJVCL Abnormal Terminated" in the log)
// when an instrument held has value 0: the alert is refused.
std::optional<UkladAlertu> UkladPopupu(const DanePopupu& dane, const FormatyLokalne& formaty, const LogWyceny& log);

// PokazZestawienie: lines "left;right" under the header, 4 s on screen.
UkladAlertu UkladZestawienia(const std::string& naglowek, const std::vector<std::string>& linie);

// PokazWiadomosc: lines "tag;text" under the header; until closed, or 20 s with
// detailed logging on.
UkladAlertu UkladWiadomosci(const std::string& naglowek, const std::vector<std::string>& linie, bool logSzczegolowy);

// The address a message line opens: from "http://" to the first blank. Empty when
// the line has none.
std::string AdresWLinii(const std::string& tekst);

}  // namespace tamrisk
