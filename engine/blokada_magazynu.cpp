#include "engine/blokada_magazynu.h"

#include <string>

namespace tamrisk {

Wynik<BlokadaMagazynu> ZajmijMagazyn(const std::filesystem::path& katalogGrupy, std::chrono::milliseconds limit) {
    const auto plik = katalogGrupy / kPlikBlokadyMagazynu;
    auto blokada = BlokadaPliku::Zajmij(plik, limit);
    // Still held after the wait: say so plainly (the other failures name the file).
    if (!blokada.ok() && BlokadaPliku::Zajeta(plik)) {
        return Blad{"Magazyn " + katalogGrupy.string() + " zapisuje inny program (czekano " +
                    std::to_string(limit.count()) + " ms); grupa pominięta"};
    }
    return blokada;
}

}  // namespace tamrisk
