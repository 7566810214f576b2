#include "engine/quotes/archive_lines.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "common/day.h"
#include "common/stored_value.h"

namespace tamrisk {

namespace {

// A line quoted in a message: at most 60 characters, anything outside printable ASCII
// shown as "?" so that a broken archive cannot put control bytes into the log.
std::string cytat(std::string_view linia) {
    std::string wynik;
    const std::size_t n = std::min<std::size_t>(linia.size(), 60);
    wynik.reserve(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(linia[i]);
        wynik.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    if (linia.size() > n) wynik += "...";
    return wynik;
}

// Delphi-style Copy(s, od, ile) with 1-based `od`: clamped, never out of range.
std::string_view kopia(std::string_view s, std::size_t od, std::size_t ile) {
    if (od - 1 >= s.size()) return {};
    return s.substr(od - 1, ile);
}

}  // namespace

namespace {

bool Cyfra(char c) { return c >= '0' && c <= '9'; }

// The day of field 2. Eight digits that make a real date from 1910 on are read
// directly; every other text goes through the day-text reader, as it always has.
int DzienZPola(std::string_view pole2) {
    if (pole2.size() == 8 && std::all_of(pole2.begin(), pole2.end(), Cyfra)) {
        auto liczba = [&](std::size_t od, std::size_t ile) {
            int w = 0;
            for (std::size_t i = od; i < od + ile; ++i) w = w * 10 + (pole2[i] - '0');
            return w;
        };
        const int rok = liczba(0, 4), miesiac = liczba(4, 2), dzien = liczba(6, 2);
        if (rok >= 1910 && PoprawnaData(rok, miesiac, dzien)) return DzienZDaty(rok, miesiac, dzien);
    }
    // Field 2 as YYYYMMDD rewritten as YYYY-MM-DD; a field of another length gives
    // whatever the reader makes of the result.
    std::string tekstDnia;
    tekstDnia.reserve(10);
    tekstDnia += kopia(pole2, 1, 4);
    tekstDnia += '-';
    tekstDnia += kopia(pole2, 5, 2);
    tekstDnia += '-';
    tekstDnia += kopia(pole2, 7, 2);
    for (char& c : tekstDnia) {
        if (c == ',') c = '.';
    }
    return TekstNaDzien(tekstDnia);
}

// The stored value of field 6. Plain digits with at most four decimals are exact in
// whole numbers and read directly; anything else (more decimals to round, blanks,
// signs, exponents, errors) goes through the common reader.
Wynik<std::uint32_t> WartoscZPola(std::string_view pole6) {
    std::uint64_t calosc = 0;
    std::size_t i = 0;
    while (i < pole6.size() && Cyfra(pole6[i]) && i < 7) calosc = calosc * 10 + static_cast<unsigned>(pole6[i++] - '0');
    std::size_t miejsc = 0;
    std::uint64_t ulamek = 0;
    bool prosta = i > 0;
    if (prosta && i < pole6.size()) {
        if (pole6[i] == ',' || pole6[i] == '.') {
            ++i;
            while (i < pole6.size() && Cyfra(pole6[i]) && miejsc < 4) {
                ulamek = ulamek * 10 + static_cast<unsigned>(pole6[i++] - '0');
                ++miejsc;
            }
            prosta = i == pole6.size();
        } else {
            prosta = false;
        }
    }
    if (prosta) {
        static constexpr std::uint64_t kSkala[] = {10000, 1000, 100, 10, 1};
        const std::uint64_t w = calosc * 10000 + ulamek * kSkala[miejsc];
        if (w <= 0xFFFFFFFFull) return static_cast<std::uint32_t>(w);
    }
    return WartoscSkladowanaZTekstu(pole6);
}

}  // namespace

namespace {

// A line whose first six ";" are at sep[0..5] (positions in the line).
Wynik<std::optional<LiniaArchiwum>> CzytajZSeparatorami(std::string_view linia, const std::size_t* sep) {
    const std::string_view pole2 = linia.substr(sep[0] + 1, sep[1] - sep[0] - 1);
    const std::string_view pole6 = linia.substr(sep[4] + 1, sep[5] - sep[4] - 1);
    auto wartosc = WartoscZPola(pole6);
    if (!wartosc.ok()) return Blad{"Błędna wartość w linii: " + cytat(linia)};
    return std::optional<LiniaArchiwum>{LiniaArchiwum{DzienZPola(pole2), *wartosc}};
}

}  // namespace

Wynik<std::optional<LiniaArchiwum>> CzytajLinieArchiwum(std::string_view linia) {
    if (linia.empty()) return std::optional<LiniaArchiwum>{};
    std::size_t sep[6];
    std::size_t od = 0;
    for (std::size_t& s : sep) {
        const std::size_t p = linia.find(';', od);
        if (p == std::string_view::npos) return Blad{"Niepełna linia danych: " + cytat(linia)};
        s = p;
        od = p + 1;
    }
    return CzytajZSeparatorami(linia, sep);
}

WynikOperacji CzytnikLiniiArchiwum::zakonczLinie(std::string_view tekst, const std::size_t* sep, int separatorow) {
    if (!naglowekPominiety_) {
        naglowekPominiety_ = true;
        return Sukces();
    }
    if (tekst.empty()) return Sukces();
    auto linia = sep == nullptr ? CzytajLinieArchiwum(tekst)
                 : separatorow < 6 ? Wynik<std::optional<LiniaArchiwum>>(Blad{"Niepełna linia danych: " + cytat(tekst)})
                                   : CzytajZSeparatorami(tekst, sep);
    if (!linia.ok()) {
        blad_ = linia.error();
        return Blad{blad_};
    }
    if (linia->has_value()) bufor_.push_back(**linia);
    return Sukces();
}

WynikOperacji CzytnikLiniiArchiwum::Przetworz(std::string_view kawalek) {
    while (!kawalek.empty()) {
        if (linia_.empty() && !zaDluga_) {
            // Most lines lie whole inside the piece: one pass finds their end and fields.
            const char* p = kawalek.data();
            const char* const koniec = p + kawalek.size();
            while (p < koniec && *p == '\n') ++p;
            const char* const poczatek = p;
            std::size_t sep[6];
            int n = 0;
            bool lf = false;
            for (; p < koniec && *p != '\r'; ++p) {
                if (*p == ';') {
                    if (n < 6) sep[n++] = static_cast<std::size_t>(p - poczatek);
                } else if (*p == '\n') {
                    lf = true;
                }
            }
            if (p == koniec) {
                dopisz(std::string_view(poczatek, static_cast<std::size_t>(koniec - poczatek)));
                return Sukces();
            }
            const std::string_view linia(poczatek, static_cast<std::size_t>(p - poczatek));
            kawalek.remove_prefix(static_cast<std::size_t>(p + 1 - kawalek.data()));
            if (!lf && linia.size() <= kMaksDlugoscLiniiArchiwum) {
                if (auto w = zakonczLinie(linia, sep, n); !w.ok()) return w;
                continue;
            }
            // A line with LF inside or too long: through the general path below.
            dopisz(linia);
        } else {
            const std::size_t cr = kawalek.find('\r');
            dopisz(kawalek.substr(0, cr));
            if (cr == std::string_view::npos) return Sukces();
            kawalek.remove_prefix(cr + 1);
        }
        if (zaDluga_ && naglowekPominiety_) {
            blad_ = "Za długa linia w danych (ponad " + std::to_string(kMaksDlugoscLiniiArchiwum) + " znaków)";
            return Blad{blad_};
        }
        const std::string linia = std::move(linia_);
        linia_.clear();
        zaDluga_ = false;
        if (auto w = zakonczLinie(linia, nullptr, 0); !w.ok()) return w;
    }
    return Sukces();
}

RozbiorNazwyWpisu RozbierzNazweWpisu(std::string_view nazwa) {
    RozbiorNazwyWpisu wynik;
    if (const std::size_t ukosnik = nazwa.find('/'); ukosnik != std::string_view::npos) {
        nazwa.remove_prefix(ukosnik + 1);
    }
    wynik.poUkosniku = nazwa.substr(0, 30);
    const std::size_t kropka = wynik.poUkosniku.find('.');
    if (kropka == std::string_view::npos) return wynik;
    wynik.cyfry = wynik.poUkosniku.substr(0, kropka);
    std::string_view cyfry = wynik.cyfry;
    // One optional sign: from_chars takes "-" but not "+", and never a second sign.
    if (!cyfry.empty() && cyfry.front() == '+') {
        cyfry.remove_prefix(1);
        if (!cyfry.empty() && cyfry.front() == '-') return wynik;
    }
    if (cyfry.empty() || cyfry.front() == '+') return wynik;
    std::int32_t numer = 0;
    const auto [koniec, ec] = std::from_chars(cyfry.data(), cyfry.data() + cyfry.size(), numer);
    if (ec == std::errc{} && koniec == cyfry.data() + cyfry.size()) wynik.numer = numer;
    return wynik;
}

std::int32_t NumerZNazwyWpisu(std::string_view nazwa) { return RozbierzNazweWpisu(nazwa).numer; }

void CzytnikLiniiArchiwum::dopisz(std::string_view tekst) {
    while (!tekst.empty() && !zaDluga_) {
        const std::size_t lf = tekst.find('\n');
        const std::string_view czesc = tekst.substr(0, lf);
        const std::size_t miejsce = kMaksDlugoscLiniiArchiwum - linia_.size();
        if (czesc.size() > miejsce) {
            zaDluga_ = true;
            return;
        }
        linia_.append(czesc);
        if (lf == std::string_view::npos) break;
        tekst.remove_prefix(lf + 1);
    }
}

}  // namespace tamrisk
