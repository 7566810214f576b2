/*
 * Decides the kind of installation from whether the process is root and from its environment, and
 * finds the invoking user's account in the password database. OkreslUprawnienia gets both the
 * environment reader and the account lookup as parameters, so the same rules run against the real
 * system or a supplied table. ZmienneUzytkownika then wraps that reader so the per-user paths
 * follow the chosen account's home.
 */
#include "setup/uprawnienia.h"

#include <pwd.h>

#include <charconv>
#include <vector>

namespace tamrisk {

std::optional<KontoUzytkownika> KontoZBazyHasel(std::uint32_t uid) {
    // The buffer has a fixed 16384 bytes; if the entry's strings do not fit, getpwuid_r reports an
    // error and the account is treated as not found.
    std::vector<char> bufor(16384);
    passwd pw{};
    passwd* wynik = nullptr;
    // A nonzero return is an error; a zero return with a null result means the uid has no entry.
    if (getpwuid_r(static_cast<uid_t>(uid), &pw, bufor.data(), bufor.size(), &wynik) != 0 || !wynik) {
        return std::nullopt;
    }
    // A null home folder becomes an empty string, which OkreslUprawnienia rejects like a missing
    // account.
    return KontoUzytkownika{uid, static_cast<std::uint32_t>(wynik->pw_gid), wynik->pw_dir ? wynik->pw_dir : ""};
}

namespace {

std::optional<std::uint32_t> Uid(const std::optional<std::string>& tekst) {
    if (!tekst || tekst->empty()) return std::nullopt;
    std::uint32_t v = 0;
    // The whole text must be a plain unsigned number: "1000" gives 1000, while "1000x", "-5" and
    // values above the 32-bit range give nullopt.
    const auto [p, ec] = std::from_chars(tekst->data(), tekst->data() + tekst->size(), v);
    if (ec != std::errc{} || p != tekst->data() + tekst->size()) return std::nullopt;
    return v;
}

}  // namespace

DecyzjaUprawnien OkreslUprawnienia(bool root, const OdczytZmiennej& zmienna, const SzukajKonta& konto) {
    DecyzjaUprawnien d;
    if (root) {
        d.rodzaj = RodzajInstalacji::Systemowa;
        auto uid = Uid(zmienna("PKEXEC_UID"));
        // SUDO_UID is consulted only when PKEXEC_UID is absent or not a number.
        if (!uid) uid = Uid(zmienna("SUDO_UID"));
        // Without a usable uid, or with uid 0, the installation stays system-wide and has no
        // separate user, so the per-user parts belong to root itself.
        if (uid && *uid != 0) {
            d.uzytkownik = konto(*uid);
            if (!d.uzytkownik || d.uzytkownik->katalogDomowy.empty()) {
                d.rodzaj = RodzajInstalacji::Odmowa;
                d.uzytkownik.reset();
                d.komunikat = "Nie znalazłem konta użytkownika o numerze " + std::to_string(*uid) +
                              ", dla którego ma powstać instalacja; nic nie zostało zmienione.";
            }
        }
        return d;
    }
    const auto korzen = zmienna("TAMRISK_ROOT");
    // An empty value or "/" does not make a portable installation, so the refusal below follows,
    // since d.rodzaj defaults to Odmowa.
    if (korzen && !korzen->empty() && *korzen != "/") {
        d.rodzaj = RodzajInstalacji::Przenosna;
        return d;
    }
    d.komunikat =
        "Instalacja programu Tamrisk wymaga uprawnień administratora. Uruchom ją poleceniem "
        "\"pkexec Tamrisk_Install\" albo \"sudo Tamrisk_Install\", albo ustaw zmienną TAMRISK_ROOT na "
        "katalog, w którym ma powstać instalacja przenośna. Nic nie zostało zmienione.";
    return d;
}

OdczytZmiennej ZmienneUzytkownika(const std::optional<KontoUzytkownika>& konto, OdczytZmiennej zmienna) {
    if (!konto) return zmienna;
    return [konto = *konto, zmienna = std::move(zmienna)](std::string_view nazwa) -> std::optional<std::string> {
        if (nazwa == "HOME") return konto.katalogDomowy;
        // Each XDG_ name reads as unset, so the XDG defaults are derived from the substituted
        // HOME.
        if (nazwa.rfind("XDG_", 0) == 0) return std::nullopt;
        return zmienna(nazwa);
    };
}

}  // namespace tamrisk
