#pragma once

// The positions of one portfolio during the replay, and the rule that applies one
// purchase or sale to them. All amounts end up in PLN; an operation in a foreign
// currency is converted with the rate of the position's first currency on the
// operation's day.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/kwota.h"
#include "portfolio/indeks_pozycji.h"
#include "portfolio/notowania.h"
#include "portfolio/ulamek.h"
#include "store/portfolio_db.h"

namespace tamrisk {

// Rate of a currency's series on a day: 1 for a home currency and for a code without a
// rate series (NumerWaluty 0), else the series' price (0 on a day it has no data).
struct KursWaluty {
    bool obcy = false;
    std::int32_t numerWaluty = 0;
    int seria = 0;

    static KursWaluty Dla(DostepNotowan& notowania, bool obcy, std::string_view waluta);
    Kwota Na(const DostepNotowan& notowania, int dzien) const;
};

// "PLN", "pkt" and "zł" need no rate.
bool WalutaKrajowa(std::string_view waluta);

struct typPortfel {
    std::int32_t numer = 0;
    std::string nazwa;
    Kwota jednostki;
    Kwota naklad;        // net outlay in PLN
    std::string opis;    // DOKL of the first operation
    std::string waluta;  // "PLN" when the first operation's was "zł" or empty
    Kwota wolnaGotowka;
    Kwota zainwestowane;
    Kwota sredniaCena;
    KursWaluty kurs;
};

// One operation as handed to the rule: the texts of an API_PORTFEL row (or of a
// standing-order purchase) and its day. The texts are views, valid during the call.
// With the numbers already read (LiczbyOperacji), the rule looks at the texts only for
// an instrument that has no position yet: Walor, DOKL and WALUTA start the position.
struct DaneOperacji {
    int dzien = 0;
    std::string_view walorId;
    std::string_view walor;
    std::string_view szt;
    std::string_view operacja;
    std::string_view dokl;
    std::string_view waluta;
    std::string_view kwota;
    std::string_view prowizja;
};

// The numbers of one operation: its Szt, Kwota, Prowizja and WalorID read as the rule
// reads them. Read once, they serve every replay of the operation.
struct LiczbyOperacji {
    std::int32_t numer = 0;
    Kwota szt;
    Kwota kwota;
    Kwota prowizja;
    bool kupno = false;  // Operacja "0"; any other text is a sale

    // No value when any of the four texts is not a number: the rule then changes nothing.
    static std::optional<LiczbyOperacji> Odczytaj(const DaneOperacji& op);
};

// The texts of an API_PORTFEL row as the rule takes them, for day `dzien`.
DaneOperacji DaneWiersza(const typOperacjaPortfela& wiersz, int dzien);

class Pozycje {
public:
    explicit Pozycje(DostepNotowan& notowania) : notowania_(&notowania) {}

    // Applies one operation. An error inside (a text that is not a number, a division by
    // zero, an overflow) ends this operation's update silently: what was already changed
    // stays, and false is returned.
    bool Zastosuj(const DaneOperacji& op);
    // The same with the numbers already read from `op` (LiczbyOperacji::Odczytaj); the
    // texts Szt, Kwota, Prowizja and WalorID of `op` are not looked at again.
    bool Zastosuj(const DaneOperacji& op, const LiczbyOperacji& liczby);
    // The same for an instrument that has a position already (Ma), which needs no texts;
    // for any other instrument nothing changes and false is returned.
    bool Zastosuj(int dzien, const LiczbyOperacji& liczby);
    // An API_PORTFEL row; a Data that is not a number fails the rule for this row alone.
    bool Zastosuj(const typOperacjaPortfela& wiersz);

    // Whether the instrument has a position already.
    bool Ma(std::int32_t numer) const { return poNumerze_.Znajdz(numer).has_value(); }

    const std::vector<typPortfel>& Lista() const { return lista_; }
    Kwota Gotowka() const { return gotowka_; }

private:
    // `op` gives the texts of a new position; without it only an existing one is changed
    // and false is returned for any other instrument.
    bool ZastosujWewnatrz(int dzien, const LiczbyOperacji& liczby, const DaneOperacji* op);

    DostepNotowan* notowania_;
    std::vector<typPortfel> lista_;
    IndeksPozycji poNumerze_;  // instrument -> index in lista_
    Kwota gotowka_;  // the portfolio's cash, shared by all positions
};

// A checked amount: an invalid one (overflow, division by zero) throws BladObliczen.
// Inline: the replay checks several amounts of every operation.
inline Kwota Sprawdzona(Kwota kwota) {
    if (!kwota.poprawna()) throw BladObliczen(kwota.sprawdz().error());
    return kwota;
}

}  // namespace tamrisk
