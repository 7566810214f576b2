#pragma once

// A short text's order key: its first eight bytes as a big-endian number, and its length.
// Day texts ("43830") fit whole, so selecting rows by day as text compares two numbers
// instead of reading every row's text again.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamrisk {

class KluczTekstu {
public:
    KluczTekstu() = default;
    explicit KluczTekstu(std::string_view tekst) : dlugosc_(tekst.size()) {
        for (std::size_t i = 0; i < 8; ++i) {
            przedrostek_ = (przedrostek_ << 8) | (i < tekst.size() ? static_cast<unsigned char>(tekst[i]) : 0u);
        }
    }

    // Whether the text `a` is this key's sorts not after the text of `b`, as std::string
    // compares (bytes as unsigned, then length); -1 when the keys cannot tell, which is
    // only when the first eight bytes are equal and a text is longer than eight.
    int NiePo(const KluczTekstu& b) const {
        if (przedrostek_ != b.przedrostek_) return przedrostek_ < b.przedrostek_ ? 1 : 0;
        // Equal prefixes of texts no longer than eight: one is the other with zero bytes
        // added, and the shorter sorts first.
        if (dlugosc_ <= 8 && b.dlugosc_ <= 8) return dlugosc_ <= b.dlugosc_ ? 1 : 0;
        return -1;
    }

    // Whether text `a` (with its key) sorts not after text `b`: by the keys where they
    // can tell, by the texts themselves otherwise.
    static bool NiePo(std::string_view a, const KluczTekstu& kluczA, std::string_view b, const KluczTekstu& kluczB) {
        const int wynik = kluczA.NiePo(kluczB);
        return wynik < 0 ? a <= b : wynik == 1;
    }

private:
    std::uint64_t przedrostek_ = 0;
    std::size_t dlugosc_ = 0;
};

}  // namespace tamrisk
