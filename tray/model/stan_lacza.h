#pragma once

// The link states and what each does to the tray: icon set and picture, animation,
// the two menu items it switches, and its log line.

#include <optional>
#include <string_view>

namespace tamrisk::tray {

enum class StanLacza { Rozlaczony, Polaczony, Pobieranie, Pobrano };

struct EfektStanu {
    std::string_view liniaLogu;
    bool animacja;                        // the animation frames instead of the normal set
    int obraz;                            // picture of the normal set (without animation)
    std::optional<bool> pobierzWlaczone;  // "Pobierz najnowsze dane"; nothing = unchanged
    std::optional<bool> ustawieniaWlaczone;  // "Ustawienia"; nothing = unchanged
};

EfektStanu Efekt(StanLacza stan);
std::string_view NazwaStanu(StanLacza stan);

}  // namespace tamrisk::tray
