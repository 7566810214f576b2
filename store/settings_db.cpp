#include "store/settings_db.h"

namespace tamrisk {

void SprawdzTabele(Baza&, const LogWiersza&) {}
void DodajKolumne(Baza&, std::string_view, std::string_view, std::string_view) {}
void UtworzTabeleUslugi(Baza&) {}

}  // namespace tamrisk
