/*
 * Works out how fresh the quotations of the watched groups are. Czytaj reads every Indeks row of
 * each watched group in one query and folds the rows into one entry per group, holding its newest
 * valid R10 day and its sorted, unique R4 categories. The query methods then apply
 * NotowaniaNieaktualne to the stored days against the today passed in. Groups without a day are
 * never stale.
 */
#include "portfolio/swiezosc_notowan.h"

#include <algorithm>
#include <map>

#include "common/day.h"
#include "common/kalendarz_sesji.h"
#include "store/database.h"

namespace tamrisk {

bool NotowaniaNieaktualne(int najnowszy, int dzisiaj) {
    // The threshold plus one is passed as the limit, and a count above the threshold means stale.
    return DniSesyjnePo(najnowszy, dzisiaj, kSesjeDoNieaktualnosci + 1) > kSesjeDoNieaktualnosci;
}

SwiezoscNotowan::SwiezoscNotowan(std::vector<NajnowszeNotowanieGrupy> grupy, int dzisiaj)
    : grupy_(std::move(grupy)), dzisiaj_(dzisiaj) {}

Wynik<SwiezoscNotowan> SwiezoscNotowan::Czytaj(Baza& ustawienia, int dzisiaj) {
    // Every R10 of every watched group: the day texts are compared as days, not as
    // text, since R10 may hold either day-text form.
    auto t = ustawienia.Zapytanie(
        "SELECT g.Name AS Grupa, i.R10 AS R10, i.R4 AS R4, i.Lp AS Lp FROM LstGrp g "
        "LEFT JOIN Indeks i ON i.GRP = g.Name WHERE g.WL = ? ORDER BY g.Name",
        {std::int64_t{1}});
    if (!t) return Blad{t.error()};
    // The LEFT JOIN returns one row per Indeks row. Keying by name gives each group once and in
    // name order.
    std::map<std::string, NajnowszeNotowanieGrupy> poGrupie;
    for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
        const std::string nazwa = t->Pole("Grupa");
        // The group is created before the Lp check, so a watched group without Indeks rows still
        // appears, with no day and no categories.
        auto& g = poGrupie[nazwa];
        g.grupa = nazwa;
        if (t->Pole("Lp").empty()) continue;  // a watched group without any Indeks row
        // A category is recorded even when its R10 is not a day.
        g.kategorie.push_back(t->Pole("R4"));
        const std::string r10 = t->Pole("R10");
        const int dzien = r10.empty() ? 0 : TekstNaDzien(r10);
        // 0 and 1910-01-01 are TekstNaDzien's answers to a text that is not a day.
        if (dzien <= kDzien1910_01_01) continue;
        // Keeps the latest valid day seen for the group.
        if (!g.dzien || *g.dzien < dzien) g.dzien = dzien;
    }
    std::vector<NajnowszeNotowanieGrupy> grupy;
    grupy.reserve(poGrupie.size());
    for (auto& [nazwa, g] : poGrupie) {
        // Sorting and removing duplicates is what lets KategoriaNieaktualna use binary_search.
        std::sort(g.kategorie.begin(), g.kategorie.end());
        g.kategorie.erase(std::unique(g.kategorie.begin(), g.kategorie.end()), g.kategorie.end());
        grupy.push_back(std::move(g));
    }
    return SwiezoscNotowan(std::move(grupy), dzisiaj);
}

std::optional<int> SwiezoscNotowan::NajnowszyDzien() const {
    std::optional<int> w;
    for (const auto& g : grupy_) {
        if (g.dzien && (!w || *w < *g.dzien)) w = g.dzien;
    }
    return w;
}

std::vector<std::string> SwiezoscNotowan::NieaktualneGrupy() const {
    std::vector<std::string> w;
    for (const auto& g : grupy_) {
        if (g.dzien && NotowaniaNieaktualne(*g.dzien, dzisiaj_)) w.push_back(g.grupa);
    }
    return w;
}

bool SwiezoscNotowan::Nieaktualna(const std::string& grupa) const {
    return std::any_of(grupy_.begin(), grupy_.end(), [&](const NajnowszeNotowanieGrupy& g) {
        return g.grupa == grupa && g.dzien && NotowaniaNieaktualne(*g.dzien, dzisiaj_);
    });
}

bool SwiezoscNotowan::KategoriaNieaktualna(const std::string& kategoria) const {
    return std::any_of(grupy_.begin(), grupy_.end(), [&](const NajnowszeNotowanieGrupy& g) {
        return g.dzien && NotowaniaNieaktualne(*g.dzien, dzisiaj_) &&
               std::binary_search(g.kategorie.begin(), g.kategorie.end(), kategoria);
    });
}

std::string SwiezoscNotowan::TekstPodpowiedzi() const {
    const auto d = NajnowszyDzien();
    return d ? "Notowania z dnia: " + DzienNaTekst(*d) : std::string();
}

std::vector<std::string> SwiezoscNotowan::LinieDymka() const {
    std::vector<std::string> w;
    for (const auto& g : grupy_) {
        if (!g.dzien || !NotowaniaNieaktualne(*g.dzien, dzisiaj_)) continue;
        // The heading is added only once, just before the first stale group, so the list stays
        // empty when nothing is stale.
        if (w.empty()) w.push_back("Od ponad " + std::to_string(kSesjeDoNieaktualnosci) + " sesji brak nowych notowań:");
        w.push_back(g.grupa + ": ostatnie z dnia " + DzienNaTekst(*g.dzien));
    }
    return w;
}

}  // namespace tamrisk
