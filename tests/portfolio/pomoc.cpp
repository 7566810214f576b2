/*
 * Builds test inputs for the valuation: amounts parsed from text, byte images of data.db files,
 * slots, index rows, portfolio operations and price series scaled by 10000. PlikDanych writes one
 * header entry per slot (number in 4 bytes, then first and last day in 2 bytes each, all
 * little-endian) and then each stored value at the offset OffsetWartosci gives for its slot and
 * day. Slot fills a SlotDanych's day range from its values, so the two are normally used together.
 */
#include "tests/portfolio/pomoc.h"

#include <cmath>
#include <stdexcept>

#include "store/data_db_format.h"

namespace tamrisk::test {

// Throws std::invalid_argument, naming the literal, whenever Kwota::zTekstu rejects it.
Kwota K(const char* tekst) {
    auto k = Kwota::zTekstu(tekst);
    if (!k) throw std::invalid_argument(std::string("bad amount literal: ") + tekst);
    return *k;
}

namespace {

// Writes v little-endian, lowest byte first; the caller keeps offset + 4 within the buffer.
void Zapisz32(std::string& bajty, std::size_t offset, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bajty[offset + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Zapisz16(std::string& bajty, std::size_t offset, std::uint16_t v) {
    bajty[offset] = static_cast<char>(v & 0xFF);
    bajty[offset + 1] = static_cast<char>(v >> 8);
}

}  // namespace

std::string PlikDanych(const std::vector<SlotDanych>& sloty, ZakresDni zakres) {
    // The buffer is zero-filled and sized by OffsetBloku for every slot's block, so days given no
    // value stay 0 (no quotation).
    std::string bajty(OffsetBloku(sloty.size()), '\0');
    for (std::size_t s = 0; s < sloty.size(); ++s) {
        const std::size_t wpis = s * kRozmiarWpisu;
        Zapisz32(bajty, wpis, static_cast<std::uint32_t>(sloty[s].nr));
        Zapisz16(bajty, wpis + 4, sloty[s].pierwszy);
        Zapisz16(bajty, wpis + 6, sloty[s].ostatni);
        for (const auto& [dzien, wartosc] : sloty[s].wartosci) {
            // OffsetWartosci yields nothing for a day outside the slot's block in this range, and
            // that is turned into an exception.
            const auto offset = OffsetWartosci(s, dzien, zakres);
            if (!offset) throw std::invalid_argument("day outside the block");
            Zapisz32(bajty, *offset, wartosc);
        }
    }
    return bajty;
}

SlotDanych Slot(std::int32_t nr, std::map<int, std::uint32_t> wartosci) {
    SlotDanych s;
    s.nr = nr;
    if (!wartosci.empty()) {
        // The map is ordered by day, so begin and rbegin give the smallest and largest day; an
        // empty map leaves both at 0. Days are narrowed to 16 bits.
        s.pierwszy = static_cast<std::uint16_t>(wartosci.begin()->first);
        s.ostatni = static_cast<std::uint16_t>(wartosci.rbegin()->first);
    }
    s.wartosci = std::move(wartosci);
    return s;
}

WierszIndeksu Wiersz(std::string lp, std::string grp, std::string r6, std::string r10, std::string g7, std::string r9) {
    WierszIndeksu w;
    w.lp = std::move(lp);
    // The name and PLK are derived from lp: lp "7" gives R1 "Walor 7" and PLK "7".
    w.r1 = "Walor " + w.lp;
    w.grp = std::move(grp);
    w.plk = w.lp;
    w.r6 = std::move(r6);
    w.r10 = std::move(r10);
    w.g7 = std::move(g7);
    w.r9 = std::move(r9);
    return w;
}

typOperacjaPortfela Op(std::int64_t nrId, int dzien, std::string walorId, std::string operacja, std::string szt,
                       std::string kwota, std::string prowizja, std::string waluta) {
    typOperacjaPortfela o;
    o.nrId = nrId;
    // Every operation belongs to portfolio "1"; the day is stored as decimal text, for example
    // 40000 becomes "40000".
    o.portfel = "1";
    o.walor = "Walor " + walorId;
    o.walorId = std::move(walorId);
    o.szt = std::move(szt);
    o.kwota = std::move(kwota);
    o.data = std::to_string(dzien);
    o.prowizja = std::move(prowizja);
    o.operacja = std::move(operacja);
    o.waluta = std::move(waluta);
    o.dokl = "Akcji";
    return o;
}

std::vector<std::uint32_t> Dni(std::initializer_list<double> ceny) {
    std::vector<std::uint32_t> v;
    // Each price is scaled and rounded: 12.5 becomes 125000, 0 stays 0.
    for (double c : ceny) v.push_back(static_cast<std::uint32_t>(std::llround(c * 10000)));
    return v;
}

}  // namespace tamrisk::test
