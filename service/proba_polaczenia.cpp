/*
 * Makes one TCP connection attempt to the data server and reports only whether it was accepted
 * within the limit. The host comes from NazwaHostaSerwera and the port from the setting text.
 */
#include "service/proba_polaczenia.h"

#include <QTcpSocket>

#include <algorithm>
#include <charconv>
#include <string>

#include "service/dns.h"

namespace tamrisk {

namespace {

// The port is read after "]:" in the bracketed form, or after the only colon otherwise, so a bare
// IPv6 address has none. Empty, non-numeric, trailing text, 0 or over 65535 give 80: "h:8080"
// gives 8080, "h:0" gives 80.
std::uint16_t PortSerwera(std::string_view s) {
    std::string_view p;
    if (!s.empty() && s.front() == '[') {
        const auto z = s.find("]:");
        if (z != std::string_view::npos) p = s.substr(z + 2);
    } else if (std::count(s.begin(), s.end(), ':') == 1) {
        p = s.substr(s.find(':') + 1);
    }
    unsigned port = 0;
    const auto [koniec, blad] = std::from_chars(p.data(), p.data() + p.size(), port);
    if (p.empty() || blad != std::errc{} || koniec != p.data() + p.size() || port == 0 || port > 65535) return 80;
    return static_cast<std::uint16_t>(port);
}

}  // namespace

bool ProbaPolaczenia(std::string_view hostSerwera, std::chrono::milliseconds limit) {
    QTcpSocket gniazdo;
    gniazdo.connectToHost(QString::fromStdString(NazwaHostaSerwera(hostSerwera)), PortSerwera(hostSerwera));
    const bool polaczono = gniazdo.waitForConnected(static_cast<int>(limit.count()));
    gniazdo.abort();
    return polaczono;
}

}  // namespace tamrisk
