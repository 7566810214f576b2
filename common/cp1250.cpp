/*
 * Converts between Windows-1250 bytes and UTF-8 in both directions. Decoding looks each high byte
 * up in kGornaPolowa and encodes the code point with DopiszUtf8. Encoding reads one UTF-8 sequence
 * at a time with CzytajUtf8 and finds its byte by searching the same table in BajtCp1250. Neither
 * direction fails: characters with no byte and malformed UTF-8 become '?'.
 */
#include "common/cp1250.h"

#include <array>
#include <cstdint>

namespace tamrisk {
namespace {

// Table entries equal to this have no character behind them, and BajtCp1250 writes this value back
// as '?'.
constexpr char32_t kZastepczy = 0xFFFD;

// Code points of the bytes 0x80..0xFF; the lower half is ASCII.
constexpr std::array<char32_t, 128> kGornaPolowa = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Encodes one code point in 1 to 4 bytes chosen by its range: U+0141 (below 0x800) gives 0xC0|0x05
// = 0xC5, then 0x80|0x01 = 0x81.
void DopiszUtf8(std::string& wynik, char32_t znak) {
    if (znak < 0x80) {
        wynik += static_cast<char>(znak);
    } else if (znak < 0x800) {
        wynik += static_cast<char>(0xC0 | (znak >> 6));
        wynik += static_cast<char>(0x80 | (znak & 0x3F));
    } else if (znak < 0x10000) {
        wynik += static_cast<char>(0xE0 | (znak >> 12));
        wynik += static_cast<char>(0x80 | ((znak >> 6) & 0x3F));
        wynik += static_cast<char>(0x80 | (znak & 0x3F));
    } else {
        wynik += static_cast<char>(0xF0 | (znak >> 18));
        wynik += static_cast<char>(0x80 | ((znak >> 12) & 0x3F));
        wynik += static_cast<char>(0x80 | ((znak >> 6) & 0x3F));
        wynik += static_cast<char>(0x80 | (znak & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at tekst[i]; returns its length, or 0 when
// the bytes there are not a well-formed sequence (overlong forms, surrogates and
// values above U+10FFFF included).
std::size_t CzytajUtf8(std::string_view tekst, std::size_t i, char32_t& znak) {
    const auto bajt = [&](std::size_t k) { return static_cast<std::uint8_t>(tekst[k]); };
    const std::uint8_t b0 = bajt(i);
    std::size_t dlugosc = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
        znak = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        dlugosc = 2, znak = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        dlugosc = 3, znak = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        dlugosc = 4, znak = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // Rejects a sequence cut off by the end of the text; callers keep i below the size, so the
    // subtraction cannot wrap.
    if (tekst.size() - i < dlugosc) return 0;
    for (std::size_t k = 1; k < dlugosc; ++k) {
        if ((bajt(i + k) & 0xC0) != 0x80) return 0;
        znak = (znak << 6) | (bajt(i + k) & 0x3F);
    }
    // Overlong forms fail the minimum: bytes C0 80 decode to 0, below 0x80, so they are rejected
    // rather than read as a NUL.
    if (znak < minimum || znak > 0x10FFFF || (znak >= 0xD800 && znak <= 0xDFFF)) return 0;
    return dlugosc;
}

char BajtCp1250(char32_t znak) {
    if (znak < 0x80) return static_cast<char>(znak);
    if (znak == kZastepczy) return '?';
    // Linear search over the 128 entries for each non-ASCII character; the index k gives back the
    // byte 0x80 + k.
    for (std::size_t k = 0; k < kGornaPolowa.size(); ++k) {
        if (kGornaPolowa[k] == znak) return static_cast<char>(0x80 + k);
    }
    return '?';
}

}  // namespace

std::string Cp1250NaUtf8(std::string_view bajty) {
    std::string wynik;
    // A quarter extra is reserved because non-ASCII bytes grow to two or three UTF-8 bytes; a
    // longer result only costs a regrowth.
    wynik.reserve(bajty.size() + bajty.size() / 4);
    for (const char c : bajty) {
        const auto b = static_cast<std::uint8_t>(c);
        DopiszUtf8(wynik, b < 0x80 ? char32_t{b} : kGornaPolowa[b - 0x80]);
    }
    return wynik;
}

std::string Utf8NaCp1250(std::string_view tekst) {
    std::string wynik;
    wynik.reserve(tekst.size());
    std::size_t i = 0;
    while (i < tekst.size()) {
        char32_t znak = 0;
        const std::size_t dlugosc = CzytajUtf8(tekst, i, znak);
        // A malformed byte becomes one '?' and decoding resumes at the next byte, so a single bad
        // sequence can yield several '?'.
        if (dlugosc == 0) {
            wynik += '?';
            ++i;
            continue;
        }
        wynik += BajtCp1250(znak);
        i += dlugosc;
    }
    return wynik;
}

}  // namespace tamrisk
