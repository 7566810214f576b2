/*
 * Two sources of the valuation's rows. ZrodloPortfelaBaza forwards each request to the database
 * functions over its connection, keeping the last operation rows itself so the returned references
 * point into them. ZrodloPortfelaPamiec filters its own vectors: the portfolio or order number
 * must equal the row's text exactly as decimal digits, and days are compared as text, then
 * operations are ordered by Data and nrId.
 */
#include "portfolio/zrodlo_portfela.h"

#include <algorithm>

#include "portfolio/klucz_tekstu.h"

namespace tamrisk {

Wynik<std::optional<typPortfelLst>> ZrodloPortfelaBaza::Portfel(std::int64_t nrPortfela) {
    return CzytajPortfel(*baza_, nrPortfela);
}

Wynik<std::string> ZrodloPortfelaBaza::NazwaUzytkownika(std::string_view nrUzytkownika) {
    return tamrisk::NazwaUzytkownika(*baza_, nrUzytkownika);
}

Wynik<WierszeOperacji> ZrodloPortfelaBaza::Operacje(std::int64_t nrPortfela, std::int64_t dzien) {
    auto wiersze = OperacjePortfela(*baza_, nrPortfela, dzien);
    // On a failed read the rows kept from the previous call stay in place.
    if (!wiersze) return Blad{wiersze.error()};
    // Replacing the rows invalidates the references handed out by the previous call.
    operacje_ = std::move(wiersze).value();
    return WierszeOperacji(operacje_.begin(), operacje_.end());
}

Wynik<std::vector<typZlecenieStale>> ZrodloPortfelaBaza::ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) {
    return ZleceniaStalePortfela(*baza_, nrPortfela, dzien);
}

Wynik<std::vector<typSzczegolZlecenia>> ZrodloPortfelaBaza::Szczegoly(std::int64_t nrZlecenia) {
    return SzczegolyZlecenia(*baza_, nrZlecenia);
}

Wynik<std::optional<typPortfelLst>> ZrodloPortfelaPamiec::Portfel(std::int64_t nrPortfela) {
    for (const auto& p : portfele) {
        // The first matching row is returned; no match is an empty optional, not an error.
        if (p.nrId == nrPortfela) return std::optional<typPortfelLst>(p);
    }
    return std::optional<typPortfelLst>();
}

Wynik<std::string> ZrodloPortfelaPamiec::NazwaUzytkownika(std::string_view nrUzytkownika) {
    for (const auto& u : uzytkownicy) {
        if (u.nrId == nrUzytkownika) return u.nazwa;
    }
    return std::string();
}

Wynik<WierszeOperacji> ZrodloPortfelaPamiec::Operacje(std::int64_t nrPortfela, std::int64_t dzien) {
    // The rows stand in for the database in the benchmark, which measures the computation:
    // the texts are compared by their keys where these can tell, so that the stand-in
    // costs little beside it.
    const std::string nr = std::to_string(nrPortfela);
    const std::string do_ = std::to_string(dzien);
    const KluczTekstu kluczDo(do_);
    WierszeOperacji wynik;
    for (const auto& o : operacje) {
        // Exact digit match: portfolio 12 matches "12" but not "012".
        if (o.portfel.size() == nr.size() && std::equal(nr.begin(), nr.end(), o.portfel.begin()) &&
            KluczTekstu::NiePo(o.data, KluczTekstu(o.data), do_, kluczDo)) {
            wynik.emplace_back(o);
        }
    }
    const auto przed = [](const typOperacjaPortfela& a, const typOperacjaPortfela& b) {
        const KluczTekstu ka(a.data), kb(b.data);
        const bool aNiePoB = KluczTekstu::NiePo(a.data, ka, b.data, kb);
        const bool bNiePoA = KluczTekstu::NiePo(b.data, kb, a.data, ka);
        // Equal dates (each not after the other) fall back to nrId; otherwise a goes first when b
        // is after a.
        return aNiePoB && bNiePoA ? a.nrId < b.nrId : !bNiePoA;
    };
    // Already ordered rows are not sorted again; the stable sort keeps the input order of rows
    // with equal Data and nrId.
    if (!std::is_sorted(wynik.begin(), wynik.end(), przed)) std::stable_sort(wynik.begin(), wynik.end(), przed);
    return wynik;
}

Wynik<std::vector<typZlecenieStale>> ZrodloPortfelaPamiec::ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) {
    const std::string nr = std::to_string(nrPortfela);
    const std::string do_ = std::to_string(dzien);
    std::vector<typZlecenieStale> wynik;
    for (const auto& z : zlecenia) {
        // Byte-order string comparison: with day 45000, a Start of "9999" compares greater than
        // "45000" and is left out.
        if (z.nrPort == nr && z.start <= do_) wynik.push_back(z);
    }
    return wynik;
}

Wynik<std::vector<typSzczegolZlecenia>> ZrodloPortfelaPamiec::Szczegoly(std::int64_t nrZlecenia) {
    const std::string nr = std::to_string(nrZlecenia);
    std::vector<typSzczegolZlecenia> wynik;
    for (const auto& s : szczegoly) {
        // Lines belong to an order when parent is exactly its number written in decimal.
        if (s.parent == nr) wynik.push_back(s);
    }
    return wynik;
}

}  // namespace tamrisk
