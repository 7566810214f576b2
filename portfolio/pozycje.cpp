#include "portfolio/pozycje.h"

#include <algorithm>
#include <limits>

#include "portfolio/ulamek.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

// Szt, Kwota and Prowizja as portfele.db writes them: ',' or '.' as the separator;
// an empty text is not a number either.
std::optional<Kwota> Ilosc(std::string_view tekst) {
    const auto surowa = KwotaZTekstu(tekst);
    if (!surowa) return std::nullopt;
    return Kwota::zSurowej(*surowa);
}

std::optional<std::int32_t> NumerInstrumentu(std::string_view tekst) {
    const auto nr = LiczbaZTekstu(tekst);
    if (!nr || *nr < std::numeric_limits<std::int32_t>::min() || *nr > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*nr);
}

}  // namespace

bool WalutaKrajowa(std::string_view waluta) { return waluta == "PLN" || waluta == "pkt" || waluta == "zł"; }

KursWaluty KursWaluty::Dla(DostepNotowan& notowania, bool obcy, std::string_view waluta) {
    KursWaluty k;
    k.obcy = obcy;
    if (obcy) {
        k.numerWaluty = NumerWaluty(waluta);
        k.seria = notowania.ZnajdzNotowania(k.numerWaluty);
    }
    return k;
}

Kwota KursWaluty::Na(const DostepNotowan& notowania, int dzien) const {
    if (!obcy || numerWaluty == 0) return Kwota::zSurowej(Kwota::kSkala);
    return notowania.Cena(seria, dzien);
}

std::optional<LiczbyOperacji> LiczbyOperacji::Odczytaj(const DaneOperacji& op) {
    const auto szt = Ilosc(op.szt);
    const auto kwota = Ilosc(op.kwota);
    const auto prowizja = Ilosc(op.prowizja);
    const auto numer = NumerInstrumentu(op.walorId);
    if (!szt || !kwota || !prowizja || !numer) return std::nullopt;
    return LiczbyOperacji{*numer, *szt, *kwota, *prowizja};
}

DaneOperacji DaneWiersza(const typOperacjaPortfela& w, int dzien) {
    return DaneOperacji{dzien, w.walorId, w.walor, w.szt, w.operacja, w.dokl, w.waluta, w.kwota, w.prowizja};
}

bool Pozycje::Zastosuj(const typOperacjaPortfela& w) {
    const auto dzien = w.Dzien();
    if (!dzien || *dzien < std::numeric_limits<int>::min() || *dzien > std::numeric_limits<int>::max()) return false;
    return Zastosuj(DaneWiersza(w, static_cast<int>(*dzien)));
}

bool Pozycje::Zastosuj(const DaneOperacji& op) {
    const auto liczby = LiczbyOperacji::Odczytaj(op);
    return liczby && Zastosuj(op, *liczby);
}

bool Pozycje::Zastosuj(const DaneOperacji& op, const LiczbyOperacji& liczby) {
    try {
        ZastosujWewnatrz(op, liczby);
        return true;
    } catch (const BladObliczen&) {
        return false;
    }
}

void Pozycje::ZastosujWewnatrz(const DaneOperacji& op, const LiczbyOperacji& liczby) {
    const std::string_view waluta = (op.waluta.empty() || op.waluta == "zł") ? std::string_view("PLN") : op.waluta;
    const Kwota szt = liczby.szt;
    const Kwota kwota = liczby.kwota;
    const Kwota prowizja = liczby.prowizja;
    const std::int32_t numer = liczby.numer;

    auto it = poNumerze_.find(numer);
    if (it == poNumerze_.end()) {
        typPortfel nowa;
        nowa.numer = numer;
        nowa.nazwa = std::string(op.walor);
        nowa.opis = std::string(op.dokl);
        nowa.waluta = std::string(waluta);
        nowa.kurs = KursWaluty::Dla(*notowania_, !WalutaKrajowa(waluta), waluta);
        lista_.push_back(std::move(nowa));
        it = poNumerze_.emplace(numer, lista_.size() - 1).first;
    }
    typPortfel& p = lista_[it->second];

    // The amounts of the operation in PLN, at the rate of the position's first currency.
    const Kwota r = p.kurs.Na(*notowania_, op.dzien);
    const bool bezPrzeliczenia = r == Kwota::zSurowej(Kwota::kSkala);
    const Kwota k = bezPrzeliczenia ? kwota : Sprawdzona(kwota * r);
    const Kwota c = bezPrzeliczenia ? prowizja : Sprawdzona(prowizja * r);

    if (op.operacja == "0") {
        const Kwota koszt = Sprawdzona(k + c);
        p.jednostki = Sprawdzona(p.jednostki + szt);
        p.naklad = Sprawdzona(p.naklad + koszt);
        gotowka_ = Sprawdzona(gotowka_ - koszt);
        if (gotowka_ < Kwota()) gotowka_ = Kwota();
        if (p.wolnaGotowka <= Kwota()) {
            p.zainwestowane = Sprawdzona(p.zainwestowane + koszt);
        } else if (p.wolnaGotowka < koszt) {
            p.zainwestowane = Sprawdzona(p.zainwestowane + koszt - p.wolnaGotowka);
        }
        p.wolnaGotowka = Sprawdzona(p.wolnaGotowka - koszt);
        if (p.wolnaGotowka < Kwota()) p.wolnaGotowka = Kwota();
        p.sredniaCena = Sprawdzona(p.zainwestowane / p.jednostki);
    } else {
        const Kwota wplyw = Sprawdzona(k - c);
        p.jednostki = Sprawdzona(p.jednostki - szt);
        p.naklad = Sprawdzona(p.naklad - wplyw);
        p.wolnaGotowka = Sprawdzona(p.wolnaGotowka + wplyw);
        gotowka_ = Sprawdzona(gotowka_ + wplyw);
    }
}

}  // namespace tamrisk
