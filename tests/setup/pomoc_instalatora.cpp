/*
 * Helpers for the setup tests. KorzenTestowy maps TAMRISK_ROOT, HOME and the two XDG folders to
 * subfolders of a temporary folder, and uses that one map as the lookup for UstalFoldery and,
 * through Ustaw, as this process's environment. The other functions pick a loopback port and read
 * desktop-entry lines.
 */
#include "pomoc_instalatora.h"

#include <QTcpServer>

#include <cstdlib>
#include <fstream>

namespace tamrisk::test {

KorzenTestowy::KorzenTestowy(const std::filesystem::path& tmp) : katalog(tmp) {
    zmienne["TAMRISK_ROOT"] = (tmp / "root").string();
    zmienne["HOME"] = (tmp / "home").string();
    zmienne["XDG_CONFIG_HOME"] = (tmp / "home" / ".config").string();
    zmienne["XDG_DATA_HOME"] = (tmp / "home" / ".local" / "share").string();
}

FolderyInstalacji KorzenTestowy::Foldery(bool systemowa) const {
    // The same map serves both lookups given to UstalFoldery; a name missing from it reads as
    // unset.
    auto z = [this](std::string_view n) -> std::optional<std::string> {
        auto it = zmienne.find(std::string(n));
        if (it == zmienne.end()) return std::nullopt;
        return it->second;
    };
    return UstalFoldery(systemowa, z, z);
}

void KorzenTestowy::Ustaw() const {
    for (const auto& [k, v] : zmienne) ::setenv(k.c_str(), v.c_str(), 1);
    ::unsetenv("http_proxy");
}

std::uint16_t WolnyPort() {
    QTcpServer s;
    // Port 0 lets the system choose; the server closes on return and only the number is kept.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

std::string PoleWpisu(const std::filesystem::path& plik, const std::string& klucz) {
    std::ifstream f(plik);
    std::string linia;
    while (std::getline(f, linia)) {
        // Takes the first line starting with "klucz=", e.g. "Name=Tamrisk" gives "Tamrisk".
        if (linia.rfind(klucz + "=", 0) == 0) return linia.substr(klucz.size() + 1);
    }
    return {};
}

std::vector<std::string> SlowaExec(const std::string& exec) {
    // First the string-value escapes, then the quoting rule.
    std::string t;
    // First pass: \s, \n, \t and \r become their characters and any other escaped character stands
    // for itself, e.g. "a\sb" becomes "a b".
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const char c = exec[++i];
            t += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            t += exec[i];
        }
    }
    std::vector<std::string> slowa;
    std::string s;
    bool cudzyslow = false, jest = false;
    // Second pass: spaces split words outside quotes. Inside quotes a backslash keeps the next
    // character and "%%" gives "%". The jest flag lets a quoted empty string ("") still yield an
    // empty word.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (cudzyslow) {
            if (c == '\\' && i + 1 < t.size()) {
                s += t[++i];
            } else if (c == '"') {
                cudzyslow = false;
            } else if (c == '%' && i + 1 < t.size() && t[i + 1] == '%') {
                s += '%';
                ++i;
            } else {
                s += c;
            }
        } else if (c == '"') {
            cudzyslow = jest = true;
        } else if (c == ' ') {
            if (jest) slowa.push_back(s);
            s.clear();
            jest = false;
        } else {
            s += c;
            jest = true;
        }
    }
    if (jest) slowa.push_back(s);
    return slowa;
}

}  // namespace tamrisk::test
