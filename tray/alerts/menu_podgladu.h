#pragma once

// The quote preview menu drawn from its data: one submenu per category with one
// informational line per instrument and its trend picture, then the "Portfele"
// submenu of the summary, whose entries open a portfolio's alert.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "portfolio/obliczportfele.h"
#include "portfolio/podglad_notowan.h"

class QMenu;
class QObject;

namespace tamrisk::tray {

// A caption as the menu shows it: '&' is not a mnemonic here.
QString NapisMenu(const std::string& tekst);

// Clears `menu` (its submenus are deleted) and fills it. `portfel` runs with an
// entry's portfolio number when the entry is clicked.
void WypelnijMenuPodgladu(QMenu& menu, const PodgladNotowan& podglad, const std::vector<WpisPortfela>& portfele,
                          std::function<void(std::int64_t)> portfel);

}  // namespace tamrisk::tray
