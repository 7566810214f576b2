#pragma once

// The unattended mode: the simple mode's steps with no window, progress on the terminal
// (a bar per transfer, a line per group), exit status 0 only when every step and every
// group succeeded.

#include <ostream>

#include "setup/opcje_instalatora.h"
#include "setup/otoczenie_instalatora.h"

namespace tamrisk {

// --unattended [--accept-licence ...]. `terminal`: `out` is a terminal (the bar redraws
// in place; otherwise one line per finished transfer).
int InstalujBezOkna(const OpcjeInstalatora& opcje, OtoczenieInstalatora& otoczenie, std::ostream& out,
                    std::ostream& err, bool terminal);

// --unattended UNINSTALL.
int DeinstalujBezOkna(OtoczenieInstalatora& otoczenie, std::ostream& out);

// The text of a message box on the terminal: CR becomes a line end.
std::string TekstKomunikatu(std::string tekst);

}  // namespace tamrisk
