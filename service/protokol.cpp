/*
 * Implements the socket-free parsing for the line protocol. BuforLinii keeps an unfinished line
 * across calls and hands out finished ones. WygladaNaHttp screens a client's first line.
 * RozbierzPolecenie turns a line into a command kind and two words using the blank-splitting
 * helper. LiczbaLubDomyslna and JednaLinia convert argument text and clean reply text.
 */
#include "service/protokol.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tamrisk {

namespace {

// Indy's Fetch: the text up to the first blank, removed from `reszta` with the blank;
// without a blank, the whole rest.
std::string Pobierz(std::string_view& reszta) {
    const auto p = reszta.find(' ');
    std::string slowo(reszta.substr(0, p));
    // Only one blank is used up, so a double blank yields an empty word: "REGW  a" gives arg1 ""
    // and arg2 "a".
    reszta = p == std::string_view::npos ? std::string_view{} : reszta.substr(p + 1);
    return slowo;
}

bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    // Lengths are compared first, so std::equal never reads past b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool ZnakTokenu(char c) {
    const auto u = static_cast<unsigned char>(c);
    // The HTTP token characters: letters, digits and the listed symbols.
    return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

bool BuforLinii::Dodaj(std::string_view bajty, std::vector<std::string>& linie) {
    if (przepelniony_) return false;
    auto przepelnienie = [this] {
        przepelniony_ = true;
        biezaca_.clear();
        biezaca_.shrink_to_fit();
        return false;
    };
    while (!bajty.empty()) {
        const auto lf = bajty.find('\n');
        const std::string_view kawalek = bajty.substr(0, lf);
        // One byte over the limit may be the CR of a line of exactly the limit.
        if (biezaca_.size() + kawalek.size() > kMaksDlugoscLinii + 1) return przepelnienie();
        biezaca_.append(kawalek);
        // Without an LF the partial line stays buffered for the next call.
        if (lf == std::string_view::npos) break;
        // A CR is dropped only as the last byte before the LF, even when it arrived in an earlier
        // chunk.
        if (!biezaca_.empty() && biezaca_.back() == '\r') biezaca_.pop_back();
        // This catches the case the first check lets through: 16385 bytes with no CR pass it but
        // fail here.
        if (biezaca_.size() > kMaksDlugoscLinii) return przepelnienie();
        linie.push_back(std::move(biezaca_));
        // The moved-from string is in an unspecified state, so it is cleared before reuse.
        biezaca_.clear();
        bajty.remove_prefix(lf + 1);
    }
    return true;
}

bool WygladaNaHttp(std::string_view linia) {
    // Request line: METHOD SP target SP HTTP/digit
    {
        std::string_view r = linia;
        const std::string metoda = Pobierz(r);
        const std::string cel = Pobierz(r);
        const bool metodaOk = !metoda.empty() && std::all_of(metoda.begin(), metoda.end(), ZnakTokenu);
        // The version must start right after the second blank, with any case: "GET / http/1.1"
        // matches.
        if (metodaOk && !cel.empty() && r.size() >= 6 && RowneBezWielkosci(r.substr(0, 5), "HTTP/") &&
            std::isdigit(static_cast<unsigned char>(r[5]))) {
            return true;
        }
    }
    // Header line: token ":" (no blank before the colon).
    const auto dwukropek = linia.find(':');
    // A colon at position 0 is rejected, and any non-token byte before the colon, such as a blank,
    // fails the header test.
    if (dwukropek != std::string_view::npos && dwukropek > 0) {
        const auto nazwa = linia.substr(0, dwukropek);
        if (std::all_of(nazwa.begin(), nazwa.end(), ZnakTokenu)) return true;
    }
    return false;
}

Polecenie RozbierzPolecenie(std::string_view linia) {
    std::string_view reszta = linia;
    const std::string slowo = Pobierz(reszta);
    static constexpr std::pair<std::string_view, RodzajPolecenia> kTabela[] = {
        {"POBIERZ", RodzajPolecenia::Pobierz}, {"POBIERZMAX", RodzajPolecenia::PobierzMax},
        {"REGW", RodzajPolecenia::Regw},       {"COFNIJ", RodzajPolecenia::Cofnij},
        {"KASUJ", RodzajPolecenia::Kasuj},     {"AKT", RodzajPolecenia::Akt},
        {"GET", RodzajPolecenia::Get},         {"DEBUG", RodzajPolecenia::Debug},
        {"Lookup", RodzajPolecenia::Lookup},   {"Help", RodzajPolecenia::Help},
    };
    Polecenie p;
    // No two names are equal without regard to case, so at most one entry matches; an unmatched
    // word stays Nieznane.
    for (const auto& [nazwa, rodzaj] : kTabela) {
        if (RowneBezWielkosci(slowo, nazwa)) p.rodzaj = rodzaj;
    }
    // Two words are taken for every command; words after the second are ignored.
    p.arg1 = Pobierz(reszta);
    p.arg2 = Pobierz(reszta);
    return p;
}

std::int64_t LiczbaLubDomyslna(std::string_view tekst, std::int64_t domyslna) {
    if (tekst.empty()) return domyslna;
    const char* p = tekst.data();
    const char* koniec = tekst.data() + tekst.size();
    // from_chars rejects '+', so it is skipped here; "+", "12x" or an out-of-range value return
    // the default.
    if (*p == '+') ++p;
    std::int64_t w = 0;
    const auto [k, ec] = std::from_chars(p, koniec, w);
    if (ec != std::errc{} || k != koniec || p == koniec) return domyslna;
    return w;
}

std::string JednaLinia(std::string_view tekst) {
    std::string w(tekst);
    // Each such byte becomes one blank, so the length is kept and no second protocol line can
    // start.
    std::replace_if(w.begin(), w.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    return w;
}

}  // namespace tamrisk
