/*
 * Tests conversion between UTF-8 and the Windows-1250 code page in both directions: Polish
 * letters, every single byte, some named special characters, and how invalid or unmappable UTF-8
 * is replaced.
 */
#include "common/cp1250.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrisk {
namespace {

TEST(Cp1250, PolishLettersRoundTrip) {
    const std::string utf8 = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
    // Each of the eighteen letters becomes exactly one byte, in the same order.
    const std::string cp1250 = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    EXPECT_EQ(Utf8NaCp1250(utf8), cp1250);
    EXPECT_EQ(Cp1250NaUtf8(cp1250), utf8);
}

TEST(Cp1250, EveryDefinedByteRoundTripsAndAsciiIsUntouched) {
    for (int b = 0; b < 256; ++b) {
        const std::string bajt(1, static_cast<char>(b));
        // Five bytes have no character. They come out as the replacement sequence, which converts
        // back to '?', so only these five bytes fail to round-trip.
        const bool niezdefiniowany = b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
        const std::string utf8 = Cp1250NaUtf8(bajt);
        if (b < 0x80) {
            EXPECT_EQ(utf8, bajt) << "byte " << b;
        }
        if (niezdefiniowany) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << "byte " << b;
            EXPECT_EQ(Utf8NaCp1250(utf8), "?") << "byte " << b;
        } else {
            EXPECT_EQ(Utf8NaCp1250(utf8), bajt) << "byte " << b;
        }
    }
}

TEST(Cp1250, KnownMappings) {
    const std::pair<const char*, const char*> przypadki[] = {
        {"\x80", "€"}, {"\x84", "„"}, {"\x94", "”"}, {"\x96", "–"}, {"\xA0", "\xC2\xA0"}, {"\xFF", "˙"},
        {"Zak\xB3" "ad", "Zakład"},
    };
    for (const auto& [cp, utf8] : przypadki) {
        EXPECT_EQ(Cp1250NaUtf8(cp), utf8) << utf8;
    }
}

TEST(Cp1250, UnmappableAndMalformedUtf8BecomeQuestionMarks) {
    // Valid characters with no byte in the code page give one '?' each, even a four-byte one.
    // Broken sequences give one '?' per byte, and a truncated lead byte does not swallow the ASCII
    // byte after it.
    const std::pair<std::string, std::string> przypadki[] = {
        {"a€b", "a\x80" "b"},
        {"日本", "??"},                   // no byte in the code page
        {"😀x", "?x"},                     // 4-byte sequence
        {"\xC5", "?"},                     // truncated
        {"\xC5" "A", "?A"},                // truncated before ASCII
        {"\xC0\xAF", "??"},                // overlong '/'
        {"\xED\xA0\x80", "???"},           // surrogate
        {"\xF4\x90\x80\x80", "????"},      // above U+10FFFF
        {"\xBF", "?"},                     // stray continuation byte
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [utf8, cp] : przypadki) {
        EXPECT_EQ(Utf8NaCp1250(utf8), cp) << "input bytes: " << ::testing::PrintToString(utf8);
    }
}

}  // namespace
}  // namespace tamrisk
