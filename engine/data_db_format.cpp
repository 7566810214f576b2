/*
 * Encodes and decodes the data.db header, a fixed array of kLiczbaSlotow 42-byte entries with
 * little-endian fields at fixed offsets, independent of the host's byte order. The used slots are
 * the leading run with a positive Nr; decoding derives Count from that run rather than reading it.
 * OffsetWartosci maps a slot and day to the byte position of that day's 4-byte value. ObliczZmiane
 * computes the change between two values in millionths with exact integer rounding.
 */
#include "engine/data_db_format.h"

#include <cstring>
#include <limits>

namespace tamrisk {

namespace {

// Least significant byte first, shifted through the unsigned type; for example int32 -2 is written
// FE FF FF FF.
template <typename T>
void zapiszLE(std::uint8_t* cel, T wartosc) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(wartosc);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        cel[i] = static_cast<std::uint8_t>(u & 0xFFu);
        u = static_cast<U>(u >> 8);
    }
}

// Assembles from the highest byte down, so the first byte ends up least significant, mirroring
// zapiszLE.
template <typename T>
T czytajLE(const std::uint8_t* zrodlo) {
    using U = std::make_unsigned_t<T>;
    U u = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        u = static_cast<U>((u << 8) | zrodlo[i]);
    }
    return static_cast<T>(u);
}

// Field offsets inside the 42-byte entry.
constexpr std::size_t kOffNr = 0;
constexpr std::size_t kOffPierwszy = 4;
constexpr std::size_t kOffOstatni = 6;
constexpr std::size_t kOffRezerwa = 8;
constexpr std::size_t kOffOstatniaWartosc = 16;
constexpr std::size_t kOffPoprzedniaWartosc = 24;
constexpr std::size_t kOffPoprzedniDzien = 32;
constexpr std::size_t kOffZmiana = 34;
// Guards the layout: the last 8-byte field must end exactly at the entry size.
static_assert(kOffZmiana + 8 == kRozmiarWpisu);

// __extension__ keeps pedantic GCC and Clang builds quiet about the non-standard 128-bit type.
__extension__ typedef __int128 Int128;

}  // namespace

void ZakodujWpis(const typDataDbSlot& w, std::span<std::uint8_t, kRozmiarWpisu> cel) {
    std::uint8_t* p = cel.data();
    zapiszLE(p + kOffNr, w.Nr);
    zapiszLE(p + kOffPierwszy, w.PierwszyDzien);
    zapiszLE(p + kOffOstatni, w.OstatniDzien);
    std::memcpy(p + kOffRezerwa, w.Zarezerwowane.data(), w.Zarezerwowane.size());
    zapiszLE(p + kOffOstatniaWartosc, w.OstatniaWartosc);
    zapiszLE(p + kOffPoprzedniaWartosc, w.PoprzedniaWartosc);
    zapiszLE(p + kOffPoprzedniDzien, w.PoprzedniDzien);
    zapiszLE(p + kOffZmiana, w.Zmiana);
}

typDataDbSlot OdkodujWpis(std::span<const std::uint8_t, kRozmiarWpisu> zrodlo) {
    const std::uint8_t* p = zrodlo.data();
    typDataDbSlot w;
    w.Nr = czytajLE<std::int32_t>(p + kOffNr);
    w.PierwszyDzien = czytajLE<std::uint16_t>(p + kOffPierwszy);
    w.OstatniDzien = czytajLE<std::uint16_t>(p + kOffOstatni);
    std::memcpy(w.Zarezerwowane.data(), p + kOffRezerwa, w.Zarezerwowane.size());
    w.OstatniaWartosc = czytajLE<std::int64_t>(p + kOffOstatniaWartosc);
    w.PoprzedniaWartosc = czytajLE<std::int64_t>(p + kOffPoprzedniaWartosc);
    w.PoprzedniDzien = czytajLE<std::uint16_t>(p + kOffPoprzedniDzien);
    w.Zmiana = czytajLE<std::int64_t>(p + kOffZmiana);
    return w;
}

void ZakodujNaglowek(const typDataDbHeader& naglowek, std::span<std::uint8_t, kRozmiarNaglowka> cel) {
    for (std::size_t i = 0; i < kLiczbaSlotow; ++i) {
        // Entry i occupies bytes i*42 through i*42+41.
        ZakodujWpis(naglowek.Wpisy[i], cel.subspan(i * kRozmiarWpisu).first<kRozmiarWpisu>());
    }
}

void OdkodujNaglowek(std::span<const std::uint8_t, kRozmiarNaglowka> zrodlo, typDataDbHeader& naglowek) {
    for (std::size_t i = 0; i < kLiczbaSlotow; ++i) {
        naglowek.Wpisy[i] = OdkodujWpis(zrodlo.subspan(i * kRozmiarWpisu).first<kRozmiarWpisu>());
    }
    // Count has no bytes of its own in the header; it is always recomputed from the decoded slots.
    naglowek.Count = static_cast<std::uint16_t>(LiczbaUzytychSlotow(naglowek));
}

std::size_t LiczbaUzytychSlotow(const typDataDbHeader& naglowek) {
    std::size_t n = 0;
    while (n < kLiczbaSlotow && naglowek.Wpisy[n].Nr > 0) ++n;
    return n;
}

std::optional<std::size_t> OffsetWartosci(std::size_t slot, std::int64_t dzien) {
    if (slot >= kLiczbaSlotow || !DzienWZakresie(dzien)) return std::nullopt;
    // Each day takes 4 bytes from the start of the slot's block; the day kPierwszyDzienMagazynu+3
    // is at OffsetBloku(slot)+12.
    return OffsetBloku(slot) + static_cast<std::size_t>(dzien - kPierwszyDzienMagazynu) * 4;
}

std::int64_t ObliczZmiane(std::int64_t ostatnia, std::int64_t poprzednia) {
    // With a zero previous value no ratio exists, so the kZmianaBezPoprzedniej marker is returned.
    if (poprzednia == 0) return kZmianaBezPoprzedniej;
    // 128-bit so that header values read back from a damaged file cannot overflow.
    Int128 licznik = (static_cast<Int128>(ostatnia) - poprzednia) * 1000000;
    Int128 mianownik = poprzednia;
    // Moves the sign into the numerator so that the divisor is positive and the remainder takes
    // the numerator's sign.
    if (mianownik < 0) {
        licznik = -licznik;
        mianownik = -mianownik;
    }
    Int128 iloraz = licznik / mianownik;
    Int128 reszta = licznik % mianownik;
    Int128 podwojona = (reszta < 0 ? -reszta : reszta) * 2;
    // Half to even: with poprzednia 2000000, ostatnia 2000001 gives 1000000/2000000, an exact half
    // on quotient 0, which stays 0. Ostatnia 2000003 gives 3000000/2000000, a half on odd quotient
    // 1, which becomes 2.
    if (podwojona > mianownik || (podwojona == mianownik && (iloraz % 2) != 0)) {
        // Division truncates toward zero, so the rounding step goes away from zero in the
        // numerator's direction.
        iloraz += (licznik < 0) ? -1 : 1;
    }
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Results beyond int64 are clamped rather than wrapped.
    if (iloraz > kMax) return kMax;
    if (iloraz < kMin) return kMin;
    return static_cast<std::int64_t>(iloraz);
}

}  // namespace tamrisk
