/*
 * Builds a reproducible sample data set from a seed: groups of instruments with synthetic daily
 * quote series, plus the program files and their archives. Generuj checks the options, derives the
 * day range, "today" and the short-history start, then calls one builder per group and the
 * program-file builder. Each builder draws an instrument's parameters from a Losowe seeded with
 * ZiarnoInstrumentu(seed, lp) ^ 0x5A5A. Notowany then generates the series itself from a separate
 * Losowe seeded with ZiarnoInstrumentu(seed, lp). SeriaNotowan produces the archive text and the
 * parsed quote list in one pass, so the two always agree.
 */
#include "tools/dataserver/generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "common/cp1250.h"
#include "common/md5.h"
#include "tools/dataserver/archiwum.h"
#include "tools/dataserver/kalendarz.h"
#include "tools/dataserver/losowe.h"

namespace tamrisk::dataserver {

namespace {

// How one instrument's series looks.
struct Szereg {
    // First and last day of the series, both inclusive; only session days between them can be
    // quoted.
    int od = 0;
    int do_ = 0;
    double start = 100.0;
    double zmiennosc = 0.01;  // daily standard deviation of the log return
    double dryf = 0.03;       // yearly growth of the trend the series keeps near to
    // Decimal places of the prices; the volume is always written with none.
    int miejsca = 2;
    char separator = '.';
    std::string_view koniecLinii = "\r\n";
    double brakDnia = 0.01;  // chance that a session day has no quote
    bool swiece = false;     // open/high/low differ from the close
    // Base volume; each day's volume is drawn between 0.3 and 1.7 times this. It is used only when
    // swiece is set.
    double wolumen = 0;
};

std::uint64_t ZiarnoInstrumentu(std::uint64_t ziarno, int lp) {
    // Mixes seed and lp with wrapping unsigned 64-bit arithmetic, so each lp gets its own stream
    // and the same seed always gives the same data.
    return ziarno * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(lp) * 0xD1B54A32D192ED03ULL;
}

// Appends a value given in units of 10^-miejsca, e.g. 12345 with 2 places -> "123,45".
void DopiszLiczbe(std::string& t, std::int64_t jednostki, int miejsca, char separator) {
    // Writes the integer part, then exactly miejsca fraction digits with leading zeros kept. For
    // 1205 with 2 places, skala is 100, the integer part is 12 and the fraction 5, and the loop
    // writes '0' then '5', giving "12,05".
    std::int64_t skala = 1;
    for (int i = 0; i < miejsca; ++i) skala *= 10;
    char bufor[24];
    auto [koniec, ec] = std::to_chars(bufor, bufor + sizeof bufor, jednostki / skala);
    t.append(bufor, koniec);
    if (miejsca == 0) return;
    t.push_back(separator);
    std::int64_t ulamek = jednostki % skala;
    for (std::int64_t s = skala / 10; s > 0; s /= 10) {
        t.push_back(static_cast<char>('0' + ulamek / s));
        ulamek %= s;
    }
}

// Appends the day as YYYYMMDD.
void DopiszDzien(std::string& t, int dzien) {
    // For example, 2001-03-05 becomes 20010305.
    const Data d = DataZDnia(dzien);
    const int liczba = d.rok * 10000 + d.miesiac * 100 + d.dzien;
    char bufor[12];
    auto [koniec, ec] = std::to_chars(bufor, bufor + sizeof bufor, liczba);
    t.append(bufor, koniec);
}

std::int64_t Jednostki(double v, int miejsca) {
    const double skala = std::pow(10.0, miejsca);
    // Rounds to the nearest unit with a floor of 1, so a price is never written as zero. With 2
    // places, 7.386 gives 739 and 0.004 gives 1.
    return std::max<std::int64_t>(1, std::llround(v * skala));
}

struct Seria {
    std::string tekst;
    std::vector<Notowanie> notowania;
};

// The archive entry text: a header line, then one line per quoted day, every line ended
// the same way, fields "ticker;YYYYMMDD;open;high;low;close;volume;". The quotes are kept
// as they are written, so they need not be parsed back; reading the folder parses the
// same text and must arrive at the same list (the folder tests compare the two).
Seria SeriaNotowan(Losowe& los, const std::string& tck, const Szereg& s) {
    Seria w;
    std::string& t = w.tekst;
    t = "<TICKER>;<DTYYYYMMDD>;<OPEN>;<HIGH>;<LOW>;<CLOSE>;<VOL>;";
    t += s.koniecLinii;
    // About 250 session days a year, under 60 bytes a line: one allocation in most cases.
    const auto dni = static_cast<std::size_t>(std::max(0, s.do_ - s.od + 1));
    // The integer estimate dni*5/7 is used for both the text and the list reservations.
    t.reserve(t.size() + dni * 5 / 7 * 60);
    w.notowania.reserve(dni * 5 / 7);
    // The price keeps near a trend that grows by `dryf` a year: its log departure from
    // the trend is pulled back by about a year's worth of sessions, so a long series
    // ends within a few tens of percent of its trend, as a real fund's would, instead
    // of wandering off by orders of magnitude.
    constexpr double kSesjiWRoku = 252.0;
    constexpr double kPowrot = 1.0 / kSesjiWRoku;
    // A per-session log drift that compounds to dryf over 252 sessions; for dryf 0.03 that is
    // log(1.03)/252.
    const double dryfSesji = std::log1p(s.dryf) / kSesjiWRoku;
    double trend = std::log(s.start);
    double odchylenie = 0.0;
    double v = s.start;
    bool pierwszy = true;
    for (int d = s.od; d <= s.do_; ++d) {
        if (!DzienSesyjny(d)) continue;
        // poprzednia is the previous session's value even when that session was skipped, so the
        // next open follows the unseen price.
        const double poprzednia = v;
        // The trend and deviation advance on every session day, including ones then skipped, so a
        // gap in the quotes does not stall the price path.
        trend += dryfSesji;
        odchylenie = (1.0 - kPowrot) * odchylenie + s.zmiennosc * los.Normalna();
        v = std::exp(trend + odchylenie);
        // The first day is always quoted so the series starts where the index says it does.
        if (!pierwszy && los.Szansa(s.brakDnia)) continue;
        pierwszy = false;
        const std::int64_t zamkniecie = Jednostki(v, s.miejsca);
        std::int64_t otwarcie = zamkniecie, maks = zamkniecie, min = zamkniecie;
        std::int64_t wolumen = 0;
        if (s.swiece) {
            // The open lies near the previous value. The high and low stretch past the open and
            // close by a random fraction of a day's move, and the Jednostki floor makes them at
            // least one unit apart. The low never drops below 1.
            otwarcie = Jednostki(poprzednia * (1.0 + 0.3 * s.zmiennosc * los.Normalna()), s.miejsca);
            maks = std::max(otwarcie, zamkniecie) + Jednostki(v * s.zmiennosc * los.Jednostajna(), s.miejsca);
            min = std::max<std::int64_t>(
                1, std::min(otwarcie, zamkniecie) - Jednostki(v * s.zmiennosc * los.Jednostajna(), s.miejsca));
            wolumen = static_cast<std::int64_t>(s.wolumen * (0.3 + 1.4 * los.Jednostajna()));
        }
        t += tck;
        t += ';';
        DopiszDzien(t, d);
        t += ';';
        DopiszLiczbe(t, otwarcie, s.miejsca, s.separator);
        t += ';';
        DopiszLiczbe(t, maks, s.miejsca, s.separator);
        t += ';';
        DopiszLiczbe(t, min, s.miejsca, s.separator);
        t += ';';
        const std::size_t poczatekWartosci = t.size();
        DopiszLiczbe(t, zamkniecie, s.miejsca, s.separator);
        // The close is kept exactly as written, with its separator.
        std::string wartosc = t.substr(poczatekWartosci);
        t += ';';
        DopiszLiczbe(t, wolumen, 0, s.separator);
        t += ';';
        t += s.koniecLinii;
        // The close is rescaled to four decimal places: with 2 places 739 becomes 73900, with 4 it
        // is unchanged, and with more places it is truncated.
        std::int64_t x10000 = zamkniecie;
        for (int m = s.miejsca; m < 4; ++m) x10000 *= 10;
        for (int m = s.miejsca; m > 4; --m) x10000 /= 10;
        // t.size() here is the length of the text so far, which is where this quote's line ends.
        w.notowania.push_back({d, std::move(wartosc), x10000, t.size()});
    }
    return w;
}

Instrument Notowany(std::uint64_t ziarno, int lp, std::string tck, std::string nazwa, std::string pelna,
                    std::string kategoria, std::string jednostka, const Szereg& s) {
    // The series stream is separate from the ^ 0x5A5A stream the group builders use for
    // parameters, so parameter draws never shift the series.
    Losowe los(ZiarnoInstrumentu(ziarno, lp));
    Instrument i;
    i.lp = lp;
    i.tck = std::move(tck);
    i.zip = std::to_string(lp) + ".zip";
    i.kategoria = std::move(kategoria);
    i.jednostka = std::move(jednostka);
    i.nazwa = std::move(nazwa);
    i.pelnaNazwa = std::move(pelna);
    auto seria = SeriaNotowan(los, i.tck, s);
    i.tekst = std::move(seria.tekst);
    i.notowania = std::move(seria.notowania);
    return i;
}

// The days a data set covers. The instruments the portfolio templates name, and the
// currencies that value foreign positions, are quoted from `od`; every other instrument only
// from `krotkiOd`, which keeps the default data set (and every archive and test built on it)
// small while the templates' operations of 2001-2009 can still be valued.
struct Zakres {
    int od = 0;
    int krotkiOd = 0;
    int do_ = 0;
    int dzisiaj = 0;
};

constexpr std::array<std::string_view, 6> kTowarzystwa = {"Bursztyn TFI", "Jodła Inwestycje", "Sokół Kapitał",
                                                          "Żuraw TFI",    "Łęgi Asset",        "Wrzos Inwestycje"};
struct Rodzaj {
    std::string_view nazwa;
    std::string_view kategoria;
    double zmiennosc;
};
constexpr std::array<Rodzaj, 8> kRodzajeFunduszy = {{
    {"Akcji Polskich", "Akcyjne", 0.012},
    {"Obligacji Skarbowych", "Dłużne", 0.002},
    {"Stabilnego Wzrostu", "Mieszane", 0.006},
    {"Pieniężny", "Pieniężne", 0.0008},
    {"Zrównoważony", "Mieszane", 0.008},
    {"Małych i Średnich Spółek", "Akcyjne", 0.014},
    {"Dłużny Krótkoterminowy", "Dłużne", 0.0012},
    {"Surowców i Złota", "Akcyjne", 0.015},
}};

// 1001-1007 are the instruments of the PRZY template.
constexpr int kOstatniFunduszSzablonu = 1007;
// Their prices on 2000-01-03, near what the templates' operations paid (PRZY buys 1001 at
// 7,39 in 2001 and 1002 at 12,12 in 2002; PRZN buys 30000001 at 8,12 in 2003), so the
// example portfolios show gains a user would believe.
constexpr std::array<double, 7> kCenyStartoweSzablonuPrzy = {6.8, 11.5, 9.0, 10.0, 8.0, 7.0, 10.0};
constexpr std::array<double, 8> kCenyStartoweSzablonuPrzn = {7.0, 9.5, 8.5, 9.0, 10.0, 6.0, 8.0, 12.0};

Grupa Fundusze(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{1, "Fundusze", "FIO", "Fundusze inwestycyjne otwarte", 0, "1", {}};
    const int zakres = z.do_ - z.krotkiOd;
    // The 8 fund kinds cycle by position, so 1001 and 1009 share a kind. Drift grows with
    // volatility, e.g. 0.012 gives 0.044.
    for (int lp = 1001; lp <= 1022; ++lp) {
        Losowe los(ZiarnoInstrumentu(ziarno, lp) ^ 0x5A5A);
        const int k = lp - 1001;
        const auto& rodzaj = kRodzajeFunduszy[static_cast<std::size_t>(k) % kRodzajeFunduszy.size()];
        Szereg s;
        s.od = lp <= kOstatniFunduszSzablonu ? z.od : z.krotkiOd;
        s.do_ = z.do_;
        // The start is drawn even for template funds and then replaced, so every fund makes the
        // same number of draws.
        s.start = 10.0 + 290.0 * los.Jednostajna();
        if (lp <= kOstatniFunduszSzablonu) s.start = kCenyStartoweSzablonuPrzy[static_cast<std::size_t>(k)];
        s.zmiennosc = rodzaj.zmiennosc;
        s.dryf = 0.02 + 2.0 * rodzaj.zmiennosc;
        s.separator = ',';
        s.brakDnia = 0.015;
        // Funds 1015-1020 start at a random day in the first half of the short range.
        if (lp >= 1015 && lp <= 1020) s.od = z.krotkiOd + los.Calkowita(0, zakres / 2);
        if (lp == 1021) {
            // Fund 1021 starts five days after "today", so it has no quotes up to dzisiaj but does
            // have some after it. It is left out if that start lies past the range end.
            s.od = z.dzisiaj + 5;
            if (s.od > z.do_) continue;
        }
        // Fund 1022 stops at 60% of the short range.
        if (lp == 1022) s.do_ = z.krotkiOd + zakres * 6 / 10;
        std::string nazwa = std::string(kTowarzystwa[static_cast<std::size_t>(k) % kTowarzystwa.size()]) + " " +
                            std::string(rodzaj.nazwa);
        // From the seventh fund on, names repeat, so a number is added: k 6 gives " 2", k 12 gives
        // " 3".
        if (k >= static_cast<int>(kTowarzystwa.size())) nazwa += " " + std::to_string(k / kTowarzystwa.size() + 1);
        g.instrumenty.push_back(Notowany(ziarno, lp, "FIO" + std::to_string(lp), nazwa, "Fundusz " + nazwa + " FIO",
                                         std::string(rodzaj.kategoria), "PLN", s));
    }
    for (int lp = 1101; lp <= 1103; ++lp) {
        const Instrument* rodzic = ZnajdzInstrument(g, lp - 100);
        Instrument d;
        d.lp = lp;
        d.rodzic = rodzic->lp;
        d.tck = rodzic->tck + "B";
        d.kategoria = rodzic->kategoria;
        d.jednostka = rodzic->jednostka;
        d.nazwa = rodzic->nazwa + " – kategoria B";
        d.pelnaNazwa = rodzic->pelnaNazwa + " (jednostki kategorii B)";
        g.instrumenty.push_back(std::move(d));
    }
    return g;
}

Grupa FunduszeZagraniczne(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{2, "FunduszeZagr", "FZ", "Fundusze zagraniczne (EUR, USD)", 1, "1", {}};
    constexpr std::array<std::string_view, 8> nazwy = {
        "Nordwind Global Equity", "Adria Euro Bond",        "Pacyfik Asia Growth",   "Helvetia Dochód Stały",
        "Bałtyk Emerging Markets", "Atlantyk US Technology", "Dunaj Europa Środkowa", "Kordyliera Surowce"};
    for (int k = 0; k < 8; ++k) {
        const int lp = 10000001 + k;
        Losowe los(ZiarnoInstrumentu(ziarno, lp) ^ 0x5A5A);
        Szereg s;
        s.od = z.krotkiOd;
        s.do_ = z.do_;
        s.start = 5.0 + 145.0 * los.Jednostajna();
        s.zmiennosc = 0.004 + 0.01 * los.Jednostajna();
        s.dryf = 0.03;
        s.miejsca = 4;
        // Lines end with a bare "\r", and prices have four places, so readers see more than one
        // line-ending style across groups.
        s.koniecLinii = "\r";
        s.brakDnia = 0.02;
        const std::string nazwa(nazwy[static_cast<std::size_t>(k)]);
        g.instrumenty.push_back(Notowany(ziarno, lp, "FZ" + std::to_string(k + 1), nazwa, nazwa + " (subfundusz)",
                                         k % 2 ? "Obligacyjne" : "Akcyjne", k % 2 ? "USD" : "EUR", s));
    }
    return g;
}

// Funds with eight-digit numbers priced in PLN: the instruments of the PRZN template
// (30000001-30000007), quoted over the whole range.
Grupa FunduszeSpecjalistyczne(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{6, "FunduszeSpec", "SFIO", "Specjalistyczne fundusze inwestycyjne otwarte", 0, "1", {}};
    struct Fundusz {
        std::string_view nazwa;
        std::string_view kategoria;
        double zmiennosc;
    };
    constexpr std::array<Fundusz, 8> fundusze = {{
        {"Kormoran Akcji Europejskich", "Akcyjne", 0.011},
        {"Kormoran Obligacji Globalnych", "Dłużne", 0.003},
        {"Kormoran Zrównoważony Europa", "Mieszane", 0.007},
        {"Świteź Akcji Amerykańskich", "Akcyjne", 0.012},
        {"Świteź Rynku Pieniężnego", "Pieniężne", 0.0008},
        {"Świteź Technologiczny", "Akcyjne", 0.016},
        {"Śnieżka Surowcowy", "Mieszane", 0.013},
        {"Śnieżka Dłużny Rynków Wschodzących", "Dłużne", 0.004},
    }};
    for (int k = 0; k < 8; ++k) {
        const int lp = 30000001 + k;
        const auto& f = fundusze[static_cast<std::size_t>(k)];
        Losowe los(ZiarnoInstrumentu(ziarno, lp) ^ 0x5A5A);
        Szereg s;
        s.od = z.od;
        s.do_ = z.do_;
        (void)los.Jednostajna();  // still drawn, so the draws after it stay the same
        s.start = kCenyStartoweSzablonuPrzn[static_cast<std::size_t>(k)];
        s.zmiennosc = f.zmiennosc;
        s.dryf = 0.02 + 2.0 * f.zmiennosc;
        s.brakDnia = 0.01;
        const std::string nazwa(f.nazwa);
        g.instrumenty.push_back(Notowany(ziarno, lp, "SFIO" + std::to_string(k + 1), nazwa,
                                         "Fundusz " + nazwa + " SFIO", std::string(f.kategoria), "PLN", s));
    }
    return g;
}

Grupa Akcje(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{3, "Akcje", "AKCJE", "Akcje – rynek główny", 0, "0", {}};
    struct Spolka {
        std::string_view tck, nazwa, sektor;
    };
    constexpr std::array<Spolka, 12> spolki = {{
        {"HUT", "Huta Świętochłowice", "Przemysł"},
        {"ZEG", "Żegluga Gdańska", "Transport"},
        {"MLE", "Mleczarnia Łomża", "Spożywczy"},
        {"CUK", "Cukrownia Kętrzyn", "Spożywczy"},
        {"BKS", "Bank Śródmiejski", "Banki"},
        {"LOZ", "Fabryka Łożysk Kraśnik", "Przemysł"},
        {"ENR", "Elektrownia Żarnowiec", "Energetyka"},
        {"INF", "Informatyka Wrocław", "Informatyka"},
        {"BUD", "Budowlani Łódź Północ", "Budownictwo"},
        {"CHM", "Zakłady Chemiczne Police Wschód", "Chemia"},
        {"GAZ", "Gazownia Mazowiecka", "Energetyka"},
        {"ODZ", "Odzież Łańcut", "Handel"},
    }};
    for (int k = 0; k < 12; ++k) {
        const int lp = 3001 + k;
        Losowe los(ZiarnoInstrumentu(ziarno, lp) ^ 0x5A5A);
        const auto& sp = spolki[static_cast<std::size_t>(k)];
        Szereg s;
        s.od = z.krotkiOd;
        s.do_ = z.do_;
        s.start = 2.0 + 300.0 * los.Jednostajna();
        s.zmiennosc = 0.015 + 0.015 * los.Jednostajna();
        s.dryf = 0.04;
        // Shares are the only group besides indices with candles and volumes.
        s.brakDnia = 0.004;
        s.swiece = true;
        s.wolumen = 1000.0 + 200000.0 * los.Jednostajna();
        g.instrumenty.push_back(Notowany(ziarno, lp, std::string(sp.tck), std::string(sp.nazwa),
                                         std::string(sp.nazwa) + " SA", std::string(sp.sektor), "PLN", s));
    }
    return g;
}

Grupa Indeksy(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{4, "Indeksy", "INDEKSY", "Indeksy giełdowe", 0, "0", {}};
    struct Idx {
        std::string_view tck, nazwa;
        double start;
    };
    constexpr std::array<Idx, 4> indeksy = {{{"WIG", "WIG – indeks szerokiego rynku", 55000},
                                             {"WIG20", "WIG20 – największe spółki", 2200},
                                             {"MWIG40", "mWIG40 – średnie spółki", 4300},
                                             {"SWIG80", "sWIG80 – małe spółki", 13000}}};
    for (int k = 0; k < 4; ++k) {
        const int lp = 4001 + k;
        const auto& ix = indeksy[static_cast<std::size_t>(k)];
        Szereg s;
        s.od = z.krotkiOd;
        s.do_ = z.do_;
        s.start = ix.start;
        s.zmiennosc = 0.011;
        s.dryf = 0.04;
        s.koniecLinii = "\r";
        // Indices have no missing days: every session day in the range is quoted.
        s.brakDnia = 0.0;
        s.swiece = true;
        s.wolumen = 5.0e8;
        g.instrumenty.push_back(Notowany(ziarno, lp, std::string(ix.tck), std::string(ix.nazwa),
                                         std::string(ix.nazwa), "Indeksy", "pkt", s));
    }
    return g;
}

Grupa Waluty(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{5, "Waluty", "WALUTY", "Kursy średnie walut", 1, "0", {}};
    struct Waluta {
        std::string_view kod;
        int numer;
        std::string_view nazwa;
        double kurs;
        int koniec;  // last day the currency was quoted, 0 = still is
    };
    const std::array<Waluta, 19> waluty = {{
        {"AUD", 50000001, "Dolar australijski", 2.8, 0},
        {"CAD", 50000002, "Dolar kanadyjski", 2.9, 0},
        {"CHF", 50000003, "Frank szwajcarski", 3.9, 0},
        {"CZK", 50000005, "Korona czeska", 0.165, 0},
        {"DKK", 50000006, "Korona duńska", 0.57, 0},
        {"EUR", 50000008, "Euro", 4.3, 0},
        {"GBP", 50000009, "Funt szterling", 4.9, 0},
        {"HKD", 50000010, "Dolar Hongkongu", 0.49, 0},
        {"HUF", 50000011, "Forint węgierski", 0.0135, 0},
        {"JPY", 50000012, "Jen japoński", 0.035, 0},
        {"LTL", 50000013, "Lit litewski", 1.24, DzienZDaty(2014, 12, 31)},
        {"LVL", 50000014, "Łat łotewski", 6.1, DzienZDaty(2013, 12, 31)},
        {"NOK", 50000016, "Korona norweska", 0.45, 0},
        {"RUB", 50000017, "Rubel rosyjski", 0.06, 0},
        {"SEK", 50000018, "Korona szwedzka", 0.42, 0},
        {"UAH", 50000021, "Hrywna ukraińska", 0.16, 0},
        {"USD", 50000022, "Dolar amerykański", 3.8, 0},
        {"XDR", 50000023, "SDR (MFW)", 5.3, 0},
        {"ZAR", 50000024, "Rand południowoafrykański", 0.27, 0},
    }};
    for (const auto& w : waluty) {
        Szereg s;
        s.od = z.od;
        // LTL and LVL stop at their real end; when that lies before the range, at its middle,
        // so every number of the currency table exists and one currency always stops.
        s.do_ = w.koniec == 0 ? z.do_ : w.koniec >= z.od ? std::min(z.do_, w.koniec) : z.od + (z.do_ - z.od) / 2;
        s.start = w.kurs;
        s.zmiennosc = 0.004;
        s.dryf = 0.0;
        s.miejsca = 4;
        s.separator = ',';
        s.brakDnia = 0.0;
        g.instrumenty.push_back(Notowany(ziarno, w.numer, std::string(w.kod), std::string(w.nazwa),
                                         std::string(w.nazwa) + " (kurs średni)", "Waluty", "PLN", s));
    }
    return g;
}

Grupa FunduszeWszystkie(std::uint64_t ziarno, const Zakres& z) {
    Grupa g{7, "FunduszeWszystkie", "FIO", "Wszystkie fundusze – pełna historia", 0, "1", {}};
    const int zakres = z.do_ - z.od;
    for (int k = 0; k < 1024; ++k) {
        const int lp = 100001 + k;
        Losowe los(ZiarnoInstrumentu(ziarno, lp) ^ 0x5A5A);
        const auto& rodzaj = kRodzajeFunduszy[static_cast<std::size_t>(k) % kRodzajeFunduszy.size()];
        Szereg s;
        // Every fourth fund starts at od; the others start at a random day within the first 70% of
        // the range.
        s.od = z.od + (k % 4 == 0 ? 0 : los.Calkowita(0, zakres * 7 / 10));
        s.do_ = z.do_;
        s.start = 10.0 + 290.0 * los.Jednostajna();
        s.zmiennosc = rodzaj.zmiennosc;
        s.dryf = 0.02 + 2.0 * rodzaj.zmiennosc;
        s.separator = ',';
        const std::string nazwa = std::string(kTowarzystwa[static_cast<std::size_t>(k) % kTowarzystwa.size()]) + " " +
                                  std::string(rodzaj.nazwa) + " " + std::to_string(k + 1);
        g.instrumenty.push_back(Notowany(ziarno, lp, "FW" + std::to_string(k + 1), nazwa, "Fundusz " + nazwa,
                                         std::string(rodzaj.kategoria), "PLN", s));
    }
    return g;
}

std::string LosoweBajty(Losowe& los, std::string_view poczatek, std::size_t n) {
    // Pads the given prefix with random bytes up to n. A prefix already n bytes or longer is
    // returned as is.
    std::string b(poczatek);
    while (b.size() < n) b.push_back(static_cast<char>(los.Nastepna() & 0xFF));
    return b;
}

WynikOperacji PlikiProgramu(DanePrzykladowe& d) {
    // The program files get their own stream, so they do not depend on any group's draws.
    Losowe los(ZiarnoInstrumentu(d.ziarno, 7));
    struct Plik {
        std::string nazwa;
        std::string zip;
        bool sprawdzaj;
        bool instalator;
        std::vector<WpisArchiwum> wpisy;  // the first one is the listed file
    };
    const std::string skrypt = "#!/bin/sh\n# Przykładowy instalator serwera danych: nic nie robi.\nexit 0\n";
    std::vector<Plik> pliki;
    pliki.push_back({"Fundusze.exe", "Fundusze.zip", true, false, {{"Fundusze.exe", LosoweBajty(los, "MZ", 16384)}}});
    pliki.push_back({"Licencja.txt", "Licencja.zip", true, false,
                     {{"Licencja.txt",
                       Utf8NaCp1250("Umowa licencyjna (przykładowa)\r\n\r\nProgram udostępniany jest wyłącznie do "
                                    "testów i pokazów. Żadnych gwarancji.\r\n")}}});
    pliki.push_back({"help.chm", "Pomoc.zip", true, false, {{"help.chm", LosoweBajty(los, "ITSF", 8192)}}});
    pliki.push_back({"przyklad.rzp", "Przyklady.zip", false, false,
                     {{"przyklad.rzp", Utf8NaCp1250("Przykładowy portfel;1001;10;\r\n")}}});
    pliki.push_back({"Instalator.dat", "Instalator.zip", true, true,
                     {{"Instalator.dat", LosoweBajty(los, "DAT", 2048)},
                      {"install.exe", skrypt},
                      {"update.exe", skrypt}}});
    for (auto& p : pliki) {
        // Archives are dated with the range's last day.
        auto zip = ZbudujZip(p.wpisy, d.do_);
        if (!zip) return Blad{zip.error()};
        // The MD column holds the MD5 of the first entry's bytes, or "0" when it is not checked.
        // The last column is "1" for the installer and otherwise the MD5 of the whole archive.
        d.plikiProgramu.push_back({p.nazwa, p.sprawdzaj ? MD5Tekstu(p.wpisy.front().dane) : "0", p.zip,
                                   p.instalator ? "1" : MD5Tekstu(*zip)});
        d.archiwaProgramu.emplace(p.zip, std::move(*zip));
    }
    return Sukces();
}

}  // namespace

Wynik<DanePrzykladowe> Generuj(const OpcjeGeneratora& opcje) {
    if (opcje.rozmiar != "small" && opcje.rozmiar != "large") return Blad{"rozmiar musi być small albo large"};
    const bool duzy = opcje.rozmiar == "large";
    DanePrzykladowe d;
    d.ziarno = opcje.ziarno;
    d.rozmiar = opcje.rozmiar;
    d.od = opcje.od.value_or(duzy ? kPierwszyDzienMagazynu : kDomyslnyPoczatek);
    d.do_ = opcje.do_.value_or(kDomyslnyKoniec);
    // The default start depends on the size. Both ends are checked against the data-store limits,
    // and the range must span at least 60 days.
    if (d.od < kPierwszyDzienMagazynu || d.do_ > kOstatniDzienKontynuacji) {
        return Blad{"zakres dni musi leżeć w 1990-01-01 .. 2049-12-30"};
    }
    if (d.do_ - d.od < 60) return Blad{"zakres dni musi obejmować co najmniej 60 dni"};
    // A few weeks before the end, so that an incremental update can be shown.
    d.dzisiaj = d.do_ - 28;

    Zakres z;
    z.od = d.od;
    z.do_ = d.do_;
    z.dzisiaj = d.dzisiaj;
    // For the small size, non-template instruments cover only the last kLataKrotkiejHistorii
    // calendar years, counting the end year and starting on 1 January. The start is raised to od
    // if od is later.
    z.krotkiOd = duzy ? d.od : std::max(d.od, DzienZDaty(DataZDnia(d.do_).rok - (kLataKrotkiejHistorii - 1), 1, 1));

    auto dodaj = [&d](Grupa g) {
        auto& instr = g.instrumenty;
        // Sorting by lp puts each group's instruments in number order, whatever order the builder
        // appended them in.
        std::sort(instr.begin(), instr.end(), [](const Instrument& a, const Instrument& b) { return a.lp < b.lp; });
        d.grupy.push_back(std::move(g));
    };
    // Fundusze stays the first group: tests and the demo take the first group as "a fund group".
    dodaj(Fundusze(d.ziarno, z));
    dodaj(FunduszeZagraniczne(d.ziarno, z));
    dodaj(Akcje(d.ziarno, z));
    dodaj(Indeksy(d.ziarno, z));
    dodaj(Waluty(d.ziarno, z));
    dodaj(FunduszeSpecjalistyczne(d.ziarno, z));
    if (duzy) dodaj(FunduszeWszystkie(d.ziarno, z));
    // Program files come last because PlikiProgramu appends to the same DanePrzykladowe; a failure
    // there discards the whole set.
    if (auto w = PlikiProgramu(d); !w) return Blad{w.error()};
    return d;
}

}  // namespace tamrisk::dataserver
