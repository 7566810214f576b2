#pragma once

// What the valuation reads from portfele.db, behind an interface: the tray program and
// the command-line valuation read the database (ZrodloPortfelaBaza); tests and the
// benchmark hand rows over directly (ZrodloPortfelaPamiec), with the same text
// comparisons and ordering the statements use.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "store/portfolio_db.h"

namespace tamrisk {

// Operations in replay order. The rows belong to the source and stay valid until its
// next Operacje call, so a large portfolio is not copied for every computation.
using WierszeOperacji = std::vector<std::reference_wrapper<const typOperacjaPortfela>>;

class ZrodloPortfela {
public:
    virtual ~ZrodloPortfela() = default;
    // The portfolio's row; no value when there is none.
    virtual Wynik<std::optional<typPortfelLst>> Portfel(std::int64_t nrPortfela) = 0;
    // Nazwa of the API_USER row named by a portfolio's User text; empty when none.
    virtual Wynik<std::string> NazwaUzytkownika(std::string_view nrUzytkownika) = 0;
    // Operations with Data not after `dzien` (as text), by Data then NRId.
    virtual Wynik<WierszeOperacji> Operacje(std::int64_t nrPortfela, std::int64_t dzien) = 0;
    // Standing orders with Start not after `dzien` (as text).
    virtual Wynik<std::vector<typZlecenieStale>> ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) = 0;
    // Lines of one standing order.
    virtual Wynik<std::vector<typSzczegolZlecenia>> Szczegoly(std::int64_t nrZlecenia) = 0;
};

// Reads through an open portfele.db connection (not owned; same thread).
class ZrodloPortfelaBaza : public ZrodloPortfela {
public:
    explicit ZrodloPortfelaBaza(Baza& baza) : baza_(&baza) {}
    Wynik<std::optional<typPortfelLst>> Portfel(std::int64_t nrPortfela) override;
    Wynik<std::string> NazwaUzytkownika(std::string_view nrUzytkownika) override;
    Wynik<WierszeOperacji> Operacje(std::int64_t nrPortfela, std::int64_t dzien) override;
    Wynik<std::vector<typZlecenieStale>> ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) override;
    Wynik<std::vector<typSzczegolZlecenia>> Szczegoly(std::int64_t nrZlecenia) override;

private:
    Baza* baza_;
    std::vector<typOperacjaPortfela> operacje_;
};

// Rows held in memory. Filters compare the texts the way SQLite compares text columns
// (byte order), so a four-digit Data sorts after every five-digit one, as in the file.
class ZrodloPortfelaPamiec : public ZrodloPortfela {
public:
    struct Uzytkownik {
        std::string nrId;
        std::string nazwa;
    };

    std::vector<typPortfelLst> portfele;
    std::vector<Uzytkownik> uzytkownicy;
    std::vector<typOperacjaPortfela> operacje;
    std::vector<typZlecenieStale> zlecenia;
    std::vector<typSzczegolZlecenia> szczegoly;

    Wynik<std::optional<typPortfelLst>> Portfel(std::int64_t nrPortfela) override;
    Wynik<std::string> NazwaUzytkownika(std::string_view nrUzytkownika) override;
    Wynik<WierszeOperacji> Operacje(std::int64_t nrPortfela, std::int64_t dzien) override;
    Wynik<std::vector<typZlecenieStale>> ZleceniaStale(std::int64_t nrPortfela, std::int64_t dzien) override;
    Wynik<std::vector<typSzczegolZlecenia>> Szczegoly(std::int64_t nrZlecenia) override;
};

}  // namespace tamrisk
