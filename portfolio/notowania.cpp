#include "portfolio/notowania.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "store/data_db_format.h"
#include "store/mapowanie_pliku.h"

namespace tamrisk {

namespace {

std::uint32_t CzytajLE32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | (std::to_integer<std::uint32_t>(p[1]) << 8) |
           (std::to_integer<std::uint32_t>(p[2]) << 16) | (std::to_integer<std::uint32_t>(p[3]) << 24);
}

std::uint16_t CzytajLE16(const std::byte* p) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) | (std::to_integer<unsigned>(p[1]) << 8));
}

// The group comes from settings.db; it names one folder under Data/ and nothing else.
bool BezpiecznaGrupa(const std::string& grupa) {
    return !grupa.empty() && grupa != "." && grupa != ".." &&
           grupa.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

// The carried-price rule: a day with a stored value is quoted at that value; a day
// with 0 repeats the last price before it (0 before the first value), unquoted.
void Wypelnij(typNotowania& r, int od, std::span<const std::uint32_t> wartosci) {
    r.od = od;
    r.cena.resize(wartosci.size());
    r.notowany.resize(wartosci.size());
    std::int64_t przeniesiona = 0;
    for (std::size_t i = 0; i < wartosci.size(); ++i) {
        if (wartosci[i] > 0) {
            przeniesiona = wartosci[i];
            r.notowany[i] = 1;
        }
        r.cena[i] = przeniesiona;
    }
    if (!wartosci.empty()) {
        r.pierwszyDzien = static_cast<std::uint16_t>(od);
        r.ostatniDzien = static_cast<std::uint16_t>(od + static_cast<int>(wartosci.size()) - 1);
    }
}

// The values of `ile` days from `od` out of slot s's block of a file with day span
// `zakres`; false when they are not wholly inside the mapping.
bool CzytajBlok(const MapowaniePliku& mapa, std::size_t slot, int od, std::size_t ile, ZakresDni zakres,
                std::vector<std::uint32_t>& wartosci) {
    const auto offset = OffsetWartosci(slot, od, zakres);
    if (!offset) return false;
    std::vector<std::byte> bajty(ile * 4);
    if (!mapa.Czytaj(*offset, bajty)) return false;
    wartosci.resize(ile);
    for (std::size_t i = 0; i < ile; ++i) wartosci[i] = CzytajLE32(&bajty[i * 4]);
    return true;
}

}  // namespace

Kwota typNotowania::Cena(int dzien) const {
    const long i = static_cast<long>(dzien) - od;
    if (i < 0 || i >= static_cast<long>(cena.size())) return Kwota::zSurowej(0);
    return Kwota::zSurowej(cena[static_cast<std::size_t>(i)]);
}

bool typNotowania::Notowany(int dzien) const {
    const long i = static_cast<long>(dzien) - od;
    if (i < 0 || i >= static_cast<long>(notowany.size())) return false;
    return notowany[static_cast<std::size_t>(i)] != 0;
}

DostepNotowan::DostepNotowan(std::filesystem::path katalogDanych, const IndeksInstrumentow& indeks, LogWyceny log)
    : katalogDanych_(std::move(katalogDanych)), indeks_(&indeks), log_(std::move(log)) {
    rekordy_.emplace_back();
}

const typNotowania& DostepNotowan::Rekord(int indeks) const {
    if (indeks < 0 || indeks >= static_cast<int>(rekordy_.size())) return rekordy_[0];
    return rekordy_[static_cast<std::size_t>(indeks)];
}

void DostepNotowan::OproznijPamiec() {
    rekordy_.resize(1);
    rekordy_[0] = typNotowania{};
    ++pokolenie_;
}

int DostepNotowan::ZnajdzNotowania(std::int32_t numer) {
    if (numer == 0) return 0;
    for (std::size_t i = 1; i < rekordy_.size(); ++i) {
        if (rekordy_[i].numer == numer) return static_cast<int>(i);
    }
    return CzytajPlik(numer) ? LiczbaRekordow() - 1 : 0;
}

int DostepNotowan::DodajSerie(std::int32_t numer, int pierwszyDzien, std::span<const std::uint32_t> wartosci) {
    typNotowania r;
    r.numer = numer;
    // Keep only the days a record can hold.
    const long od = std::max<long>(pierwszyDzien, kPierwszyDzienPamieci);
    const long doDnia = std::min<long>(static_cast<long>(pierwszyDzien) + static_cast<long>(wartosci.size()) - 1,
                                       kOstatniDzienPamieci);
    if (od <= doDnia) {
        Wypelnij(r, static_cast<int>(od),
                 wartosci.subspan(static_cast<std::size_t>(od - pierwszyDzien), static_cast<std::size_t>(doDnia - od + 1)));
    }
    rekordy_.push_back(std::move(r));
    return LiczbaRekordow() - 1;
}

