/*
 * Splits the text of the http_proxy variable into a host and a port for the connection page,
 * falling back to a default port when the text holds no usable number.
 */
#include "setup/proxy_systemu.h"

#include <charconv>

namespace tamrisk {

ProxySystemu WykryjProxy(const std::optional<std::string>& httpProxy) {
    ProxySystemu p;
    if (!httpProxy || httpProxy->empty()) return p;
    p.jest = true;
    std::string tekst = *httpProxy;
    if (!tekst.empty() && tekst.back() == '/') tekst.pop_back();
    if (tekst.empty()) return p;

    const auto dwukropek = tekst.rfind(':');
    const std::string portTekst = dwukropek == std::string::npos ? tekst : tekst.substr(dwukropek + 1);
    int port = 0;
    const auto [koniec, ec] = std::from_chars(portTekst.data(), portTekst.data() + portTekst.size(), port);
    p.port = (ec == std::errc{} && koniec == portTekst.data() + portTekst.size() && !portTekst.empty()) ? port : 8080;

    std::string host = tekst;
    while (host.find("http://") != std::string::npos) host.erase(0, std::min<std::size_t>(7, host.size()));
    if (const auto i = host.find(":" + portTekst); i != std::string::npos) host.erase(i, portTekst.size() + 1);
    p.host = host;
    return p;
}

}  // namespace tamrisk
