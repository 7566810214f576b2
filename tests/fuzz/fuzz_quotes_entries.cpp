/*
 * Checks the archive-line reader and the entry-name parser against simple reference readings
 * written here. For archive text, the first input byte picks a piece size, and the rest is fed to
 * CzytnikLiniiArchiwum in pieces of that size and then in one piece. Both readings must match the
 * character-by-character reference in their lines and in whether an error occurred, and every day
 * read must convert back to a real calendar date. For entry names, the views RozbierzNazweWpisu
 * returns must lie inside the input, and its number must match a hand-written reading and
 * NumerZNazwyWpisu. Each check returns a short text naming the first property that fails, or an
 * empty text.
 */
#include "fuzz_quotes_entries.h"

#include <optional>
#include <string_view>
#include <vector>

#include "common/day.h"
#include "engine/quotes/archive_lines.h"

namespace tamrisk::fuzz {

namespace {

// Outcome of one reading: the lines accepted before any error, and the first error text, which is
// empty when there was none.
struct Odczyt {
    std::vector<LiniaArchiwum> linie;
    std::string blad;
};

// Feeds the text to a streaming reader in slices of kawalek bytes, so a line or a CR/LF pair can
// be split across calls; the last slice may be shorter. kawalek must be at least 1, or i never
// advances. Collection stops at the first failed Dodaj, so no line after an error is kept.
Odczyt CzytajKawalkami(std::string_view tekst, std::size_t kawalek) {
    Odczyt o;
    CzytnikLiniiArchiwum czytnik;
    for (std::size_t i = 0; i < tekst.size(); i += kawalek) {
        auto w = czytnik.Dodaj(tekst.substr(i, kawalek), [&](const LiniaArchiwum& l) { o.linie.push_back(l); });
        if (!w.ok()) {
            o.blad = w.error();
            break;
        }
    }
    return o;
}

// The rule as written: CR ends a line, LF is dropped, the first line is the header,
// text after the last CR is no line, empty lines are skipped, the first broken line
// ends the entry. Lines longer than the limit are broken too.
Odczyt CzytajWzorcowo(std::string_view tekst) {
    Odczyt o;
    std::string linia;
    bool naglowek = true;
    bool zaDluga = false;
    for (char c : tekst) {
        if (c == '\n') continue;
        if (c != '\r') {
            // Once a line reaches the limit, further characters are dropped but the line is
            // marked, so the error is raised only when its CR arrives.
            if (linia.size() >= kMaksDlugoscLiniiArchiwum) {
                zaDluga = true;
            } else {
                linia.push_back(c);
            }
            continue;
        }
        // The header is skipped even when it was too long, because this branch is taken before
        // zaDluga is looked at.
        if (naglowek) {
            naglowek = false;
        } else if (zaDluga) {
            o.blad = "za długa";
            return o;
        } else {
            auto w = CzytajLinieArchiwum(linia);
            if (!w.ok()) {
                o.blad = w.error();
                return o;
            }
            // An accepted line may give no value; only lines that carry one are kept.
            if (w->has_value()) o.linie.push_back(**w);
        }
        // Reached only after a CR was handled, so both the text and the overflow flag start fresh
        // for the next line.
        linia.clear();
        zaDluga = false;
    }
    return o;
}

// Errors are compared only as present or absent, not by text, because the reference writes its own
// message for over-long lines.
bool Rowne(const Odczyt& a, const Odczyt& b) {
    if (a.linie.size() != b.linie.size() || a.blad.empty() != b.blad.empty()) return false;
    for (std::size_t i = 0; i < a.linie.size(); ++i) {
        if (a.linie[i].dzien != b.linie[i].dzien || a.linie[i].wartosc != b.linie[i].wartosc) return false;
    }
    return true;
}

}  // namespace

std::string SprawdzLinieArchiwum(const std::uint8_t* dane, std::size_t rozmiar) {
    if (rozmiar == 0) return {};
    // Piece size is 1 to 64; for example a first byte of 130 gives 1 + 130 % 64 = 3.
    const std::size_t kawalek = 1 + dane[0] % 64;
    const std::string_view tekst(reinterpret_cast<const char*>(dane + 1), rozmiar - 1);
    const Odczyt wzorzec = CzytajWzorcowo(tekst);
    if (!Rowne(CzytajKawalkami(tekst, kawalek), wzorzec)) return "pieces of " + std::to_string(kawalek) + " differ";
    // A piece longer than the text makes the loop call Dodaj once, or not at all when the text is
    // empty.
    if (!Rowne(CzytajKawalkami(tekst, tekst.size() + 1), wzorzec)) return "one piece differs";
    for (const auto& l : wzorzec.linie) {
        // These two day values are exempt; every other day must convert to a valid date with a
        // year of at least 1910.
        if (l.dzien == 0 || l.dzien == kDzien1910_01_01) continue;
        const DataKalendarzowa d = DataZDnia(l.dzien);
        if (d.rok < 1910 || !PoprawnaData(d.rok, d.miesiac, d.dzien)) return "impossible day";
    }
    return {};
}

std::string SprawdzNazweWpisu(const std::uint8_t* dane, std::size_t rozmiar) {
    const std::string_view nazwa(reinterpret_cast<const char*>(dane), rozmiar);
    const RozbiorNazwyWpisu r = RozbierzNazweWpisu(nazwa);
    // True when a returned view points into the input buffer; empty views count as inside wherever
    // they point, since they cover no bytes.
    const auto wewnatrz = [&](std::string_view czesc) {
        return czesc.empty() || (czesc.data() >= nazwa.data() && czesc.data() + czesc.size() <= nazwa.data() + nazwa.size());
    };
    if (!wewnatrz(r.poUkosniku) || !wewnatrz(r.cyfry)) return "part outside the name";
    if (r.poUkosniku.size() > 30) return "more than 30 characters";

    // Reference: after the first "/", 30 characters, up to the first "."; an optional
    // sign and decimal digits that fit 32 bits, otherwise 0.
    std::string_view s = nazwa;
    if (const auto u = s.find('/'); u != std::string_view::npos) s.remove_prefix(u + 1);
    s = s.substr(0, 30);
    std::int64_t oczekiwany = 0;
    // With no '.' in the first 30 characters after the slash, the expected number stays 0.
    if (const auto k = s.find('.'); k != std::string_view::npos) {
        std::string_view c = s.substr(0, k);
        bool ujemny = false;
        if (!c.empty() && (c[0] == '+' || c[0] == '-')) {
            ujemny = c[0] == '-';
            c.remove_prefix(1);
        }
        std::int64_t w = 0;
        bool dobry = !c.empty();
        for (char z : c) {
            // Accumulation stops once w passes 10^10, so a long digit run cannot overflow int64;
            // any such value is out of int32 range anyway. For example "12.x" gives 12, "-7."
            // gives -7, and "+." gives 0 because no digits remain.
            if (z < '0' || z > '9' || w > 10000000000LL) {
                dobry = false;
                break;
            }
            w = w * 10 + (z - '0');
        }
        if (ujemny) w = -w;
        // For example 2147483648 is above INT32_MAX, so the expected number falls back to 0.
        if (dobry && w >= INT32_MIN && w <= INT32_MAX) oczekiwany = w;
    }
    if (r.numer != oczekiwany) return "number " + std::to_string(r.numer) + " != " + std::to_string(oczekiwany);
    // The number must be the same from the full parse and from the number-only call.
    if (NumerZNazwyWpisu(nazwa) != r.numer) return "two readings differ";
    return {};
}

}  // namespace tamrisk::fuzz
