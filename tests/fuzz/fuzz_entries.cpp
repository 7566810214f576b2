/*
 * Provides two fuzz checks that return empty text when the code under test kept its rules, and a
 * short description of the broken rule otherwise. SprawdzRozbijOdpowiedz compares the splitter's
 * rows with counts taken from the raw input. SprawdzSprawdzMD5 checks the digest verdict and the
 * number of log lines, and checks that a self-built envelope passes. Both checks call the code a
 * second time to confirm the result does not change.
 */
#include "fuzz_entries.h"

#include <algorithm>
#include <string_view>

#include "common/md5.h"
#include "engine/envelope.h"

namespace tamrisk::fuzz {

std::string SprawdzRozbijOdpowiedz(const std::uint8_t* dane, std::size_t rozmiar) {
    const std::string_view tekst(reinterpret_cast<const char*>(dane), rozmiar);
    const auto w = RozbijOdpowiedz(tekst);
    if (w.tabela.empty()) return "no row";

    const auto sredniki = static_cast<std::size_t>(std::count(tekst.begin(), tekst.end(), ';'));
    std::size_t konceWierszy = 0;
    // A row end is LF followed by CR. For example, "a;\n\rb;" has one row end and two separators.
    for (std::size_t i = 1; i < tekst.size(); ++i)
        if (tekst[i] == '\r' && tekst[i - 1] == '\n') ++konceWierszy;

    std::size_t pola = 0;
    std::size_t bajtyPol = 0;
    for (const auto& wiersz : w.tabela) {
        pola += wiersz.size();
        for (const auto& p : wiersz) {
            if (p.find_first_of(";\r\n") != std::string::npos) return "separator inside a field";
            bajtyPol += p.size();
        }
    }
    // Each field is closed by a ";", so there cannot be more fields than separators.
    if (pola > sredniki) return "more fields than ';'";
    if (bajtyPol > tekst.size()) return "fields longer than the input";
    // Text after the last row end may form one more row.
    if (w.tabela.size() > konceWierszy + 1) return "more rows than row ends + 1";
    if (w.saPola && pola == 0) return "flag set without fields";
    if (!w.saPola && konceWierszy > 0) {
        // Every row closed by LF CR must be empty when the flag is off.
        const std::size_t zamkniete = std::min(konceWierszy, w.tabela.size());
        for (std::size_t i = 0; i < zamkniete; ++i)
            if (!w.tabela[i].empty()) return "closed row with fields but flag off";
    }
    // Splitting is a pure function.
    const auto w2 = RozbijOdpowiedz(tekst);
    if (w2.tabela != w.tabela || w2.saPola != w.saPola) return "not deterministic";
    return {};
}

std::string SprawdzSprawdzMD5(const std::uint8_t* dane, std::size_t rozmiar) {
    const std::string_view tekst(reinterpret_cast<const char*>(dane), rozmiar);
    std::size_t linie = 0;
    const bool wynik = SprawdzMD5(tekst, 7, [&](const std::string&) { ++linie; });
    // The verdict must be true exactly when the input is non-empty, whatever its content.
    if (wynik != !tekst.empty()) return "verdict is not 'non-empty'";
    if (tekst.empty() && linie != 0) return "log lines for an empty reply";
    // A non-empty reply logs either one line or three lines.
    if (!tekst.empty() && linie != 1 && linie != 3) return "unexpected number of log lines";
    if (SprawdzMD5(tekst, 7) != wynik) return "verdict depends on logging";

    // A reply built from this input as payload always matches without an error line.
    const std::string koperta = MD5Tekstu(tekst) + "\n\r" + std::string(tekst);
    linie = 0;
    if (!SprawdzMD5(koperta, 7, [&](const std::string&) { ++linie; }) || linie != 1)
        return "own digest not recognised";
    // The envelope cut: a reply without "<END>" becomes empty and is refused.
    if (tekst.find("<END>") == std::string_view::npos && SprawdzMD5(UtnijDoEND(tekst), 7)) return "uncut reply accepted";
    return {};
}

}  // namespace tamrisk::fuzz
