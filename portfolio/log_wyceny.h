#pragma once

// Where the valuation writes its diagnostic lines. The tray program passes its log
// writer (LogAkt::ZapiszLogAkt, category 1) and its "Debug" flag; tests collect the
// lines. With no writer, or the flag off, nothing is written.

#include <functional>
#include <string_view>

namespace tamrisk {

struct LogWyceny {
    std::function<void(std::string_view komunikat, int kategoria)> zapisz;
    bool szczegolowy = false;

    bool Wlaczony() const { return szczegolowy && static_cast<bool>(zapisz); }
    void operator()(std::string_view komunikat) const {
        if (Wlaczony()) zapisz(komunikat, 1);
    }
};

}  // namespace tamrisk
