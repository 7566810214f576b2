#include "service/aviva.h"

#include <algorithm>
#include <memory>

#include "common/locale_formats.h"
#include "common/log.h"
#include "engine/index_sync.h"
#include "engine/klient_serwera.h"
#include "engine/kontekst_silnika.h"
#include "engine/opoznienia.h"
#include "store/data_db.h"
#include "store/data_db_pair.h"
#include "store/mapowanie_pliku.h"

namespace tamrisk {

namespace {

constexpr std::size_t kOffsetOstatniegoDnia = 6;

bool CzytajU16(const MapowaniePliku& m, std::size_t offset, std::uint16_t& w) {
    std::byte b[2];
    if (!m.Czytaj(offset, b)) return false;
    w = static_cast<std::uint16_t>(std::to_integer<unsigned>(b[0]) | (std::to_integer<unsigned>(b[1]) << 8));
    return true;
}

bool ZapiszU16(MapowaniePliku& m, std::size_t offset, std::uint16_t w) {
    const std::byte b[2] = {static_cast<std::byte>(w & 0xff), static_cast<std::byte>(w >> 8)};
    return m.Zapisz(offset, b);
}

// Runs `zmiana` on each record's offset whose identifier is positive; the mapping
// must hold the whole header.
template <typename F>
Wynik<ZmianaMagazynu> ZmienNaglowek(const std::filesystem::path& plik, F zmiana) {
    ZmianaMagazynu wynik;
    std::error_code ec;
    if (!std::filesystem::exists(plik, ec)) return wynik;
    wynik.plikIstnieje = true;
    auto mapa = MapowaniePliku::OtworzCaly(plik, MapowaniePliku::Tryb::Zapis);
    if (!mapa) return Blad{mapa.error()};
    if (!mapa->Miesci(0, kRozmiarNaglowka)) return Blad{plik.string() + ": plik krótszy niż nagłówek"};
    for (std::size_t i = 0; i < kLiczbaWpisowNaglowka; ++i) {
        const std::size_t offset = i * kRozmiarWpisuNaglowka;
        std::uint32_t nr = 0;
        if (!mapa->CzytajU32(offset, nr)) return Blad{plik.string() + ": błąd odczytu nagłówka"};
        const auto id = static_cast<std::int32_t>(nr);
        if (id <= 0) continue;
        if (zmiana(*mapa, offset, id)) ++wynik.zmienioneWpisy;
    }
    if (auto u = mapa->Utrwal(); !u) return Blad{u.error()};
    return wynik;
}

// The same change in data.db and then in its continuation, when the store has one, so
// that both files of the pair say the same. The count is data.db's.
template <typename F>
Wynik<ZmianaMagazynu> ZmienPare(const std::filesystem::path& plikDataDb, F zmiana) {
    auto wynik = ZmienNaglowek(plikDataDb, zmiana);
    if (!wynik || !wynik->plikIstnieje) return wynik;
    const auto plikKont = plikDataDb.parent_path() / std::string(kNazwaKontynuacji);
    if (auto kont = ZmienNaglowek(plikKont, zmiana); !kont) return Blad{kont.error()};
    return wynik;
}

}  // namespace

Wynik<ZmianaMagazynu> CofnijDniMagazynu(const std::filesystem::path& plikDataDb, std::int64_t dni) {
    return ZmienPare(plikDataDb, [dni](MapowaniePliku& m, std::size_t offset, std::int32_t) {
        std::uint16_t dzien = 0;
        if (!CzytajU16(m, offset + kOffsetOstatniegoDnia, dzien)) return false;
        const std::int64_t nowy = std::clamp<std::int64_t>(static_cast<std::int64_t>(dzien) - dni, 0, 65535);
        return ZapiszU16(m, offset + kOffsetOstatniegoDnia, static_cast<std::uint16_t>(nowy));
    });
}

Wynik<ZmianaMagazynu> KasujInstrumentMagazynu(const std::filesystem::path& plikDataDb, std::int64_t id) {
    if (id <= 0 || id > INT32_MAX) {
        ZmianaMagazynu w;
        std::error_code ec;
        w.plikIstnieje = std::filesystem::exists(plikDataDb, ec);
        return w;
    }
    return ZmienPare(plikDataDb, [id](MapowaniePliku& m, std::size_t offset, std::int32_t nr) {
        if (nr != id) return false;
        return m.ZapiszU32(offset, 1);
    });
}

WynikOperacji PrzepiszIndeksGrupy(Baza& baza, const std::filesystem::path& katalogDanych, std::string_view grupa,
                                  const std::filesystem::path& plikLogu) {
    auto plik = SciezkaDataDb(katalogDanych, grupa);
    if (!plik) return Blad{plik.error()};
    auto naglowek = CzytajNaglowekPliku(*plik);
    if (!naglowek) return Blad{naglowek.error()};
    // The figures come from the pair. A damaged continuation is left out here; the
    // next pass refuses it and builds the store anew.
    auto kont = std::make_unique<typDataDbHeader>();
    bool jest = false;
    if (CzytajKontynuacje(plik->parent_path() / std::string(kNazwaKontynuacji), *naglowek, *kont, jest).ok() &&
        jest) {
        ScalNaglowki(*naglowek, *kont);
    }
    // The engine's rewrite asks for a whole engine context; this one never makes a
    // request and logs only its failure lines.
    const FormatyLokalne formaty = FormatyLokalne::zProcesu();
    LogSilnika log(plikLogu, false, false, formaty);
    KonfiguracjaPolaczenia kp;
    KlientSerwera klient(kp, {});
    HostSilnika host;
    auto k = std::make_unique<KontekstSilnika>(
        KontekstSilnika{baza, log, klient, host, katalogDanych, formaty, {}, Ms(kNastepnyPrzebieg)});
    ZapiszIndexNew(*k, *naglowek, std::string(grupa));
    return Sukces();
}

}  // namespace tamrisk
