#pragma once

// The Warsaw exchange's session calendar on day numbers (whole days since
// 1899-12-30): weekends and the exchange's holidays are not sessions. Shared by the
// freshness rule the tray applies to the quotations and by the sample data server,
// which quotes on session days only, so both agree on which days carry quotations.

namespace tamrisk {

// 0 = Monday ... 6 = Sunday.
int DzienTygodnia(int dzien);

// A Warsaw session day: not a Saturday or Sunday, not New Year's Day, Epiphany (from
// 2011), Good Friday, Easter Monday, 1 and 3 May, Corpus Christi, 15 August,
// 1 and 11 November, 24, 25, 26 and 31 December. One-off closures are not known.
bool DzienSesyjny(int dzien);

// How many session days follow `od` up to and including `doDnia`; 0 when `doDnia`
// is not after `od`. Counting stops at `limit`, so a day years back costs no more
// than a recent one.
int DniSesyjnePo(int od, int doDnia, int limit);

}  // namespace tamrisk
