#pragma once

// Pieces shared by the store's writers (build, merge, day-by-day append). Internal to
// the engine.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"

namespace tamrisk::magazyn {

inline constexpr std::string_view kOtwarcieMapy = "<P>------------------------- FILE MAPING ----------------------------";
inline constexpr std::string_view kZamkniecieMapy = "</P>------------------------- FILE MAPING ----------------------------";

// The running values while an archive is read: set to 0 once per archive, carried
// from one entry to the next.
struct BiezaceWartosci {
    std::int64_t ostatniDzien = 0;
    std::int64_t ostatnia = 0;
    std::int64_t poprzedniDzien = 0;
    std::int64_t poprzednia = 0;

    void Przesun() {
        poprzedniDzien = ostatniDzien;
        poprzednia = ostatnia;
    }
    void Ustaw(std::int64_t dzien, std::int64_t wartosc) {
        ostatniDzien = dzien;
        ostatnia = wartosc;
    }
};

// A day as a header holds it: 16 bits, clamped instead of wrapped.
std::uint16_t DzienNaglowka(std::int64_t dzien);

// Writes the running values into a slot's entry (last, previous, change).
void UstawKoniecWpisu(typDataDbSlot& wpis, const BiezaceWartosci& b);

// The two "#>>> <day> <value>" lines for the previous and the last value.
void LogujKoniecWpisu(const KontekstMagazynu& k, const BiezaceWartosci& b);

// A value x 10000 as the log shows it: general notation, the user's decimal separator.
std::string WartoscDoLogu(std::int64_t wartoscRazy10000, const FormatyLokalne& formaty);

// Creates a folder (with its parents) when missing; false when it cannot be made.
bool UtworzKatalog(const std::filesystem::path& katalog);

}  // namespace tamrisk::magazyn
