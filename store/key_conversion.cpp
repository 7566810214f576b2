#include "store/key_conversion.h"

#include <chrono>
#include <fstream>
#include <string>
#include <system_error>

#include "store/opening.h"

namespace tamrisk {
namespace {

constexpr std::string_view kAlias = "konwersja";

void UsunPlik(const std::filesystem::path& plik) {
    std::error_code ec;
    std::filesystem::remove(plik, ec);
    std::filesystem::remove(std::filesystem::path(plik.string() + "-journal"), ec);
}

Wynik<Baza> OtworzPod(const std::filesystem::path& plik, std::string_view klucz) {
    Wynik<Baza> baza = Baza::Otworz(plik, TrybOtwarcia::OdczytZapis, false);
    if (!baza) return baza;
    baza->UstawCzasOczekiwania(std::chrono::milliseconds(kCzasOczekiwaniaBazyMs));
    if (!klucz.empty()) {
        if (WynikOperacji k = baza->UstawKlucz(klucz); !k) return Blad{k.error()};
    }
    if (WynikOperacji s = Sonda(*baza, true); !s) return Blad{s.error()};
    return baza;
}

// The copy must read back under its key, pass the integrity check and hold
// as many rows in every table as the original.
WynikOperacji SprawdzKopie(Baza& oryginal, const std::filesystem::path& kopia, std::string_view klucz) {
    Wynik<Baza> nowa = OtworzPod(kopia, klucz);
    if (!nowa) return Blad{nowa.error()};
    Wynik<std::string> integralnosc = nowa->Wartosc("PRAGMA integrity_check");
    if (!integralnosc) return Blad{integralnosc.error()};
    if (*integralnosc != "ok") return Blad{"integrity check of the converted file: " + *integralnosc};

    Wynik<TabelaZapytania> tabele =
        oryginal.Zapytanie("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (!tabele) return Blad{tabele.error()};
    for (tabele->Pierwszy(); !tabele->Eof(); tabele->Nastepny()) {
        std::string nazwa = tabele->Pole("name");
        // The name comes from the file's own schema; quote it as an identifier.
        std::string cytat = "\"";
        for (char c : nazwa) {
            cytat += c;
            if (c == '"') cytat += '"';
        }
        cytat += "\"";
        const std::string sql = "SELECT count(*) FROM " + cytat;
        Wynik<std::string> przed = oryginal.Wartosc(sql);
        Wynik<std::string> po = nowa->Wartosc(sql);
        if (!przed) return Blad{przed.error()};
        if (!po) return Blad{po.error()};
        if (*przed != *po) return Blad{"row count differs after conversion in table " + nazwa};
    }
    return Sukces();
}

}  // namespace

Wynik<Baza> ZmienSzyfrowanie(Baza& baza, std::string_view staryKlucz, std::string_view nowyKlucz) {
    const std::filesystem::path plik = baza.Sciezka();
    const std::filesystem::path nowy = plik.string() + ".konwersja";
    UsunPlik(nowy);  // left over from an interrupted run

    // The guard: holds the old file's write lock until the swap is done.
    Wynik<Baza> straz = OtworzPod(plik, staryKlucz);
    if (!straz) return Blad{straz.error()};
    if (WynikOperacji w = straz->Wykonaj("BEGIN IMMEDIATE"); !w) return Blad{w.error()};

    auto porazka = [&](std::string tekst) -> Wynik<Baza> {
        baza.Wykonaj("DETACH DATABASE " + std::string(kAlias));
        UsunPlik(nowy);
        return Blad{std::move(tekst)};
    };

    // ATTACH opens with the connection's own flags, which do not allow creating
    // a file: the new file is made empty first.
    if (!std::filesystem::exists(nowy)) {
        std::ofstream pusty(nowy, std::ios::binary);
        if (!pusty) return porazka("unable to create " + nowy.string());
    }
    if (WynikOperacji w = baza.Wykonaj("ATTACH DATABASE ? AS " + std::string(kAlias) + " KEY ?",
                                       {nowy.string(), std::string(nowyKlucz)});
        !w) {
        return porazka(w.error());
    }
    if (Wynik<std::string> e = baza.Wartosc("SELECT sqlcipher_export('" + std::string(kAlias) + "')"); !e) {
        return porazka(e.error());
    }
    if (WynikOperacji w = baza.Wykonaj("DETACH DATABASE " + std::string(kAlias)); !w) return porazka(w.error());

    if (WynikOperacji s = SprawdzKopie(baza, nowy, nowyKlucz); !s) return porazka(s.error());

    std::error_code ec;
    const auto prawa = std::filesystem::status(plik, ec).permissions();
    if (!ec) std::filesystem::permissions(nowy, prawa, ec);
    std::filesystem::rename(nowy, plik, ec);
    if (ec) return porazka(ec.message());

    straz->Wykonaj("ROLLBACK");
    straz->Zamknij();
    baza.Zamknij();
    return OtworzPod(plik, nowyKlucz);
}

}  // namespace tamrisk