bool DostepNotowan::CzytajPlik(std::int32_t numer) {
    const auto start = std::chrono::steady_clock::now();
    log_("<P>CzytajPlik " + std::to_string(numer));
    const auto koniec = [&](bool wynik) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        log_("</P>CzytajPlik " + std::to_string(ms.count()) + "ms");
        return wynik;
    };

    const std::string grupa = indeks_->GrupaWalora(numer);
    const std::filesystem::path plik = katalogDanych_ / "Data" / grupa / "data.db";
    std::error_code ec;
    if (!BezpiecznaGrupa(grupa) || !std::filesystem::is_regular_file(plik, ec)) {
        log_("Brak plików niezbędnych do poprawnej pracy programu\rUruchom ponownie komputer i połącz się z internetem." +
             plik.string());
        return koniec(false);
    }

    // The record exists from here on, found or not, so the header is searched once.
    rekordy_.emplace_back();
    rekordy_.back().numer = numer;

    auto mapa = MapowaniePliku::OtworzCaly(plik, MapowaniePliku::Tryb::Odczyt);
    if (!mapa) {
        log_("EXCEPT: " + mapa.error());
        return koniec(false);
    }
    log_("FS: " + std::to_string(mapa->rozmiar()));
    log_("Plik " + plik.string());

    std::vector<std::byte> naglowek(kRozmiarNaglowka);
    if (!mapa->Czytaj(0, naglowek)) {
        log_("EXCEPT: " + std::string("Plik krótszy niż nagłówek: ") + std::to_string(mapa->rozmiar()));
        return koniec(false);
    }
    log_("################" + std::to_string(kRozmiarNaglowka));

    std::size_t slot = kLiczbaSlotow;
    for (std::size_t i = 0; i < kLiczbaSlotow; ++i) {
        const auto nr = static_cast<std::int32_t>(CzytajLE32(&naglowek[i * kRozmiarWpisu]));
        if (nr <= 0) break;
        log_(std::to_string(nr));
        if (nr == numer) {
            slot = i;
            break;
        }
    }
    if (slot == kLiczbaSlotow) return koniec(false);

    // Header days come from the file and may lie anywhere in 0..65535; only the days the
    // block has a place for are read.
    const std::byte* wpis = &naglowek[slot * kRozmiarWpisu];
    const int pierwszy = std::max<int>(CzytajLE16(wpis + 4), kPierwszyDzienMagazynu);
    const int ostatni = std::min<int>(CzytajLE16(wpis + 6), kOstatniDzienMagazynu);
    std::vector<std::uint32_t> wartosci;
    int od = pierwszy;
    if (pierwszy <= ostatni) {
        // A file cut inside the slot's block is damaged as a whole: no day of it is trusted.
        if (!mapa->Miesci(OffsetBloku(slot), kRozmiarBloku)) {
            log_("EXCEPT: " + std::string("Plik krótszy niż blok slotu ") + std::to_string(slot));
            return koniec(true);
        }
        const std::size_t ile = static_cast<std::size_t>(ostatni - pierwszy + 1);
        if (!CzytajBlok(*mapa, slot, pierwszy, ile, kZakresDataDb, wartosci)) return koniec(true);
    }
    // The days after 2019 from the continuation, carried on in the same series.
    std::vector<std::uint32_t> dalsze;
    const int odDalszych = CzytajKontynuacje(grupa, naglowek, slot, numer, dalsze);
    if (!dalsze.empty()) {
        if (wartosci.empty()) {
            od = odDalszych;
        } else {
            wartosci.resize(static_cast<std::size_t>(odDalszych - od), 0);
        }
        wartosci.insert(wartosci.end(), dalsze.begin(), dalsze.end());
    }
    if (wartosci.empty()) return koniec(true);
    Wypelnij(rekordy_.back(), od, wartosci);
    return koniec(true);
}

int DostepNotowan::CzytajKontynuacje(const std::string& grupa, std::span<const std::byte> naglowekDataDb,
                                     std::size_t slot, std::int32_t numer, std::vector<std::uint32_t>& wartosci) {
    const std::filesystem::path plik = katalogDanych_ / "Data" / grupa / std::string(kNazwaKontynuacji);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(plik, ec)) return 0;  // a store from before the continuation
    auto mapa = MapowaniePliku::OtworzCaly(plik, MapowaniePliku::Tryb::Odczyt);
    if (!mapa) {
        log_("EXCEPT: " + mapa.error());
        return 0;
    }
    // It must be this data.db's continuation: the same instruments in the same slots,
    // and long enough for their blocks. Anything else is not read at all.
    std::vector<std::byte> naglowek(kRozmiarNaglowka);
    if (!mapa->Czytaj(0, naglowek)) {
        log_("EXCEPT: " + plik.string() + ": plik krótszy niż nagłówek");
        return 0;
    }
    std::size_t sloty = 0;
    for (; sloty < kLiczbaSlotow; ++sloty) {
        const auto nr = static_cast<std::int32_t>(CzytajLE32(&naglowek[sloty * kRozmiarWpisu]));
        const auto nrDataDb = static_cast<std::int32_t>(CzytajLE32(&naglowekDataDb[sloty * kRozmiarWpisu]));
        if (nr != nrDataDb && (nr > 0 || nrDataDb > 0)) {
            log_("EXCEPT: " + plik.string() + ": nie pasuje do data.db");
            return 0;
        }
        if (nr <= 0) break;
    }
    if (!mapa->Miesci(0, RozmiarPliku(sloty))) {
        log_("EXCEPT: " + plik.string() + ": plik krótszy niż bloki");
        return 0;
    }
    const std::byte* wpis = &naglowek[slot * kRozmiarWpisu];
    if (static_cast<std::int32_t>(CzytajLE32(wpis)) != numer || CzytajLE16(wpis + 4) == 0) return 0;
    const int pierwszy = std::max<int>(CzytajLE16(wpis + 4), kZakresKontynuacji.pierwszy);
    const int ostatni = std::min<int>(CzytajLE16(wpis + 6), kZakresKontynuacji.ostatni);
    if (pierwszy > ostatni) return 0;
    if (!CzytajBlok(*mapa, slot, pierwszy, static_cast<std::size_t>(ostatni - pierwszy + 1), kZakresKontynuacji,
                    wartosci)) {
        return 0;
    }
    return pierwszy;
}

std::int64_t RozmiarPliku(const std::filesystem::path& plik) {
    std::error_code ec;
    const auto rozmiar = std::filesystem::file_size(plik, ec);
    return ec ? -1 : static_cast<std::int64_t>(rozmiar);
}

}  // namespace tamrisk
