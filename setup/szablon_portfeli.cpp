/*
 * Maps a fund company name, compared exactly, to a template resource code; four names have their
 * own code, and any other name gets "PRZY".
 */
#include "setup/szablon_portfeli.h"

namespace tamrisk {

std::string SzablonPortfeli(std::string_view firma) {
    if (firma == "Nordea") return "PRZN";
    if (firma == "Allianz") return "PRZA";
    if (firma == "Axa") return "PRZX";
    if (firma == "Amplico") return "PRZM";
    return "PRZY";
}

bool SzablonDostepny(std::string_view zasob) { return zasob == "PRZY" || zasob == "PRZN"; }

}  // namespace tamrisk
