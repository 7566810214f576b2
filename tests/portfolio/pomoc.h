#pragma once

// Test helpers for the valuation: amounts from text, a writer of small data.db files,
// and a fixture that holds an index, the quote access and an in-memory portfolio.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/day.h"
#include "common/kwota.h"
#include "portfolio/indeks.h"
#include "portfolio/notowania.h"
#include "portfolio/stan_portfela.h"
#include "portfolio/zrodlo_portfela.h"
#include "store/data_db_format.h"

namespace tamrisk::test {

// "10.5" -> Kwota; fails the test run on a bad literal.
Kwota K(const char* tekst);

// One header entry and its values (day -> stored value x 10000).
struct SlotDanych {
    std::int32_t nr = 0;
    std::uint16_t pierwszy = 0;
    std::uint16_t ostatni = 0;
    std::map<int, std::uint32_t> wartosci;
};

// The bytes of a data.db holding these slots, each with a full block; with
// kZakresKontynuacji, the bytes of its continuation data2020.db.
std::string PlikDanych(const std::vector<SlotDanych>& sloty, ZakresDni zakres = kZakresDataDb);

// A slot whose first and last day are those of its values.
SlotDanych Slot(std::int32_t nr, std::map<int, std::uint32_t> wartosci);

WierszIndeksu Wiersz(std::string lp, std::string grp, std::string r6 = "PLN", std::string r10 = "",
                     std::string g7 = "", std::string r9 = "");

typOperacjaPortfela Op(std::int64_t nrId, int dzien, std::string walorId, std::string operacja, std::string szt,
                       std::string kwota, std::string prowizja = "0", std::string waluta = "PLN");

// Stored values from day `od`: one per day, 0 = no quotation.
std::vector<std::uint32_t> Dni(std::initializer_list<double> ceny);

}  // namespace tamrisk::test
