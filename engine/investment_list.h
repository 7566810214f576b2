#pragma once

// The investment-group list: the setup program's download and merge into LstGrp,
// the user's choice of groups, and the pass's end-of-group write-back.
//
// All functions run on the calling thread with the caller's connection; every
// value from the server or the user is a bound parameter.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/locale_formats.h"
#include "engine/klient_serwera.h"
#include "store/database.h"
#include "store/settings_db.h"

namespace tamrisk {

// One group as the server lists it: the 15 LstGrp fields in this order.
struct LstInw_Index {
    enum Pole { Lp, Name, ChngDT, ChngTI, DateZP, TimeZP, Count, G1, G2, G3, G4, G5, G6, G7, AnFund, LiczbaPol };
    std::array<std::string, LiczbaPol> pola;
    bool noweDane = false;      // flag 1: daily data to check
    bool noweArchiwum = false;  // flag 2: archive to check
    bool flaga3 = false;        // kept, not used

    const std::string& nazwa() const { return pola[Name]; }
};
using typIndeksOfLstInw = std::vector<LstInw_Index>;

// Column names of LstGrp in the order of LstInw_Index::Pole.
extern const std::array<const char*, LstInw_Index::LiczbaPol> kKolumnyLstGrp;

// A row of the wizard's investment list: caption Name, second column G3.
struct PozycjaListyInwestycji {
    std::string nazwa;
    std::string g3;
};

struct HakiListyInwestycji {
    LogWiersza log;  // the wizard's installation log; may be empty
    // Registry values LastUpdate_Data and LastUpdate_Time (a Qt host writes them).
    std::function<void(const std::string& data, const std::string& czas)> zapiszOstatniaAktualizacje;
    // Refills the wizard's list view with every LstGrp row ordered by G3.
    std::function<void(const std::vector<PozycjaListyInwestycji>&)> odswiezWidok;
    ZegarLokalny zegar = TerazLokalnie;
    FormatyLokalne formaty;
};

// Downloads the list and rebuilds LstGrp from it (the wizard's copy of the request
// rules: no EXCEPT lines). True when a reply passed the digest check.
bool PobierzListeInwestycji(Baza& baza, KlientSerwera& klient, const std::filesystem::path& katalogDanych,
                            const HakiListyInwestycji& haki);

// The user's choice, in one transaction: chosen groups get WL = "1"; the others
// WL, NI, NZ and NP = "0". The wizard adds the "Oczekuję..." rows itself.
struct WyborGrupy {
    std::string nazwa;
    bool wybrana = false;
};
WynikOperacji ZapiszWyborGrup(Baza& baza, const std::vector<WyborGrupy>& wybor);

// End-of-group write-back of a pass: the record's fields (Name excepted), NP = NZ = "0",
// OnSRV = 1, in the row with the record's name.
WynikOperacji ZapiszGrupePoPrzebiegu(Baza& baza, const LstInw_Index& grupa);

}  // namespace tamrisk
