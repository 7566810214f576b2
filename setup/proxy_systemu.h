#pragma once

// The system proxy detection of the connection page. The desktop's proxy setting here
// is the http_proxy environment variable (empty or unset: no proxy).

#include <optional>
#include <string>

namespace tamrisk {

struct ProxySystemu {
    bool jest = false;  // a proxy is set
    std::string host;
    int port = 0;
};

// From the variable's text: the port is what follows the last ':' (the whole text when
// there is none), 8080 when that is not a whole number; the host is the text from which
// the first seven characters are cut while it still holds "http://", and then the first
// ":" + port text. One trailing '/' (usual in http_proxy, never in the Windows value) is
// dropped first.
ProxySystemu WykryjProxy(const std::optional<std::string>& httpProxy);

}  // namespace tamrisk
