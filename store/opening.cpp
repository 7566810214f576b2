#include "store/opening.h"

#include <chrono>
#include <fstream>
#include <system_error>

#include "common/blokada_pliku.h"
#include "common/md5.h"
#include "store/key_conversion.h"

namespace tamrisk {
namespace {

constexpr std::string_view kSonda = "SELECT name FROM sqlite_master WHERE type=\"table\" ORDER BY name;";

// The pragmas every opener sends after a successful probe. locking_mode=SHARED
// is no mode the library knows, so the normal per-transaction locking stays;
// it is sent all the same.
void PragmyUstawien(Baza& baza, bool zTrybemBlokad) {
    baza.WykonajSQL("PRAGMA count_changes=OFF;");
    baza.WykonajSQL("PRAGMA temp_store = MEMORY;");
    baza.WykonajSQL("PRAGMA cache_size = 4000000;");
    if (zTrybemBlokad) baza.WykonajSQL("PRAGMA locking_mode=SHARED;");
}

// Creates a missing file (and its folder) as an empty, zero-byte database.
WynikOperacji UtworzPustyPlik(const std::filesystem::path& plik) {
    std::error_code ec;
    if (std::filesystem::exists(plik, ec)) return Sukces();
    if (plik.has_parent_path()) std::filesystem::create_directories(plik.parent_path(), ec);
    std::ofstream f(plik, std::ios::binary | std::ios::app);
    if (!f) return Blad{"unable to create file"};
    return Sukces();
}

std::chrono::milliseconds CzasOczekiwania() { return std::chrono::milliseconds(kCzasOczekiwaniaBazyMs); }

// One attempt: open, optionally key, probe.
Wynik<Baza> Proba(const std::filesystem::path& plik, TrybOtwarcia tryb, std::string_view klucz, bool zKluczem) {
    Wynik<Baza> baza = Baza::Otworz(plik, tryb, false);
    if (!baza) return baza;
    // Waiting for locks from the start keeps a probe that meets another
    // program's write from being taken for a wrong key.
    baza->UstawCzasOczekiwania(CzasOczekiwania());
    if (zKluczem) {
        if (WynikOperacji k = baza->UstawKlucz(klucz); !k) return Blad{k.error()};
    }
    if (WynikOperacji s = Sonda(*baza, false); !s) return Blad{s.error()};
    return baza;
}

}  // namespace

std::string KluczBazy(std::string_view haslo) { return MD5Tekstu(haslo); }

std::filesystem::path SciezkaBazyUstawien(const std::filesystem::path& katalogDanych) {
    return katalogDanych / "Settings" / "settings.db";
}

WynikOperacji Sonda(Baza& baza, bool wszystkieWiersze) {
    if (wszystkieWiersze) {
        Wynik<TabelaZapytania> t = baza.Zapytanie(kSonda);
        if (!t) return Blad{t.error()};
        return Sukces();
    }
    // Preparing reads the schema, which is what fails under a wrong key.
    Wynik<std::string> w = baza.Wartosc(kSonda);
    if (!w) return Blad{w.error()};
    return Sukces();
}

Wynik<BazaZKluczem> OtworzKluczemLubBez(const std::filesystem::path& plik, TrybOtwarcia tryb,
                                       std::string_view klucz) {
    Wynik<Baza> pierwsza = Proba(plik, tryb, klucz, true);
    if (pierwsza) return BazaZKluczem{std::move(pierwsza).value(), true};
    Wynik<Baza> druga = Proba(plik, tryb, klucz, false);
    if (druga) return BazaZKluczem{std::move(druga).value(), false};
    return Blad{druga.error()};
}

Wynik<Baza> OtworzUstawieniaInstalatora(const std::filesystem::path& plik, const LogWiersza& log) {
    if (WynikOperacji u = UtworzPustyPlik(plik); !u) return Blad{u.error()};
    Wynik<Baza> baza = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, false);
    if (!baza) return baza;
    if (!Sonda(*baza, true)) {
        // An empty key on the same connection and a second look.
        baza->UstawKlucz("");
        if (WynikOperacji s = Sonda(*baza, true); !s) return Blad{s.error()};
    }
    PragmyUstawien(*baza, false);
    SprawdzTabele(*baza, log);
    return baza;
}

Wynik<Baza> OtworzUstawieniaSilnika(const std::filesystem::path& plik, std::string_view haslo, bool szyfruj,
                                    ZmianaSzyfrowania zmiana) {
    if (WynikOperacji u = UtworzPustyPlik(plik); !u) return Blad{u.error()};
    const std::string klucz = KluczBazy(haslo);
    Wynik<BazaZKluczem> otwarta = OtworzKluczemLubBez(plik, TrybOtwarcia::OdczytZapis, klucz);
    if (!otwarta) return Blad{otwarta.error()};
    Baza baza = std::move(otwarta->baza);

    if (otwarta->zKluczem != szyfruj && zmiana == ZmianaSzyfrowania::Odmow) {
        return Blad{std::string("usługa AktSRV działa i ma otwartą bazę ustawień; zmiana szyfrowania (Encrypt = ") +
                    (szyfruj ? "1" : "0") + ") nastąpi przy jej starcie albo po jej zatrzymaniu"};
    }
    if (otwarta->zKluczem != szyfruj && zmiana == ZmianaSzyfrowania::Wykonaj) {
        // On success the old connection is stale (it points at the replaced file).
        Wynik<Baza> nowa = ZmienSzyfrowanie(baza, otwarta->zKluczem ? klucz : std::string_view{},
                                            szyfruj ? klucz : std::string_view{});
        if (nowa) {
            baza = std::move(nowa).value();
        } else if (!baza.Otwarta()) {
            // Swapped but not reopenable: nothing sound to hand back.
            return Blad{nowa.error()};
        }
    }
    baza.UstawCzasOczekiwania(CzasOczekiwania());
    PragmyUstawien(baza, true);
    return baza;
}

std::filesystem::path PlikBlokadyUslugi(const std::filesystem::path& katalogDanych) {
    return katalogDanych / "Settings" / "AktSRV.blokada";
}

bool UslugaDziala(const std::filesystem::path& katalogDanych) {
    return BlokadaPliku::Zajeta(PlikBlokadyUslugi(katalogDanych));
}

Wynik<Baza> OtworzUstawieniaZasobnika(const std::filesystem::path& plik, std::string_view haslo) {
    if (WynikOperacji u = UtworzPustyPlik(plik); !u) return Blad{u.error()};
    Wynik<BazaZKluczem> otwarta = OtworzKluczemLubBez(plik, TrybOtwarcia::TylkoOdczyt, KluczBazy(haslo));
    if (!otwarta) return Blad{otwarta.error()};
    Baza baza = std::move(otwarta->baza);
    baza.UstawCzasOczekiwania(CzasOczekiwania());
    PragmyUstawien(baza, true);
    return baza;
}

std::string KomunikatBleduOtwarcia(const std::string& blad, const std::filesystem::path& plik) {
    return blad + "\r" + plik.string();
}

}  // namespace tamrisk
