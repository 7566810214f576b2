/*
 * Turns alert contents into plain layout data: labels, pictures, size, header and display time.
 * UkladPopupu reads the current and previous portfolio results and the display flags. It places
 * caption and value rows in the large font, trend pictures, and optionally one 15-pixel row per
 * listed position, then sizes the window to fit. UkladZestawienia and UkladWiadomosci lay out one
 * line per ';'-separated entry in fixed columns, and AdresWLinii pulls the address from a message
 * line. Nothing is drawn here.
 */
#include "portfolio/uklad_alertu.h"

#include <algorithm>

#include "common/number_format.h"
#include "portfolio/ulamek.h"

namespace tamrisk {

namespace {

// The fields not set here keep their defaults: bold, free width, no tooltip, no link.
EtykietaAlertu Etykieta(std::string tekst, int x, int y, int rozmiar,
                        Wyrownanie wyrownanie = Wyrownanie::DoLewej) {
    EtykietaAlertu e;
    e.tekst = std::move(tekst);
    e.x = x;
    e.y = y;
    e.rozmiar = rozmiar;
    e.wyrownanie = wyrownanie;
    return e;
}

ObrazekAlertu Obrazek(RodzajObrazka rodzaj, Trend trend, int x, int y, int szerokosc, int wysokosc) {
    return {rodzaj, trend, x, y, szerokosc, wysokosc};
}

// (current - previous) x 100 / previous; no value for a previous value of 0.
std::optional<Kwota> ZmianaProcent(Kwota biezaca, Kwota poprzednia) {
    // Ulamek throws BladObliczen on division by zero, on overflow and on an invalid amount; each
    // of these gives no value.
    try {
        return ((Ulamek::Z(biezaca) - Ulamek::Z(poprzednia)) * Ulamek::Calkowita(100) / Ulamek::Z(poprzednia))
            .NaKwote();
    } catch (const BladObliczen&) {
        return std::nullopt;
    }
}

// The lists' window: 15 pixels a line plus 40, at least 100.
int WysokoscListy(std::size_t linie) {
    // Three lines give 45, below 60, so 100. Four lines give 60 + 40 = 100, and five lines give
    // 115.
    const int wiersze = 15 * static_cast<int>(linie);
    return wiersze >= 60 ? wiersze + 40 : 100;
}

std::string PoSredniku(const std::string& linia) {
    // Only the first ';' splits, so "a;b;c" gives "b;c". A line without one is kept whole.
    const auto p = linia.find(';');
    return p == std::string::npos ? linia : linia.substr(p + 1);
}

}  // namespace

std::optional<UkladAlertu> UkladPopupu(const DanePopupu& dane, const FormatyLokalne& f, const LogWyceny& log) {
    log("<P>PopupJVCL");
    const typWynikPortfela& c = dane.biezacy;
    const typWynikPortfela& p = dane.poprzedni;
    for (const typStatsPort& s : c.statystyki) {
        // One held position valued exactly 0 refuses the whole alert.
        if (s.posiadany && s.wartosc == Kwota()) {
            log("</P>PopupJVCL Abnormal Terminated");
            return std::nullopt;
        }
    }

    UkladAlertu u;
    u.rodzaj = RodzajAlertu::Portfel;
    u.szerokosc = dane.zwarty ? 380 : 450;
    u.naglowek = std::string(kNazwaWitryny) + " - " + c.nazwa + " [" + FormatYMD(c.dzienZadany) + "]";
    u.rozmiarNaglowka = kCzcionkaDuza;
    // R7 is the user's text: a huge value must not overflow the milliseconds.
    constexpr std::int64_t kDoba = 24 * 3600;
    // The seconds are clamped to 0 to 86400 before multiplying, so the result is at most 86400000
    // ms, which fits an int. A negative value becomes 0, which means until closed.
    u.czasMs = static_cast<int>(std::clamp<std::int64_t>(dane.sekundy, 0, kDoba) * 1000);

    constexpr int kLewa = 70;
    const int prawa = dane.zwarty ? 285 : 345;
    // Each row is a left-aligned caption at x 70 and a right-aligned value whose right edge is at
    // prawa, both in the large font.
    const auto wiersz = [&](std::string lewy, std::string prawy, int y) {
        u.etykiety.push_back(Etykieta(std::move(lewy), kLewa, y, kCzcionkaDuza));
        u.etykiety.push_back(Etykieta(std::move(prawy), prawa, y, kCzcionkaDuza, Wyrownanie::DoPrawej));
    };

    if (!dane.zwarty) {
        wiersz("Wartość", FormatF2(c.wartosc, f) + " PLN", 30);
        wiersz("Gotówka", FormatF2(c.gotowka, f) + " PLN", 60);
    }
    if (dane.pokazZmiane) {
        // A previous value of 0 gives no percent, so the earliest previous day is shown in its
        // place. From 1000 to 1100 the full layout shows 10.00 % (100.00 PLN).
        const auto zmiana = p.wartosc != Kwota() ? ZmianaProcent(c.wartosc, p.wartosc) : std::nullopt;
        if (dane.zwarty) {
            wiersz("Zmiana od " + FormatYMD(p.dzienZadany),
                   zmiana ? FormatF2(*zmiana, f) + " %" : FormatYMD(c.najwczesniejszyPoprzedniDzien), 60);
        } else {
            wiersz("Od " + FormatYMD(p.dzienZadany),
                   zmiana ? FormatF2(*zmiana, f) + " % (" + FormatF2(c.wartosc - p.wartosc, f) + " PLN)"
                          : FormatYMD(c.najwczesniejszyPoprzedniDzien),
                   75);
        }
    }
    wiersz("Zysk / Strata",
           dane.zwarty ? FormatF2(c.zyskProcent, f) + " %"
                       : FormatF2(c.zyskProcent, f) + " % (" + FormatF2(c.zysk, f) + " PLN)",
           45);

    u.obrazki.push_back(Obrazek(RodzajObrazka::Pasek, Trend::BezZmian, 15, 35, 35, 122));
    // Placed against the right edge and chosen by the sign of the portfolio's gain percent.
    u.obrazki.push_back(Obrazek(RodzajObrazka::TrendDuzy, TrendZnaku(c.zyskProcent), u.szerokosc - 90, 20, 90, 90));

    int wiersze = 0;
    if (dane.lista) {
        for (const typStatsPort& s : c.statystyki) {
            // Sold positions are listed only when pokazSprzedane is set.
            if (!s.posiadany && !dane.pokazSprzedane) continue;
            // Pictures sit 3 pixels above their row's text; the first row starts at y 125.
            const int y = 125 + 15 * wiersze;
            const int yObrazka = 122 + 15 * wiersze;
            const std::string cena = FormatF2(s.cena, f);

            EtykietaAlertu nazwa = Etykieta(s.nazwa, 5, y, kCzcionkaMala);
            nazwa.szerokosc = 150;
            if (!dane.zwarty) {
                nazwa.szczegoly = "Wartość: " + FormatF2(s.wartosc, f) + " PLN\n" +
                                  "Średnia cena zakupu: " + FormatG(s.sredniaCena, f) + " PLN\n" +
                                  "Wartość jednostki: " + FormatG(s.cena, f) + " PLN\n" +
                                  "Zysk / Strata: " + FormatS1(s.zysk) + " PLN\n" +
                                  "Ilość: " + FormatF2(s.jednostki, f) + " szt\n" +
                                  "Udział: " + FormatF2(s.udzial, f) + " %";
            }
            u.etykiety.push_back(std::move(nazwa));
            u.etykiety.push_back(Etykieta(s.ostatniaData, 220, y, kCzcionkaMala, Wyrownanie::DoPrawej));

            // A change that cannot be parsed is shown as stored, followed by " %", with the
            // unchanged picture.
            const auto zmiana = Kwota::zTekstu(s.zmiana);
            u.obrazki.push_back(Obrazek(RodzajObrazka::TrendMaly, zmiana ? TrendZnaku(*zmiana) : Trend::BezZmian, 230,
                                        yObrazka, 16, 16));
            EtykietaAlertu tekstZmiany = Etykieta((zmiana ? FormatF2(*zmiana, f) : s.zmiana) + " %", 290, y,
                                                  kCzcionkaMala, Wyrownanie::DoPrawej);
            if (!dane.zwarty) tekstZmiany.podpowiedz = cena;
            u.etykiety.push_back(std::move(tekstZmiany));

            // Only held positions get a gain picture and percent.
            if (s.posiadany) {
                u.obrazki.push_back(
                    Obrazek(RodzajObrazka::TrendMaly, TrendZnaku(s.zyskProcent), 295, yObrazka, 16, 16));
                EtykietaAlertu zysk =
                    Etykieta(FormatF2(s.zyskProcent, f) + " %", 360, y, kCzcionkaMala, Wyrownanie::DoPrawej);
                if (!dane.zwarty) zysk.podpowiedz = cena;
                u.etykiety.push_back(std::move(zysk));
            }
            if (!dane.zwarty) {
                u.etykiety.push_back(Etykieta(s.posiadany ? FormatF2(s.wartosc, f) + " PLN" : "Sprzedany", 445, y,
                                              kCzcionkaMala, Wyrownanie::DoPrawej));
            }
            ++wiersze;
        }
    }
    // Only rows actually listed add height. With three listed rows the height is 130 + 45 = 175.
    u.wysokosc = dane.lista ? 130 + 15 * wiersze : 130;
    log("PopupJVCL -1");
    return u;
}

UkladAlertu UkladZestawienia(const std::string& naglowek, const std::vector<std::string>& linie) {
    UkladAlertu u;
    u.rodzaj = RodzajAlertu::Zestawienie;
    u.naglowek = naglowek;
    u.rozmiarNaglowka = kCzcionkaOkna;
    u.szerokosc = 300;
    u.czasMs = 4000;
    u.obrazki.push_back(Obrazek(RodzajObrazka::Pasek, Trend::BezZmian, 5, 35, 35, 122));
    for (std::size_t i = 0; i < linie.size(); ++i) {
        const int y = 35 + 15 * static_cast<int>(i);
        const auto p = linie[i].find(';');
        // A line without ';' gets an empty left column, and the whole line goes into the right one
        // at x 220.
        u.etykiety.push_back(Etykieta(p == std::string::npos ? "" : linie[i].substr(0, p), 60, y, kCzcionkaMala));
        u.etykiety.push_back(
            Etykieta(p == std::string::npos ? linie[i] : linie[i].substr(p + 1), 220, y, kCzcionkaMala));
    }
    u.wysokosc = WysokoscListy(linie.size());
    return u;
}

UkladAlertu UkladWiadomosci(const std::string& naglowek, const std::vector<std::string>& linie, bool logSzczegolowy) {
    UkladAlertu u;
    u.rodzaj = RodzajAlertu::Wiadomosc;
    u.naglowek = naglowek;
    u.rozmiarNaglowka = kCzcionkaOkna;
    u.szerokosc = 300;
    // 0 keeps the message on screen until it is closed.
    u.czasMs = logSzczegolowy ? 20000 : 0;
    u.gradient = true;
    u.obrazki.push_back(Obrazek(RodzajObrazka::Pasek, Trend::BezZmian, 5, 35, 35, 122));
    for (std::size_t i = 0; i < linie.size(); ++i) {
        EtykietaAlertu e = Etykieta(PoSredniku(linie[i]), 60, 35 + 15 * static_cast<int>(i), kCzcionkaMala);
        e.odnosnik = e.tekst.find("http://") != std::string::npos;
        u.etykiety.push_back(std::move(e));
    }
    u.wysokosc = WysokoscListy(linie.size());
    return u;
}

std::string AdresWLinii(const std::string& tekst) {
    const auto od = tekst.find("http://");
    if (od == std::string::npos) return {};
    const auto koniec = tekst.find_first_of(" \t\r\n", od);
    return tekst.substr(od, koniec == std::string::npos ? std::string::npos : koniec - od);
}

}  // namespace tamrisk
