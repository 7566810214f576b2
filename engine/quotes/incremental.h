#pragma once

// The day-by-day route: get_prf.php one day at a time (`PobierzPRF`), collected by
// `PobierzPrzyrostowo` and written into data.db by `DopiszDoPliku`.
//
// Threading: the engine thread. `DopiszDoPliku` writes data.db in place through the
// mapping while the tray program may read it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/kontekst_silnika.h"
#include "engine/quotes/quotation_store.h"
#include "store/data_db_format.h"

namespace tamrisk {

// `typPobrane`: row 0 holds the instrument numbers of the server instrument list; row
// k (1-based) holds, in the same order, the stored values of day OdDnia + k - 1.
struct typPobrane {
    std::uint16_t OdDnia = 0;
    std::uint16_t DoDnia = 0;
    std::vector<std::vector<std::uint32_t>> Wartosci;
};

// The get_prf.php payload of one day (after the digest line), or "ERR".
std::string PobierzPRF(KontekstSilnika& k, const std::string& grupa, int dzien);

// One day's payload as values in the order of the server instrument list: a line that
// is empty or "E" gives 0, otherwise the text up to the first ";" (its first "," read
// as ".") as a stored value. Missing lines give 0. Fails on a value that is not a
// number or does not fit.
Wynik<std::vector<std::uint32_t>> CzytajDzienPRF(std::string_view payload, std::size_t instrumentow);

// Fetches days L + 1 .. D (nothing when D is after `dzisiaj`), stopping at the first
// day that fails, and always writes what was fetched with DopiszDoPliku. Returns the
// last day fetched (0 when none, or when the store could not be written: another
// writer held it, or it is missing or damaged). Sets k.opoznienieNastepnego:
// kNastepnyPrzebieg after a
// completed day, 180000 when a day's reply could not be read.
int PobierzPrzyrostowo(KontekstSilnika& k, int L, int D, const std::string& grupa,
                       const std::vector<std::int32_t>& listaSerwera, int dzisiaj);

// Writes the fetched days into Data/<group>/data.db and brings each instrument's header
// entry up to date; then runs `poZapisie` with the header (the engine passes
// ZapiszIndexNew) before the mapping is closed. An instrument whose fetched days hold
// no value other than 0 keeps its header entry as it was. Failures are logged as
// "EXCEPT Line 4495: ..." and give false. The write waits up to k.czasNaBlokade for
// another writer of the group's store.
bool DopiszDoPlikuMagazynu(const KontekstMagazynu& k, const typPobrane& pobrane, std::string_view grupa,
                           const std::function<void(const typDataDbHeader&)>& poZapisie);

// `DopiszDoPliku` of the engine: the above with ZapiszIndexNew.
bool DopiszDoPliku(KontekstSilnika& k, const typPobrane& pobrane, const std::string& grupa);

// The store context of an engine pass: its log, data root and formats; errors for the
// user go to the host and into the log.
KontekstMagazynu KontekstMagazynuSilnika(KontekstSilnika& k);

}  // namespace tamrisk
