#pragma once

// The replays the computations of one portfolio share. The summary computes a portfolio
// for today, for its data day and for the quotation day before; the replays of those days
// usually apply the very same operations and executions, or differ only by operations of
// the last days, which come after every execution. A replay that applies a sequence an
// earlier replay passed through takes the state that replay had at that point instead of
// replaying it again, so the results are the ones a fresh replay gives.
//
// Runs on the caller's thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "portfolio/notowania.h"
#include "portfolio/pozycje.h"

namespace tamrisk {

struct OperacjaPrzygotowana;
struct ZleceniePrzygotowane;
class SzczegolyZlecen;

// What one replay applies: the operations in their order (by Data, then NRId) and, for
// every standing order in the source's order, its execution days.
struct PlanOdtworzenia {
    struct Wykonania {
        const ZleceniePrzygotowane* zlecenie = nullptr;
        std::vector<int> dni;
        bool operator==(const Wykonania&) const = default;
    };
    std::vector<const OperacjaPrzygotowana*> operacje;
    std::vector<Wykonania> zlecenia;
};

class PamiecOdtworzen {
public:
    // The positions after the plan. Before each execution day w the operations of days
    // before w are applied, the execution follows; the operations left over close the
    // replay. Throws BladObliczen for an operation whose Data is not a number when an
    // execution day is compared with it; a replay that throws keeps nothing.
    Pozycje Odtworz(DostepNotowan& notowania, SzczegolyZlecen& szczegoly, const PlanOdtworzenia& plan);

    // Forgets the kept states; the plans' records they were built from are gone.
    void Wyczysc();

private:
    // A state of the kept replay: the positions once its first `operacji` operations and
    // every execution were applied.
    struct Punkt {
        std::size_t operacji = 0;
        Pozycje pozycje;
    };

    const Pozycje* Znajdz(const DostepNotowan& notowania, const PlanOdtworzenia& plan) const;

    const DostepNotowan* notowania_ = nullptr;
    std::uint64_t pokolenieNotowan_ = 0;
    std::vector<const OperacjaPrzygotowana*> operacje_;
    std::vector<PlanOdtworzenia::Wykonania> zlecenia_;
    std::vector<Punkt> punkty_;
};

}  // namespace tamrisk
