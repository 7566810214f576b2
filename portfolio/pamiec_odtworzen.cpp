#include "portfolio/pamiec_odtworzen.h"

#include <algorithm>
#include <string>

#include "portfolio/przygotowany_portfel.h"
#include "portfolio/zlecenia_stale.h"

namespace tamrisk {

namespace {

// How many of the last days' states a replay keeps. The days asked after today are the
// data day and the quotation day before it, so the last few days serve them.
constexpr std::size_t kPunktow = 16;

// The operation counts after which a state is kept: the end, and every change of Data
// among the operations after the executions, from the end backwards.
std::vector<std::size_t> PunktyDoZachowania(const std::vector<const OperacjaPrzygotowana*>& operacje,
                                            std::size_t od) {
    std::vector<std::size_t> punkty{operacje.size()};
    for (std::size_t i = operacje.size(); i > od && punkty.size() < kPunktow; --i) {
        if (i - 1 == od || operacje[i - 2]->wiersz->data != operacje[i - 1]->wiersz->data) punkty.push_back(i - 1);
    }
    std::reverse(punkty.begin(), punkty.end());
    return punkty;
}

}  // namespace

void PamiecOdtworzen::Wyczysc() {
    notowania_ = nullptr;
    operacje_.clear();
    zlecenia_.clear();
    punkty_.clear();
}

const Pozycje* PamiecOdtworzen::Znajdz(const DostepNotowan& notowania, const PlanOdtworzenia& plan) const {
    // Record indexes in the kept positions belong to this cache generation.
    if (punkty_.empty() || notowania_ != &notowania || pokolenieNotowan_ != notowania.Pokolenie()) return nullptr;
    if (plan.zlecenia != zlecenia_) return nullptr;
    // With the same executions, a plan whose operations are a prefix of the kept ones
    // reaching past the executions' last operation is the kept sequence cut short; states
    // are kept only from that operation on.
    const std::size_t ile = plan.operacje.size();
    if (ile > operacje_.size()) return nullptr;
    if (!std::equal(plan.operacje.begin(), plan.operacje.end(), operacje_.begin())) return nullptr;
    const auto p = std::find_if(punkty_.begin(), punkty_.end(), [ile](const Punkt& q) { return q.operacji == ile; });
    return p == punkty_.end() ? nullptr : &p->pozycje;
}

Pozycje PamiecOdtworzen::Odtworz(DostepNotowan& notowania, SzczegolyZlecen& szczegoly, const PlanOdtworzenia& plan) {
    if (const Pozycje* zachowane = Znajdz(notowania, plan)) return *zachowane;
    Wyczysc();

    const auto& operacje = plan.operacje;
    Pozycje pozycje(notowania);
    std::size_t nastepna = 0;
    {
        WykonawcaZlecen wykonawca(notowania, szczegoly, pozycje);
        for (const PlanOdtworzenia::Wykonania& z : plan.zlecenia) {
            for (const int w : z.dni) {
                while (nastepna < operacje.size()) {
                    const OperacjaPrzygotowana& o = *operacje[nastepna];
                    if (!o.dzien) throw BladObliczen("'" + o.wiersz->data + "' is not a valid integer value");
                    if (*o.dzien >= w) break;
                    o.Zastosuj(pozycje);
                    ++nastepna;
                }
                wykonawca.Wykonaj(z.zlecenie->wiersz.nrId, z.zlecenie->wiersz.jed, w, z.zlecenie->wartosc);
            }
        }
    }

    const std::size_t przedWykonaniami = nastepna;
    std::vector<Punkt> punkty;
    for (const std::size_t punkt : PunktyDoZachowania(operacje, przedWykonaniami)) {
        for (; nastepna < punkt; ++nastepna) operacje[nastepna]->Zastosuj(pozycje);
        punkty.push_back(Punkt{punkt, pozycje});
    }

    notowania_ = &notowania;
    pokolenieNotowan_ = notowania.Pokolenie();
    operacje_ = operacje;
    zlecenia_ = plan.zlecenia;
    punkty_ = std::move(punkty);
    return pozycje;
}

}  // namespace tamrisk
