#pragma once

// Who the installation is for and where it may write.
//
// Run as root (through pkexec or sudo) it is a system installation: the machine parts
// go under $TAMRISK_ROOT (default "/"), and the per-user parts go to the user who asked
// for it (PKEXEC_UID, else SUDO_UID), owned by that user. Run as an ordinary user with
// TAMRISK_ROOT naming a folder, it is a portable installation under that folder. An
// ordinary user without it gets one message and nothing is changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/folders.h"

namespace tamrisk {

enum class RodzajInstalacji { Systemowa, Przenosna, Odmowa };

// The invoking user of a system installation.
struct KontoUzytkownika {
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::string katalogDomowy;
};

struct DecyzjaUprawnien {
    RodzajInstalacji rodzaj = RodzajInstalacji::Odmowa;
    // System installation for another user: the per-user parts go to this account.
    std::optional<KontoUzytkownika> uzytkownik;
    std::string komunikat;  // Odmowa: what to do instead
};

// The account of a uid from the password database (or a test's table).
using SzukajKonta = std::function<std::optional<KontoUzytkownika>(std::uint32_t uid)>;
std::optional<KontoUzytkownika> KontoZBazyHasel(std::uint32_t uid);

DecyzjaUprawnien OkreslUprawnienia(bool root, const OdczytZmiennej& zmienna, const SzukajKonta& konto = KontoZBazyHasel);

// The environment lookup of the per-user parts: for another user's account its HOME and
// the XDG defaults under it (root's own XDG variables do not apply to that user);
// without an account the process environment as it is.
OdczytZmiennej ZmienneUzytkownika(const std::optional<KontoUzytkownika>& konto, OdczytZmiennej zmienna);

}  // namespace tamrisk
