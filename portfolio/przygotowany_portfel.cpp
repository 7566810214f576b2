/*
 * Keeps one portfolio's operations and standing orders as read from the source for a day text,
 * with their numbers decoded once, and filters them for any later request whose day text does not
 * sort after it. Reading again first clears the shared replay cache, because its kept states point
 * at the records being replaced.
 */
#include "portfolio/przygotowany_portfel.h"

#include <limits>
#include <utility>

#include "portfolio/ulamek.h"

namespace tamrisk {

// The day does not take part in reading the numbers.
OperacjaPrzygotowana::OperacjaPrzygotowana(const typOperacjaPortfela& w)
    : wiersz(&w), dzien(w.Dzien()), liczby(LiczbyOperacji::Odczytaj(DaneWiersza(w, 0))), data(w.data) {}

// Pozycje takes an int day, so a Data outside int's range is refused like one that is not a
// number, and the positions stay untouched.
bool OperacjaPrzygotowana::Zastosuj(Pozycje& pozycje) const {
    if (!dzien || *dzien < std::numeric_limits<int>::min() || *dzien > std::numeric_limits<int>::max()) return false;
    if (!liczby) return false;
    // The row's texts matter only to a new position; the replay leaves the rows untouched
    // otherwise.
    if (pozycje.Ma(liczby->numer)) return pozycje.Zastosuj(static_cast<int>(*dzien), *liczby);
    return pozycje.Zastosuj(DaneWiersza(*wiersz, static_cast<int>(*dzien)), *liczby);
}

// The numbers are read from the row before it is moved into z.wiersz; reversing the order would
// read a moved-from row.
ZleceniePrzygotowane ZleceniePrzygotowane::Z(typZlecenieStale wiersz) {
    ZleceniePrzygotowane z;
    z.dzienStartu = wiersz.DzienStartu();
    z.dzienKonca = wiersz.DzienKonca();
    z.czestotliwosc = wiersz.Czestotliwosc();
    z.wartosc = Kwota::zSurowej(wiersz.Wartosc());
    z.wiersz = std::move(wiersz);
    return z;
}

// Cached only after success: a thrown source error keeps nothing, so the next call asks again.
const std::string& PrzygotowanyPortfel::Nazwa() {
    if (nazwa_) return *nazwa_;
    auto wiersz = zrodlo_->Portfel(portfel_);
    if (!wiersz) throw BladObliczen(wiersz.error());
    // A missing row reads as empty texts, so it is named "[] ".
    const std::string user = *wiersz ? (*wiersz)->user : std::string();
    const std::string nazwa = *wiersz ? (*wiersz)->nazwa : std::string();
    if (user == "-1") return nazwa_.emplace(nazwa);
    auto uzytkownik = zrodlo_->NazwaUzytkownika(user);
    if (!uzytkownik) throw BladObliczen(uzytkownik.error());
    return nazwa_.emplace("[" + *uzytkownik + "] " + nazwa);
}

std::vector<const OperacjaPrzygotowana*> PrzygotowanyPortfel::Operacje(int dzien) {
    const std::string tekst = std::to_string(dzien);
    // Compared as text, as the source selects: after reading for "45000", "44999" reuses the
    // records and "45001" reads again. State is cleared before the read, so a failed read keeps
    // nothing.
    if (!operacjeDo_ || tekst > *operacjeDo_) {
        // Must precede clearing operacje_: the kept replay states are indexed by pointers into it.
        odtworzenia_.Wyczysc();
        operacjeDo_.reset();
        operacje_.clear();
        auto wiersze = zrodlo_->Operacje(portfel_, dzien);
        if (!wiersze) throw BladObliczen(wiersze.error());
        operacje_.reserve(wiersze->size());
        const std::string* najpozniejsza = nullptr;
        for (const typOperacjaPortfela& w : *wiersze) {
            operacje_.emplace_back(w);
            if (najpozniejsza == nullptr || *najpozniejsza < w.data) najpozniejsza = &w.data;
        }
        najpozniejszaData_ = najpozniejsza ? *najpozniejsza : std::string();
        operacjeDo_ = tekst;
    }
    std::vector<const OperacjaPrzygotowana*> wynik;
    wynik.reserve(operacje_.size());
    // A day after every operation takes them all without comparing each.
    const bool wszystkie = najpozniejszaData_ <= tekst;
    const KluczTekstu klucz(tekst);
    for (const OperacjaPrzygotowana& o : operacje_) {
        if (wszystkie) {
            wynik.push_back(&o);
            continue;
        }
        // The row's own text is read only when the keys cannot tell.
        const int niePo = o.data.NiePo(klucz);
        // A key result of 1 includes the row, a negative one is undecided and falls back to
        // comparing the full Data text, and any other result excludes it.
        if (niePo == 1 || (niePo < 0 && o.wiersz->data <= tekst)) wynik.push_back(&o);
    }
    return wynik;
}

std::vector<const ZleceniePrzygotowane*> PrzygotowanyPortfel::ZleceniaStale(int dzien) {
    const std::string tekst = std::to_string(dzien);
    if (!zleceniaDo_ || tekst > *zleceniaDo_) {
        odtworzenia_.Wyczysc();
        zleceniaDo_.reset();
        zlecenia_.clear();
        auto wiersze = zrodlo_->ZleceniaStale(portfel_, dzien);
        if (!wiersze) throw BladObliczen(wiersze.error());
        zlecenia_.reserve(wiersze->size());
        for (typZlecenieStale& z : *wiersze) zlecenia_.push_back(ZleceniePrzygotowane::Z(std::move(z)));
        zleceniaDo_ = tekst;
    }
    std::vector<const ZleceniePrzygotowane*> wynik;
    for (const ZleceniePrzygotowane& z : zlecenia_) {
        // Start is compared as text, just as the source selected it.
        if (z.wiersz.start <= tekst) wynik.push_back(&z);
    }
    return wynik;
}

}  // namespace tamrisk
