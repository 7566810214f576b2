/*
 * Maps each link state to its fixed effect and display name. Efekt's `obraz` value 1 stands for
 * the connected picture, which the caller still resolves.
 */
#include "tray/model/stan_lacza.h"

namespace tamrisk::tray {

EfektStanu Efekt(StanLacza stan) {
    switch (stan) {
        case StanLacza::Rozlaczony: return {"ROZLACZONY z usluga !! ", false, 0, false, false};
        case StanLacza::Polaczony: return {"Polaczony z usluga", false, 1, true, true};
        case StanLacza::Pobieranie: return {"Startuje watek", true, 1, false, std::nullopt};
        case StanLacza::Pobrano: return {"Watek zakonczony", false, 1, true, std::nullopt};
    }
    // A value outside the four states gives an empty log line, no animation, picture 0 and both
    // items unchanged.
    return {"", false, 0, std::nullopt, std::nullopt};
}

std::string_view NazwaStanu(StanLacza stan) {
    switch (stan) {
        case StanLacza::Rozlaczony: return "Rozlaczony";
        case StanLacza::Polaczony: return "Polaczony";
        case StanLacza::Pobieranie: return "Pobieranie";
        case StanLacza::Pobrano: return "Pobrano";
    }
    return "";
}

}  // namespace tamrisk::tray
