#include "service/powiadomienia_awarii.h"

#include <string_view>
#include <utility>

namespace tamrisk {

namespace {

// The Polish letters as their plain forms; every other character outside 7-bit
// ASCII becomes "?".
char BezOgonka(char32_t z) {
    static constexpr std::pair<char32_t, char> kLitery[] = {
        {U'ą', 'a'}, {U'ć', 'c'}, {U'ę', 'e'}, {U'ł', 'l'}, {U'ń', 'n'}, {U'ó', 'o'}, {U'ś', 's'}, {U'ź', 'z'},
        {U'ż', 'z'}, {U'Ą', 'A'}, {U'Ć', 'C'}, {U'Ę', 'E'}, {U'Ł', 'L'}, {U'Ń', 'N'}, {U'Ó', 'O'}, {U'Ś', 'S'},
        {U'Ź', 'Z'}, {U'Ż', 'Z'}};
    for (const auto& [litera, zwykla] : kLitery) {
        if (litera == z) return zwykla;
    }
    return '?';
}

// Appends one line of UTF-8 text as 7-bit ASCII.
void DopiszAscii(std::string& t, std::string_view l) {
    for (std::size_t i = 0; i < l.size();) {
        const auto b = static_cast<unsigned char>(l[i]);
        if (b < 0x80) {
            t += (b < 0x20 || b == 0x7f || b == '#') ? '?' : static_cast<char>(b);
            ++i;
            continue;
        }
        // A two-byte sequence holds every Polish letter; anything longer or broken is one "?".
        std::size_t dlugosc = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (dlugosc == 2 && i + 1 < l.size() && (static_cast<unsigned char>(l[i + 1]) & 0xC0) == 0x80) {
            t += BezOgonka(static_cast<char32_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(l[i + 1]) & 0x3F)));
        } else {
            t += '?';
        }
        i += 1;
        while (dlugosc > 1 && i < l.size() && (static_cast<unsigned char>(l[i]) & 0xC0) == 0x80) {
            ++i;
            --dlugosc;
        }
    }
}

}  // namespace

std::string TrescDymka(const std::vector<std::string>& linie) {
    std::string t;
    for (const std::string& l : linie) {
        DopiszAscii(t, l);
        t += '#';
    }
    return t;
}

std::optional<std::string> PowiadomieniaAwarii::Zglos(std::string powod) {
    if (powod == zgloszone_) return std::nullopt;
    zgloszone_ = std::move(powod);
    return TrescDymka({zgloszone_});
}

std::optional<std::string> PowiadomieniaAwarii::PoTescie(bool osiagalny) {
    if (osiagalny) {
        // Reaching the name server says nothing yet about the data: the pass that
        // follows tells whether it flows again.
        nieudaneTesty_ = 0;
        return std::nullopt;
    }
    if (++nieudaneTesty_ < kProgNieudanychTestow) return std::nullopt;
    return Zglos(kBrakPolaczeniaZSerwerem);
}

std::optional<std::string> PowiadomieniaAwarii::PoPrzebiegu(const WynikPrzebieguDlaUzytkownika& wynik) {
    if (wynik.serwerNieodpowiada) return Zglos(kBrakPolaczeniaZSerwerem);
    if (!wynik.nieudaneGrupy.empty()) {
        std::string powod = kNieUdaloSiePobrac;
        for (std::size_t i = 0; i < wynik.nieudaneGrupy.size(); ++i) {
            if (i > 0) powod += ", ";
            powod += wynik.nieudaneGrupy[i];
        }
        return Zglos(std::move(powod));
    }
    nieudaneTesty_ = 0;
    if (zgloszone_.empty()) return std::nullopt;
    const bool bylBrakPolaczenia = zgloszone_ == kBrakPolaczeniaZSerwerem;
    zgloszone_.clear();
    if (bylBrakPolaczenia) return TrescDymka({kPolaczeniePrzywrocone, kDaneAktualne});
    return TrescDymka({kDaneAktualne});
}

}  // namespace tamrisk
