#pragma once

// The registry values the installation writes, in the order they are written.

#include <string>
#include <vector>

#include "platform/registry.h"

namespace tamrisk {

inline constexpr const char* kWersjaInstalatora = "75";
inline constexpr int kNumerWersjiInstalatora = 75;
inline constexpr const char* kWydanie = "8_2_0";
inline constexpr const char* kKluczDeinstalacji = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tamrisk";

struct WpisRejestru {
    Korzen korzen;
    std::string klucz;
    std::string nazwa;
    std::string wartosc;
};

struct UstawieniaProxy {
    bool wlaczone = false;
    std::string adres;  // as typed
    std::string port;   // as typed
};

// Step 4: "Proxy", and "PA"/"PP" only when the proxy is on.
std::vector<WpisRejestru> WpisyProxy(const UstawieniaProxy& proxy);

struct DaneWpisow {
    std::string katalogProgramu;  // ends with '/'
    std::string katalogDanych;    // ends with '/'
    std::string stronaWww;
    UstawieniaProxy proxy;
};

// `TworzWpisyRejestru`: the uninstall key's values, then the product-key values in
// the order of the step. (The autostart value is a desktop entry here: AutostartWpis.)
std::vector<WpisRejestru> WpisyRejestru(const DaneWpisow& d);

// A program path as a command-line word: in double quotes.
std::string WCudzyslowie(const std::string& tekst);

}  // namespace tamrisk
