#pragma once

// The three request operations over HTTP POST with a multipart form.
//
// Each call makes a fresh libcurl easy handle and discards it afterwards; nothing
// survives a request except cookies in the shared store. Calls block the calling
// thread until the transfer ends. An object may be used from one thread at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "engine/konfiguracja_polaczenia.h"

namespace tamrisk {

struct PoleFormularza {
    std::string nazwa;
    std::string wartosc;
};
using Formularz = std::vector<PoleFormularza>;

class KlientSerwera {
public:
    // Hooks of the engine's copy; the wizard leaves the log empty.
    struct Obserwator {
        // Receives "EXCEPT Line 1012: ..." / "EXCEPT Line 1160: ..." failure lines.
        std::function<void(const std::string&)> log;
        // Archive requests only: total size when announced (> 0), then bytes so far.
        std::function<void(std::int64_t)> maksPostepu;
        std::function<void(std::int64_t)> pozycjaPostepu;
    };

    KlientSerwera(KonfiguracjaPolaczenia konfiguracja, Obserwator obserwator = {});

    // Text request: the reply body unchanged, or "ERR : " + the failure's message.
    std::string ZapytajSerwer(std::string_view sciezka, const Formularz& pola);

    // Archive kept in memory: appends the body to `strumien`; false on failure.
    bool PobierzDoStrumienia(std::string_view sciezka, const Formularz& pola, std::string& strumien);

    // Archive written to a file created (or replaced) before the request: "1" when the
    // file holds the body, "0" on failure or when it is empty. A failed transfer does
    // not leave a partial file behind.
    std::string PobierzDoPliku(std::string_view sciezka, const Formularz& pola,
                               const std::filesystem::path& plik);

    const KonfiguracjaPolaczenia& konfiguracja() const { return konfiguracja_; }

private:
    struct Transfer;
    // Runs one POST; body bytes go to `odbior`.
    WynikOperacji Wyslij(std::string_view sciezka, const Formularz& pola, std::uint64_t limit,
                         bool postep, const std::function<bool(const char*, std::size_t)>& odbior);

    KonfiguracjaPolaczenia konfiguracja_;
    Obserwator obserwator_;
};

}  // namespace tamrisk
