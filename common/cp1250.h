#pragma once

#include <string>
#include <string_view>

namespace tamrisk {

// The data server speaks Windows-1250; everything this system writes itself is UTF-8.
// Digests are computed over the bytes as received, so convert only where the text
// becomes a database value, a file name or something shown.

// Windows-1250 bytes to UTF-8. The five byte values the code page leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
std::string Cp1250NaUtf8(std::string_view bajty);

// UTF-8 to Windows-1250. A character the code page cannot hold, and every byte of
// a malformed UTF-8 sequence, becomes '?'.
std::string Utf8NaCp1250(std::string_view tekst);

}  // namespace tamrisk
