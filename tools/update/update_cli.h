#pragma once

// tamrisk-update: one update pass, the investment-list download or the choice of
// watched groups, from a terminal. The program's main() only hands its arguments here.

#include <iosfwd>
#include <string>
#include <vector>

namespace tamrisk::narzedzia {

// Exit status: 0 = done and every group of the pass succeeded; 1 = some group (or the
// list download) failed; 2 = wrong usage or no usable settings database.
int UruchomAktualizacje(const std::vector<std::string>& argumenty, std::ostream& wyjscie, std::ostream& bledy);

}  // namespace tamrisk::narzedzia
