/*
 * Splits text at each '#' from the left into entries, stopping at an empty entry or once no '#'
 * remains.
 */
#include "common/lista_hasz.h"

namespace tamrisk {

std::vector<std::string> CzytajListeHasz(std::string_view tekst) {
    std::vector<std::string> wpisy;
    for (;;) {
        const auto hasz = tekst.find('#');
        if (hasz == std::string_view::npos || hasz == 0) break;
        wpisy.emplace_back(tekst.substr(0, hasz));
        tekst.remove_prefix(hasz + 1);
    }
    return wpisy;
}

}  // namespace tamrisk
