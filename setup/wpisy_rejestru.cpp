/*
 * Builds the lists of registry values the setup writes as plain records of root, key, name and
 * value; nothing here touches the registry itself. Both lists treat the proxy the same way: the
 * on/off flag is always written, and the address and port, as typed, only when the proxy is on.
 */
#include "setup/wpisy_rejestru.h"

namespace tamrisk {

// Wraps the text in double quotes as it stands, with no escaping inside. The uninstall command
// uses it for its program path.
std::string WCudzyslowie(const std::string& tekst) { return "\"" + tekst + "\""; }

std::vector<WpisRejestru> WpisyProxy(const UstawieniaProxy& proxy) {
    const std::string p(kKluczProduktu);
    // The flag comes first, "1" or "0", so with the proxy off this one entry is the whole list.
    std::vector<WpisRejestru> w{{Korzen::Maszyna, p, "Proxy", proxy.wlaczone ? "1" : "0"}};
    if (proxy.wlaczone) {
        w.push_back({Korzen::Maszyna, p, "PA", proxy.adres});
        w.push_back({Korzen::Maszyna, p, "PP", proxy.port});
    }
    return w;
}

// The uninstall key's values all go under the machine root. The product key is split between the
// user root, for per-user values such as the data folder, and the machine root, for the program
// folder and version.
std::vector<WpisRejestru> WpisyRejestru(const DaneWpisow& d) {
    const std::string p(kKluczProduktu);
    const std::string u(kKluczDeinstalacji);
    const auto M = Korzen::Maszyna;
    const auto U = Korzen::Uzytkownik;
    std::vector<WpisRejestru> w{
        {M, u, "DisplayName", "Tamrisk"},
        {M, u, "UninstallString", WCudzyslowie(d.katalogDanych + "Backup/Tamrisk_Install") + " UNINSTALL"},
        {M, u, "Publisher", "Quorvex"},
        {M, u, "URLInfoAbout", d.stronaWww},
        {M, u, "InstallLocation", d.katalogProgramu},
        {M, u, "DisplayIcon", d.katalogProgramu + "Fundusze.exe,0"},
        {U, p, "DirInfo", "Data"},
        {U, p, "DirData", "Files"},
        {U, p, "WER_TESTOWE", "0"},
        {U, p, "DataAktualizacji", "Brak"},
        {U, p, "Katalog", d.katalogDanych},
        {M, p, "Katalog", d.katalogProgramu},
        {M, p, "Profile", "1"},
        {M, p, "Wersja", kWersjaInstalatora},
        {M, p, "PE", d.proxy.wlaczone ? "1" : "0"},
    };
    // Address and port go right after the flag and before the remaining user values, so every
    // later entry moves two places when the proxy is on.
    if (d.proxy.wlaczone) {
        w.push_back({M, p, "PA", d.proxy.adres});
        w.push_back({M, p, "PP", d.proxy.port});
    }
    w.push_back({U, p, "JednostkiDo", "2002-01-01"});
    w.push_back({M, p, "Relase", kWydanie});
    w.push_back({U, p, "Wysylka", "0"});
    w.push_back({U, p, "Fundusze", "40"});
    w.push_back({U, p, "HELP", "40"});
    return w;
}

}  // namespace tamrisk
