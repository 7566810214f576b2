#pragma once

// Lets something happen at most once per day: the tray's stale-quotations balloon
// shows on the first finished pass of a day that finds stale groups, not after every
// pass. Plain value; the tray may keep `Ostatni()` in its settings so that a restart
// on the same day stays quiet.

#include <optional>

namespace tamrisk {

class BramkaDzienna {
public:
    // `ostatni`: the day it last let through, if known.
    explicit BramkaDzienna(std::optional<int> ostatni = std::nullopt) : ostatni_(ostatni) {}

    // True on the first call of each day (day numbers, so a change of day is a
    // change of number); false on every later call of the same day. Any other day
    // counts as a new one, also an earlier one (a clock put right after running
    // ahead must not silence the warning until the wrong day comes round).
    bool Przepusc(int dzisiaj) {
        if (ostatni_ && dzisiaj == *ostatni_) return false;
        ostatni_ = dzisiaj;
        return true;
    }

    std::optional<int> Ostatni() const { return ostatni_; }

private:
    std::optional<int> ostatni_;
};

}  // namespace tamrisk
