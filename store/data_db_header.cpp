/*
 * Converts between the 172032-byte header image and typDataDbHeader, field by field at fixed
 * offsets, and reads a header straight from a file. NaglowekZBajtow and NaglowekNaBajty cover
 * every byte of each entry, reserved bytes included, so reading a header and writing it back
 * reproduces the same bytes.
 */
#include "store/data_db_header.h"

#include <cstring>
#include <fstream>

namespace tamrisk {

namespace {

template <typename T>
T Czytaj(const char* p) {
    // Little-endian on every platform this builds for; assemble byte by byte anyway
    // so the layout never depends on the host.
    using U = std::make_unsigned_t<T>;
    U v = 0;
    // Byte i fills bits 8i to 8i+7. Assembling in the unsigned type keeps sign extension out, so
    // bytes FF FF FF FF read as int32 -1.
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<unsigned char>(p[i])) << (8 * i);
    return static_cast<T>(v);
}

template <typename T>
void Pisz(char* p, T wartosc) {
    using U = std::make_unsigned_t<T>;
    const U v = static_cast<U>(wartosc);
    // Shifting the unsigned copy makes negative values write their two's-complement bytes.
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Wynik<typDataDbHeader> NaglowekZBajtow(std::string_view bajty) {
    // Bytes past the header are ignored.
    if (bajty.size() < kRozmiarNaglowka)
        return Blad{"header too short: " + std::to_string(bajty.size()) + " bytes"};
    typDataDbHeader n;
    for (std::size_t i = 0; i < kLiczbaWpisowNaglowka; ++i) {
        // Entries sit at 42-byte steps. The field offsets 0, 4, 6, 8, 16, 24, 32 and 34 cover all
        // 42 bytes, and the unaligned int64 fields at 34 are no problem because the bytes are
        // assembled one by one.
        const char* p = bajty.data() + i * kRozmiarWpisuNaglowka;
        auto& w = n.wpisy[i];
        w.Nr = Czytaj<std::int32_t>(p);
        w.PierwszyDzien = Czytaj<std::uint16_t>(p + 4);
        w.OstatniDzien = Czytaj<std::uint16_t>(p + 6);
        // Reserved bytes are copied through unchanged, so a rewrite keeps them.
        std::memcpy(w.zarezerwowane.data(), p + 8, 8);
        w.OstatniaWartosc = Czytaj<std::int64_t>(p + 16);
        w.PoprzedniaWartosc = Czytaj<std::int64_t>(p + 24);
        w.PoprzedniDzien = Czytaj<std::uint16_t>(p + 32);
        w.Zmiana = Czytaj<std::int64_t>(p + 34);
    }
    return n;
}

std::string NaglowekNaBajty(const typDataDbHeader& naglowek) {
    std::string bajty(kRozmiarNaglowka, '\0');
    for (std::size_t i = 0; i < kLiczbaWpisowNaglowka; ++i) {
        char* p = bajty.data() + i * kRozmiarWpisuNaglowka;
        const auto& w = naglowek.wpisy[i];
        Pisz(p, w.Nr);
        Pisz(p + 4, w.PierwszyDzien);
        Pisz(p + 6, w.OstatniDzien);
        std::memcpy(p + 8, w.zarezerwowane.data(), 8);
        Pisz(p + 16, w.OstatniaWartosc);
        Pisz(p + 24, w.PoprzedniaWartosc);
        Pisz(p + 32, w.PoprzedniDzien);
        Pisz(p + 34, w.Zmiana);
    }
    return bajty;
}

Wynik<typDataDbHeader> CzytajNaglowekPliku(const std::filesystem::path& plik) {
    std::ifstream we(plik, std::ios::binary);
    if (!we) return Blad{"cannot open " + plik.string()};
    std::string bajty(kRozmiarNaglowka, '\0');
    we.read(bajty.data(), static_cast<std::streamsize>(bajty.size()));
    // For a short file, gcount is below the header size, so the shrunk buffer makes
    // NaglowekZBajtow report the actual length.
    bajty.resize(static_cast<std::size_t>(we.gcount()));
    return NaglowekZBajtow(bajty);
}

}  // namespace tamrisk
