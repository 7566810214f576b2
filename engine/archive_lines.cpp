#include "engine/archive_lines.h"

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

Wynik<std::optional<LiniaArchiwum>> CzytajLinieArchiwum(std::string_view linia) {
    if (linia.empty()) return std::optional<LiniaArchiwum>{};

    // Positions of the first six ";": field k (1-based) lies between separators k-1 and k.
    std::array<std::size_t, 6> sep{};
    std::size_t od = 0;
    for (std::size_t k = 0; k < sep.size(); ++k) {
        const std::size_t p = linia.find(';', od);
        if (p == std::string_view::npos) return Blad{"Niepełna linia danych: " + cytat(linia)};
        sep[k] = p;
        od = p + 1;
    }
    const std::string_view pole2 = linia.substr(sep[0] + 1, sep[1] - sep[0] - 1);
    const std::string_view pole6 = linia.substr(sep[4] + 1, sep[5] - sep[4] - 1);

    // Field 2 is YYYYMMDD, rewritten as YYYY-MM-DD for the day-text reader; a field of
    // another length gives whatever that reader makes of the result, as it always has.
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

    auto wartosc = WartoscSkladowanaZTekstu(pole6);
    if (!wartosc.ok()) return Blad{"Błędna wartość w linii: " + cytat(linia)};

    return std::optional<LiniaArchiwum>{LiniaArchiwum{TekstNaDzien(tekstDnia), *wartosc}};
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
    if (!cyfry.empty() && cyfry.front() == '+') cyfry.remove_prefix(1);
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
