#pragma once

// What the engine's operations share during one pass: the pass's own database
// connection, its log, its request client, the data root and the user's formats,
// and the whole-index list. One per engine object; nothing here is global.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/locale_formats.h"
#include "common/log.h"
#include "engine/blokada_magazynu.h"
#include "engine/envelope.h"
#include "engine/host_silnika.h"
#include "engine/klient_serwera.h"
#include "engine/opoznienia.h"
#include "store/database.h"

namespace tamrisk {

// One Indeks row as the pass keeps it for the parent check.
struct AllFunds {
    std::string R1;
    std::string PLK;
    std::int32_t Lp = 0;
    std::string G3;
    std::string GRP;
    std::int32_t G7 = 0;
    std::string G2;
    std::string R9;
    std::string R10;
};
using ListaIndeksu = std::vector<AllFunds>;

struct KontekstSilnika {
    Baza& baza;
    LogSilnika& log;
    KlientSerwera& klient;
    HostSilnika& host;
    std::filesystem::path katalogDanych;  // ends with '/'
    FormatyLokalne formaty;
    ListaIndeksu listaIndeksu;
    // `OpoznienieNastepnego`: milliseconds until the next scheduled pass.
    std::int32_t opoznienieNastepnego = Ms(kNastepnyPrzebieg);
    // How long a write to a group's store waits for another writer (BlokadaMagazynu).
    std::chrono::milliseconds czasNaMagazyn = kCzasNaBlokadeMagazynu;

    bool szczegolowy() const { return log.szczegolowy(); }
    bool mierzony() const { return log.szczegolowy() || log.czasow(); }
    // Always written (the EXCEPT lines).
    void Loguj(std::string_view tekst) { log.ZapiszLog(tekst); }
    // Written only with detail logging on.
    void LogujSz(std::string_view tekst) {
        if (log.szczegolowy()) log.ZapiszLog(tekst);
    }
    // The digest check's lines go to the log only with detail logging on.
    LogSkrotu logSkrotu() {
        if (!log.szczegolowy()) return {};
        return [this](const std::string& linia) { log.ZapiszLog(linia); };
    }
    std::filesystem::path katalogGrupy(const std::string& grupa) const { return katalogDanych / "Data" / grupa; }
};

// A whole number as the old code read it: the entire text must be one, else 0.
std::int32_t LiczbaLubZero(std::string_view tekst);

}  // namespace tamrisk
