/*
 * Parses an instrument's archive text into its list of quotes and finds groups and instruments by
 * name or Lp. CzytajNotowania splits the text on CR and skips the header line. It takes fields
 * with SzescPol, the day with CzytajDzien and the value with CzytajWartosc. It records where each
 * line ends, so the text up to that offset is the archive as of that day.
 */
#include "tools/dataserver/model.h"

#include <algorithm>
#include <array>

#include "tools/dataserver/kalendarz.h"

namespace tamrisk::dataserver {

namespace {

// "12,3456" or "-0.5" -> value x 10000, exact for up to four decimals.
bool CzytajWartosc(std::string_view t, std::int64_t& wynik) {
    // Accepts one ',' or '.' separator. Digits past the fourth decimal are dropped without
    // rounding. Examples: "12,3456" -> 123456, "-0.5" -> -5000. "-" or "," alone fail because they
    // hold no digit. No overflow check is made.
    bool ujemna = false;
    if (!t.empty() && t.front() == '-') {
        ujemna = true;
        t.remove_prefix(1);
    }
    std::int64_t calosc = 0;
    std::int64_t ulamek = 0;
    int miejsca = 0;
    bool poPrzecinku = false;
    bool cyfra = false;
    for (char c : t) {
        if (c == ',' || c == '.') {
            if (poPrzecinku) return false;
            poPrzecinku = true;
        } else if (c >= '0' && c <= '9') {
            cyfra = true;
            if (!poPrzecinku) {
                calosc = calosc * 10 + (c - '0');
            } else if (miejsca < 4) {
                ulamek = ulamek * 10 + (c - '0');
                ++miejsca;
            }
        } else {
            return false;
        }
    }
    if (!cyfra) return false;
    // Pads the fraction to four places: "1,2" gives ulamek 2, then 2000, so the result is 12000.
    while (miejsca < 4) {
        ulamek *= 10;
        ++miejsca;
    }
    wynik = (calosc * 10000 + ulamek) * (ujemna ? -1 : 1);
    return true;
}

// The first fields of a line, each ended by ";"; returns how many were found (at most 6).
std::size_t SzescPol(std::string_view linia, std::array<std::string_view, 6>& pola) {
    // Only text ended by ';' counts as a field. Anything after the last ';' is ignored, and
    // scanning stops once six fields are found.
    std::size_t n = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < linia.size() && n < pola.size(); ++i) {
        if (linia[i] == ';') {
            pola[n++] = linia.substr(start, i - start);
            start = i + 1;
        }
    }
    return n;
}

}  // namespace

Wynik<std::vector<Notowanie>> CzytajNotowania(std::string_view tekst) {
    std::vector<Notowanie> wynik;
    // The CR count is an upper bound on the line count, header included.
    wynik.reserve(static_cast<std::size_t>(std::count(tekst.begin(), tekst.end(), '\r')));
    // Lines are ended by CR; an LF is no part of any line, wherever it stands.
    std::string linia;
    bool naglowek = true;
    int numerLinii = 0;
    std::size_t i = 0;
    while (i < tekst.size()) {
        const std::size_t cr = tekst.find('\r', i);
        if (cr == std::string_view::npos) {
            // After the last CR, only LF characters may remain. Anything else is an unterminated
            // line.
            if (tekst.find_first_not_of('\n', i) != std::string_view::npos) return Blad{"ostatnia linia bez CR"};
            break;
        }
        std::string_view l = tekst.substr(i, cr - i);
        // Strips LFs inside the line into the reused buffer linia. l then views that buffer, which
        // is safe because the line's text is copied to a std::string before the next iteration.
        if (l.find('\n') != std::string_view::npos) {
            linia.clear();
            for (char c : l) {
                if (c != '\n') linia.push_back(c);
            }
            l = linia;
        }
        ++numerLinii;
        std::size_t koniec = cr + 1;
        // koniec also skips one LF right after the CR, so a prefix up to koniec ends after a full
        // "\r\n".
        if (koniec < tekst.size() && tekst[koniec] == '\n') ++koniec;
        i = koniec;
        // The first line is always skipped as the header, even when it is empty.
        if (naglowek) {
            naglowek = false;
            continue;
        }
        // Empty lines are skipped but still counted, so error line numbers match the text.
        if (l.empty()) continue;
        std::array<std::string_view, 6> pola;
        if (SzescPol(l, pola) < 6) {
            return Blad{"linia " + std::to_string(numerLinii) + ": mniej niż sześć pól"};
        }
        const auto dzien = CzytajDzien(pola[1]);
        std::int64_t wartosc = 0;
        // The day must be in the eight-digit form; the dashed form that CzytajDzien also accepts
        // is refused here.
        if (!dzien || pola[1].size() != 8 || !CzytajWartosc(pola[5], wartosc)) {
            return Blad{"linia " + std::to_string(numerLinii) + ": zły dzień lub wartość"};
        }
        // Days must rise strictly, so a repeated day is an error. OstatnieDo's binary search
        // relies on this order.
        if (!wynik.empty() && *dzien <= wynik.back().dzien) {
            return Blad{"linia " + std::to_string(numerLinii) + ": dni nie rosną"};
        }
        wynik.push_back({*dzien, std::string(pola[5]), wartosc, koniec});
    }
    return wynik;
}

// Linear scan. Returns the first group with that name, or null.
const Grupa* ZnajdzGrupe(const DanePrzykladowe& dane, std::string_view nazwa) {
    for (const auto& g : dane.grupy) {
        if (g.nazwa == nazwa) return &g;
    }
    return nullptr;
}

// Linear scan by Lp. Returns the first match, or null.
const Instrument* ZnajdzInstrument(const Grupa& grupa, int lp) {
    const auto it = std::find_if(grupa.instrumenty.begin(), grupa.instrumenty.end(),
                                 [lp](const Instrument& i) { return i.lp == lp; });
    return it == grupa.instrumenty.end() ? nullptr : &*it;
}

}  // namespace tamrisk::dataserver
