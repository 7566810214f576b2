/*
 * Builds the command lines sent to the service. Regw and Akt join their parts with single blanks
 * and do no checking, while NaWire rewrites any text to printable 7-bit ASCII.
 */
#include "tray/model/polecenia.h"

namespace tamrisk::tray::polecenie {

std::string Regw(std::string_view nazwa, std::string_view wartosc) {
    return "REGW " + std::string(nazwa) + " " + std::string(wartosc);
}

std::string Akt(bool wlacz, std::string_view grupa) {
    return std::string(wlacz ? "AKT ON " : "AKT OFF ") + std::string(grupa);
}

std::string NaWire(std::string_view tekst) {
    std::string wynik;
    wynik.reserve(tekst.size());
    for (std::size_t i = 0; i < tekst.size(); ++i) {
        const auto c = static_cast<unsigned char>(tekst[i]);
        if (c < 0x80) {
            wynik += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
            continue;
        }
        // One "?" per character: skip the continuation bytes of a UTF-8 sequence.
        wynik += '?';
        while (i + 1 < tekst.size() && (static_cast<unsigned char>(tekst[i + 1]) & 0xC0) == 0x80) ++i;
    }
    return wynik;
}

}  // namespace tamrisk::tray::polecenie
