#include "portfolio/pozycje.h"

#include <algorithm>
#include <limits>

#include "portfolio/ulamek.h"
#include "store/portfolio_values.h"

namespace tamrisk {

namespace {

// Sums and differences of valid raw amounts; an overflow fails the operation as an
// unchecked amount does.
std::int64_t Suma(std::int64_t a, std::int64_t b) {
    std::int64_t wynik = 0;
    if (__builtin_add_overflow(a, b, &wynik)) Sprawdzona(Kwota::bledna());
    return wynik;
}

std::int64_t Roznica(std::int64_t a, std::int64_t b) {
    std::int64_t wynik = 0;
    if (__builtin_sub_overflow(a, b, &wynik)) Sprawdzona(Kwota::bledna());
    return wynik;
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
    // Raw numbers first: amounts built up and copied piecewise cost more than reading them.
    std::int64_t szt = 0, kwota = 0, prowizja = 0, numer = 0;
    if (!KwotaZTekstu(op.szt, szt) || !KwotaZTekstu(op.kwota, kwota) || !KwotaZTekstu(op.prowizja, prowizja) ||
        !LiczbaZTekstu(op.walorId, numer) || numer < std::numeric_limits<std::int32_t>::min() ||
        numer > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return LiczbyOperacji{static_cast<std::int32_t>(numer), Kwota::zSurowej(szt), Kwota::zSurowej(kwota),
                          Kwota::zSurowej(prowizja), op.operacja == "0"};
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
        return ZastosujWewnatrz(op.dzien, liczby, &op);
    } catch (const BladObliczen&) {
        return false;
    }
}

bool Pozycje::Zastosuj(int dzien, const LiczbyOperacji& liczby) {
    try {
        return ZastosujWewnatrz(dzien, liczby, nullptr);
    } catch (const BladObliczen&) {
        return false;
    }
}

bool Pozycje::ZastosujWewnatrz(int dzien, const LiczbyOperacji& liczby, const DaneOperacji* op) {
    const Kwota szt = liczby.szt;
    const Kwota kwota = liczby.kwota;
    const Kwota prowizja = liczby.prowizja;
    const std::int32_t numer = liczby.numer;

    std::optional<std::size_t> indeks = poNumerze_.Znajdz(numer);
    if (!indeks) {
        if (op == nullptr) return false;
        const std::string_view waluta = (op->waluta.empty() || op->waluta == "zł") ? std::string_view("PLN") : op->waluta;
        typPortfel nowa;
        nowa.numer = numer;
        nowa.nazwa = std::string(op->walor);
        nowa.opis = std::string(op->dokl);
        nowa.waluta = std::string(waluta);
        nowa.kurs = KursWaluty::Dla(*notowania_, !WalutaKrajowa(waluta), waluta);
        lista_.push_back(std::move(nowa));
        indeks = lista_.size() - 1;
        poNumerze_.Dodaj(numer, *indeks);
    }
    typPortfel& p = lista_[*indeks];

    // The amounts of the operation in PLN, at the rate of the position's first currency.
    const Kwota r = p.kurs.Na(*notowania_, dzien);
    const bool bezPrzeliczenia = r == Kwota::zSurowej(Kwota::kSkala);
    const Kwota k = bezPrzeliczenia ? kwota : Sprawdzona(kwota * r);
    const Kwota c = bezPrzeliczenia ? prowizja : Sprawdzona(prowizja * r);
    // An invalid number (a standing-order purchase out of range) fails before anything
    // changes, as its first sum would.
    Sprawdzona(szt);
    Sprawdzona(k);
    Sprawdzona(c);

    // Every amount here is valid (the position's are only ever set to checked results), so
    // the sums run on the raw values and only an overflow ends the operation, as for a
    // checked amount. Every field is stored as soon as it is computed (an error part-way
    // keeps what was changed) but read back from the locals: an amount just stored and read
    // again from memory stalls the processor on every operation.
    if (liczby.kupno) {
        const std::int64_t koszt = Suma(k.surowa(), c.surowa());
        const std::int64_t jednostki = Suma(p.jednostki.surowa(), szt.surowa());
        p.jednostki = Kwota::zSurowej(jednostki);
        p.naklad = Kwota::zSurowej(Suma(p.naklad.surowa(), koszt));
        gotowka_ = Kwota::zSurowej(std::max<std::int64_t>(Roznica(gotowka_.surowa(), koszt), 0));
        const std::int64_t wolna = p.wolnaGotowka.surowa();
        std::int64_t zainwestowane = p.zainwestowane.surowa();
        if (wolna <= 0) {
            zainwestowane = Suma(zainwestowane, koszt);
            p.zainwestowane = Kwota::zSurowej(zainwestowane);
        } else if (wolna < koszt) {
            zainwestowane = Roznica(Suma(zainwestowane, koszt), wolna);
            p.zainwestowane = Kwota::zSurowej(zainwestowane);
        }
        p.wolnaGotowka = Kwota::zSurowej(std::max<std::int64_t>(Roznica(wolna, koszt), 0));
        p.sredniaCena = Sprawdzona(Kwota::zSurowej(zainwestowane) / Kwota::zSurowej(jednostki));
    } else {
        const std::int64_t wplyw = Roznica(k.surowa(), c.surowa());
        p.jednostki = Kwota::zSurowej(Roznica(p.jednostki.surowa(), szt.surowa()));
        p.naklad = Kwota::zSurowej(Roznica(p.naklad.surowa(), wplyw));
        p.wolnaGotowka = Kwota::zSurowej(Suma(p.wolnaGotowka.surowa(), wplyw));
        gotowka_ = Kwota::zSurowej(Suma(gotowka_.surowa(), wplyw));
    }
    return true;
}

}  // namespace tamrisk
