#include "portfolio/pozycje.h"

#include <algorithm>
#include <limits>

#include "portfolio/ulamek.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

// Szt, Kwota and Prowizja as portfele.db writes them: ',' or '.' as the separator;
// an empty text is not a number either.
Kwota Parsuj(const std::string& tekst) {
    const auto surowa = KwotaZTekstu(tekst);
    if (!surowa) throw BladObliczen("'" + tekst + "' is not a valid floating point value");
    return Kwota::zSurowej(*surowa);
}

std::int32_t NumerInstrumentu(const std::string& tekst) {
    const auto nr = LiczbaZTekstu(tekst);
    if (!nr || *nr < std::numeric_limits<std::int32_t>::min() || *nr > std::numeric_limits<std::int32_t>::max()) {
        throw BladObliczen("'" + tekst + "' is not a valid integer value");
    }
    return static_cast<std::int32_t>(*nr);
}

}  // namespace

Kwota Sprawdzona(Kwota kwota) {
    auto sprawdzona = kwota.sprawdz();
    if (!sprawdzona) throw BladObliczen(sprawdzona.error());
    return kwota;
}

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
    if (!obcy || numerWaluty == 0) return Kwota::zCalkowitej(1);
    return notowania.Cena(seria, dzien);
}

bool Pozycje::Zastosuj(const DaneOperacji& op) {
    try {
        ZastosujWewnatrz(op);
        return true;
    } catch (const BladObliczen&) {
        return false;
    }
}

void Pozycje::ZastosujWewnatrz(const DaneOperacji& op) {
    const std::string waluta = (op.waluta.empty() || op.waluta == "zł") ? std::string("PLN") : op.waluta;
    const Kwota szt = Parsuj(op.szt);
    const Kwota kwota = Parsuj(op.kwota);
    const Kwota prowizja = Parsuj(op.prowizja);
    const std::int32_t numer = NumerInstrumentu(op.walorId);

    auto it = std::find_if(lista_.begin(), lista_.end(), [&](const typPortfel& p) { return p.numer == numer; });
    if (it == lista_.end()) {
        typPortfel p;
        p.numer = numer;
        p.nazwa = op.walor;
        p.opis = op.dokl;
        p.waluta = waluta;
        p.kurs = KursWaluty::Dla(*notowania_, !WalutaKrajowa(waluta), waluta);
        lista_.push_back(std::move(p));
        it = lista_.end() - 1;
    }
    typPortfel& p = *it;

    // The amounts of the operation in PLN, at the rate of the position's first currency.
    const Kwota r = p.kurs.Na(*notowania_, op.dzien);
    const Kwota k = Sprawdzona(kwota * r);
    const Kwota c = Sprawdzona(prowizja * r);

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
