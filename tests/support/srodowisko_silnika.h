#pragma once

// A data root with a real settings.db (created and upgraded as the setup program
// does) and an engine context on the engine's own connection, logging into memory.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "engine/klient_serwera.h"
#include "engine/kontekst_silnika.h"
#include "store/database.h"
#include "tests/support/temp_dir.h"

namespace tamrisk::test {

// Collects the log lines (without date and time) and the error echo.
struct PamiecLogu {
    std::vector<std::string> linie;  // the indented messages, tabs stripped
    std::vector<std::string> echo;
    bool Zawiera(const std::string& fragment) const;
    // Index of the first line containing `fragment` at or after `od`, or -1.
    long Pozycja(const std::string& fragment, long od = 0) const;
    std::string Wszystko() const;
};

// Creates <root>/Settings/settings.db through the setup program's opener.
void UtworzBazeUstawien(const std::filesystem::path& katalogDanych);

// The engine's connection to that file (engine opener, no encryption).
Baza OtworzBazeSilnika(const std::filesystem::path& katalogDanych);

// A log whose file writes land in `pamiec`.
std::unique_ptr<LogSilnika> LogDoPamieci(PamiecLogu& pamiec, bool szczegolowy = true, bool czasow = true,
                                         FormatyLokalne formaty = FormatyLokalne::polskie());

// Everything a context refers to, with the data root in a temporary folder.
struct SrodowiskoSilnika {
    TempDir katalog;
    std::filesystem::path dane;  // data root, ends with '/'
    PamiecLogu pamiec;
    std::unique_ptr<LogSilnika> log;
    std::unique_ptr<Baza> baza;
    std::unique_ptr<KlientSerwera> klient;
    HostSilnika host;
    std::unique_ptr<KontekstSilnika> k;

    explicit SrodowiskoSilnika(const std::string& hostSerwera = "127.0.0.1:1",
                               FormatyLokalne formaty = FormatyLokalne::polskie());
};

// Rows of a query as text, for comparisons.
std::vector<std::vector<std::string>> Wiersze(Baza& baza, const std::string& sql);

}  // namespace tamrisk::test
