/*
 * Parses one report line from the service into a LiniaUslugi and turns the values those lines
 * carry into plain data. RozbierzLinie checks the leading "@" and the key before the first ":". It
 * then sorts the trimmed rest into a kind, taking SET/URL words off with ZdejmijSlowo and the type
 * number with CzytajLiczbe. ListaHash, RozbierzDymek and the two SET helpers work on values
 * already taken from a line. No state is kept between calls.
 */
#include "tray/model/linia_uslugi.h"

#include <charconv>

#include "common/day.h"

namespace tamrisk::tray {
namespace {

// Drops every byte up to and including ' ' from both ends, so an all-blank text becomes empty.
std::string_view Przytnij(std::string_view t) {
    // Blanks and control characters, as the service's lines may carry a stray CR or tab.
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    return t;
}

// Folds only ASCII a-z, so bytes outside that range, UTF-8 included, must match exactly.
bool RowneBezWielkosci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// Takes the word up to the next blank off the front of `t` (the blank goes with it);
// without a blank the whole text is the word.
std::string_view ZdejmijSlowo(std::string_view& t) {
    const auto p = t.find(' ');
    if (p == std::string_view::npos) {
        const std::string_view slowo = t;
        t = {};
        return slowo;
    }
    const std::string_view slowo = t.substr(0, p);
    // Only one blank goes, so in "SET  5 x" the second word is empty and the type falls back to
    // its default.
    t.remove_prefix(p + 1);
    return slowo;
}

}  // namespace

// std::from_chars takes a leading '-' but not '+', so a '+' is removed by hand, and "+-5" is
// refused. Without that check the '-' would be read after the '+'.
bool CzytajLiczbe(std::string_view tekst, std::int32_t& wynik) {
    if (!tekst.empty() && tekst.front() == '+') {
        tekst.remove_prefix(1);
        if (!tekst.empty() && tekst.front() == '-') return false;
    }
    std::int32_t w = 0;
    const auto [koniec, blad] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), w);
    // Empty text, a value outside int32 or any trailing character (e.g. "12a", or " 12" with its
    // blank) gives false and leaves `wynik` as it was.
    if (tekst.empty() || blad != std::errc{} || koniec != tekst.data() + tekst.size()) return false;
    wynik = w;
    return true;
}

LiniaUslugi RozbierzLinie(std::string_view linia) {
    LiniaUslugi wynik;
    if (linia.empty() || linia.front() != '@') return wynik;
    const auto dwukropek = linia.find(':');
    if (dwukropek == std::string_view::npos) return wynik;
    // The key is the text between '@' and the first ':', trimmed, so "@ server :STARTED" is
    // accepted.
    if (!RowneBezWielkosci(Przytnij(linia.substr(1, dwukropek - 1)), "SERVER")) return wynik;
    const std::string_view reszta = Przytnij(linia.substr(dwukropek + 1));

    if (reszta == "STARTED") {
        wynik.rodzaj = RodzajLinii::Started;
    } else if (reszta == "POBIERAM") {
        wynik.rodzaj = RodzajLinii::Pobieram;
    } else if (reszta == "POBRALEM") {
        wynik.rodzaj = RodzajLinii::Pobralem;
    } else if (reszta.substr(0, 3) == "SET") {
        std::string_view t = reszta;
        ZdejmijSlowo(t);
        const std::string_view typ = ZdejmijSlowo(t);
        wynik.rodzaj = RodzajLinii::Set;
        if (!CzytajLiczbe(typ, wynik.typ)) wynik.typ = -1;
        // Only the third word is kept; anything after a further blank is lost.
        wynik.wartosc = std::string(ZdejmijSlowo(t));
    } else if (reszta.substr(0, 3) == "URL") {
        std::string_view t = reszta;
        ZdejmijSlowo(t);
        const std::string_view typ = ZdejmijSlowo(t);
        wynik.rodzaj = RodzajLinii::Url;
        if (!CzytajLiczbe(typ, wynik.typ)) wynik.typ = 1;
        // Unlike SET, the URL payload keeps all that follows the type word, inner blanks included.
        wynik.wartosc = std::string(t);
    }
    return wynik;
}

std::vector<std::string> ListaHash(std::string_view tekst) {
    std::vector<std::string> lista;
    for (;;) {
        const auto p = tekst.find('#');
        // An empty entry stops the list: "a#b##c#" gives "a","b", then "#c#" starts with '#' and
        // ends it.
        if (p == std::string_view::npos || p == 0) break;
        lista.emplace_back(tekst.substr(0, p));
        tekst.remove_prefix(p + 1);
    }
    return lista;
}

Dymek RozbierzDymek(std::string_view ladunek) {
    Dymek d;
    std::string reszta(ladunek);
    if (const auto h = reszta.find("http://"); h != std::string::npos) {
        const auto krzyzyk = reszta.find('#');
        if (krzyzyk == std::string::npos) {
            // No "#" ends it: the address runs to the end and nothing is left.
            d.adres = reszta.substr(h);
            reszta.clear();
        } else if (h < krzyzyk) {
            d.adres = reszta.substr(h, krzyzyk - h);
            reszta.erase(h, krzyzyk + 1 - h);
        }
        // An address after the first "#" gives an empty address and stays a line.
    }
    for (const std::string& l : ListaHash(reszta)) {
        if (!d.tekst.empty()) d.tekst += '\r';
        d.tekst += l;
    }
    return d;
}

std::uint16_t DzienOstatniejAktualizacji(std::string_view wartosc, int dzisiaj) {
    std::int32_t n = 0;
    // A number is taken through uint32 and masked: -1 gives 65535, 70000 gives 4464.
    if (CzytajLiczbe(wartosc, n)) return static_cast<std::uint16_t>(static_cast<std::uint32_t>(n) & 0xFFFFu);
    const int d = TekstNaDzien(wartosc);
    // TekstNaDzien marks a malformed date as 1910-01-01 and an unknown text as 0.
    if (d > 0 && d != kDzien1910_01_01 && d <= 0xFFFF) return static_cast<std::uint16_t>(d);
    // Today is masked the same way as a number, so it also wraps at 65536.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(dzisiaj) & 0xFFFFu);
}

// Any int32 text is returned unchanged ("3128" gives 3128). The text is not trimmed, so " 3128" or
// "abc" gives 8080.
int PortProxy(std::string_view wartosc) {
    std::int32_t n = 0;
    return CzytajLiczbe(wartosc, n) ? n : 8080;
}

}  // namespace tamrisk::tray
