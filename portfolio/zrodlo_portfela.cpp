#include "portfolio/zrodlo_portfela.h"

#include <algorithm>

namespace tamrisk {

Wynik<std::optional<typPortfelLst>> ZrodloPortfelaBaza::Portfel(std::int64_t nrPortfela) {
    return CzytajPortfel(*baza_, nrPortfela);
}

Wynik<std::string> ZrodloPortfelaBaza::NazwaUzytkownika(std::string_view nrUzytkownika) {
    return tamrisk::NazwaUzytkownika(*baza_, nrUzytkownika);
}

Wynik<WierszeOperacji> ZrodloPortfelaBaza::Operacje(std::int64_t nrPortfela, std::int64_t dzien) {
    auto wiersze = OperacjePortfela(*baza_, nrPortfela, dzien);
    if (!wiersze) return Blad{wiersze.error()};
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
    const std::string nr = std::to_string(nrPortfela);
    const std::string do_ = std::to_string(dzien);
    WierszeOperacji wynik;
    for (const auto& o : operacje) {
        if (o.portfel == nr && o.data <= do_) wynik.emplace_back(o);
    }
    const auto przed = [](const typOperacjaPortfela& a, const typOperacjaPortfela& b) {
        return a.data != b.data ? a.data < b.data : a.nrId < b.nrId;
    };
    if (!std::is_sorted(wynik.begin(), wynik.end(), przed)) std::stable_sort(wynik.begin(), wynik.end(), przed);
    return wynik;
}

Wynik<std::vector<typZlecenieStale>> ZrodloPortfelaPamiec::ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) {
    const std::string nr = std::to_string(nrPortfela);
    const std::string do_ = std::to_string(dzien);
    std::vector<typZlecenieStale> wynik;
    for (const auto& z : zlecenia) {
        if (z.nrPort == nr && z.start <= do_) wynik.push_back(z);
    }
    return wynik;
}

Wynik<std::vector<typSzczegolZlecenia>> ZrodloPortfelaPamiec::Szczegoly(std::int64_t nrZlecenia) {
    const std::string nr = std::to_string(nrZlecenia);
    std::vector<typSzczegolZlecenia> wynik;
    for (const auto& s : szczegoly) {
        if (s.parent == nr) wynik.push_back(s);
    }
    return wynik;
}

}  // namespace tamrisk
