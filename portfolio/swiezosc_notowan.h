#pragma once

// How fresh the quotations of the watched groups are: the newest quotation day of
// each watched group (LstGrp rows with WL = 1), read from the index figure R10 of the
// group's Indeks rows, and the stale rule: a group whose newest quotation day is more
// than three Warsaw session days behind today has stopped moving, although passes may
// report success. The tray shows the newest day in its hint, warns about stale groups
// in a balloon once per day (BramkaDzienna) and marks them in the quote preview menu.
//
// Plain values, no Qt: the tray program reads them after every finished pass
// (AfterUpdate) on its own read-only settings.db connection and composes the texts
// from them.

#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace tamrisk {

class Baza;

// More session days behind today than this makes a group stale.
inline constexpr int kSesjeDoNieaktualnosci = 3;

struct NajnowszeNotowanieGrupy {
    std::string grupa;                   // LstGrp Name
    std::optional<int> dzien;            // newest R10 of its Indeks rows; none without any quotation day
    std::vector<std::string> kategorie;  // the R4 values of its Indeks rows, sorted, each once
};

class SwiezoscNotowan {
public:
    // Every watched group in name order, with its newest quotation day. R10 texts
    // that are not a day (empty, malformed) are skipped. `dzisiaj` is today's day
    // number in the tray's time zone.
    SwiezoscNotowan(std::vector<NajnowszeNotowanieGrupy> grupy, int dzisiaj);

    // Reads the watched groups and their index days (bound statement, one query).
    static Wynik<SwiezoscNotowan> Czytaj(Baza& ustawienia, int dzisiaj);

    const std::vector<NajnowszeNotowanieGrupy>& Grupy() const { return grupy_; }

    // The newest quotation day over all watched groups; none when no group has one.
    std::optional<int> NajnowszyDzien() const;

    // Watched groups whose newest day is more than kSesjeDoNieaktualnosci session
    // days behind today, in name order. A group without any quotation day is not
    // listed: it has not been fetched yet, which is not the same as having stopped.
    std::vector<std::string> NieaktualneGrupy() const;
    bool Nieaktualna(const std::string& grupa) const;

    // The quote preview menu has one submenu per category (R4), not per group: a
    // category is marked when it holds an instrument of a stale group. `kategoria`
    // is the R4 value as stored (empty for the submenu captioned "Waluty").
    bool KategoriaNieaktualna(const std::string& kategoria) const;

    // The hint's second line: "Notowania z dnia: YYYY-MM-DD"; empty when there is
    // no quotation day at all.
    std::string TekstPodpowiedzi() const;

    // The stale balloon's lines (Polish, with diacritics): a heading, then one line
    // per stale group with its newest day. Empty when no group is stale.
    std::vector<std::string> LinieDymka() const;

private:
    std::vector<NajnowszeNotowanieGrupy> grupy_;
    int dzisiaj_;
};

// The stale rule for one day: the session days after `najnowszy` up to and including
// `dzisiaj` number more than kSesjeDoNieaktualnosci. A day after today is never stale.
bool NotowaniaNieaktualne(int najnowszy, int dzisiaj);

}  // namespace tamrisk
