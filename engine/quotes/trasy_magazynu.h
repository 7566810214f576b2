#pragma once

// The quotation-store side of an update pass: the header read, the archive download
// and the two builds' routes once a group's download list is known.
//
// `TrybPelny` on is the setup program's build: the full archive every time. Off is the
// background service's choice: an empty download list takes the incremental route
// (get_prf.php day by day); otherwise up to 4 instrument archives are merged, more
// than 4 bring the full archive, and the group is then processed once more (only
// once: a server whose archives never empty the list cannot make the pass loop).

#include <string>

#include "common/clock.h"
#include "engine/pobierz_dane_new.h"

namespace tamrisk {

class TrasyMagazynu : public TrasyDanych {
public:
    // `zegar` gives "now" for T, today and the Pobrane rows.
    explicit TrasyMagazynu(bool trybPelny, ZegarLokalny zegar = TerazLokalnie);

    Wynik<typDataDbHeader> CzytajNaglowek(KontekstSilnika& k, const std::string& grupa) override;
    bool PobierzWszystkieDane(KontekstSilnika& k, const std::string& rodzaj, const std::string& grupa,
                              bool swieze) override;
    WynikGrupy Trasa(KontekstSilnika& k, StanGrupy& stan) override;

    bool trybPelny() const { return trybPelny_; }

private:
    bool TrasaPrzyrostowa(KontekstSilnika& k, StanGrupy& stan);
    WynikGrupy TrasaArchiwow(KontekstSilnika& k, StanGrupy& stan);

    bool trybPelny_;
    ZegarLokalny zegar_;
    int powtorzenie_ = 0;  // > 0 while a group is processed once more after its archives
};

// T of the incremental route: the moment rounded to the nearest whole day (halves to
// the even day), plus 1.
int DzienT(const CzasLokalny& teraz);
// The day number of the moment's date.
int DzienDzisiaj(const CzasLokalny& teraz);

}  // namespace tamrisk
