/*
 * Values one portfolio through up to four ObliczStanPortfela calls over one prepared portfolio: a
 * first pass for today only finds the data day m, a second pass on m overwrites that same result,
 * a third fills the previous state on the quotation day the second pass reports, and an optional
 * fourth fills the alert-day state. The percent change is taken exactly from the two values and
 * rounded once; the quote cache is emptied at the end.
 */
#include "portfolio/wycena_portfela.h"

#include "portfolio/ulamek.h"

namespace tamrisk {

WycenaPortfela WycenPortfel(DostepNotowan& notowania, ZrodloPortfela& zrodlo, std::int64_t portfel,
                            const KontekstWyceny& kontekst, std::optional<int> dzienOstatniegoAlertu) {
    WycenaPortfela w;
    // The portfolio's records are read and decoded once for the three computations.
    PrzygotowanyPortfel przygotowany(zrodlo, portfel);
    ObliczStanPortfela(notowania, przygotowany, "PLN", kontekst.dzisiaj, w.biezacy, kontekst);
    w.dzienDanych = w.biezacy.najwczesniejszaOstatniaData;
    ObliczStanPortfela(notowania, przygotowany, "PLN", w.dzienDanych, w.biezacy, kontekst);
    // Uses the previous day reported by the pass on m, not by the pass on today.
    ObliczStanPortfela(notowania, przygotowany, "PLN", w.biezacy.najwczesniejszyPoprzedniDzien, w.poprzedni,
                       kontekst);
    if (w.poprzedni.wartosc != Kwota()) {
        try {
            // E.g. 110.0000 against 100.0000: (110 − 100) × 100 / 100 = 10.0000.
            w.zmiana = ((Ulamek::Z(w.biezacy.wartosc) - Ulamek::Z(w.poprzedni.wartosc)) * Ulamek::Calkowita(100) /
                        Ulamek::Z(w.poprzedni.wartosc))
                           .NaKwote();
        } catch (const BladObliczen&) {
            // An invalid or out-of-range value leaves the change empty instead of ending the
            // valuation.
            w.zmiana.reset();
        }
    }
    if (dzienOstatniegoAlertu) {
        w.ostatniAlert.emplace();
        ObliczStanPortfela(notowania, przygotowany, "PLN", *dzienOstatniegoAlertu, *w.ostatniAlert, kontekst);
    }
    notowania.OproznijPamiec();
    return w;
}

}  // namespace tamrisk
