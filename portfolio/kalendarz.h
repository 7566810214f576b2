#pragma once

// Calendar arithmetic on day numbers (whole days since 1899-12-30) for the
// standing-order schedule. Works for any int day, before or after the span the
// quotation files hold.

namespace tamrisk {

// The day `miesiace` calendar months after `dzien`, stepped one month at a time:
// each step keeps the day of the month, or takes the month's last day where the
// day does not exist; the next step continues from the day reached, so a day cut
// short once stays short (31 Jan -> 28/29 Feb -> 28/29 Mar ...).
int DodajMiesiace(int dzien, int miesiace);

}  // namespace tamrisk
