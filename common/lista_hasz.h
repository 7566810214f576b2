#pragma once

// The "#"-list of the service's URL lines (the list of updated groups, message lists,
// balloon lines), read as the tray program reads it: from the left, while what is left
// holds a "#" that is not its first character, the text before that "#" is one entry.
// The list ends at the first empty entry, and text after the last "#" is not an entry.

#include <string>
#include <string_view>
#include <vector>

namespace tamrisk {

std::vector<std::string> CzytajListeHasz(std::string_view tekst);

}  // namespace tamrisk
