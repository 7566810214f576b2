#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tamrisk {

// MD5 (RFC 1321) of the bytes of a text, as 32 upper-case hexadecimal digits.
std::string MD5Tekstu(std::string_view bytes);

// MD5 of a file's bytes as 32 upper-case hexadecimal digits.
// A missing file gives "1" (callers compare it with a server digest, which never
// equals "1"); a file that exists but cannot be read gives the empty text.
std::string MD5Pliku(const std::filesystem::path& file);

}  // namespace tamrisk
