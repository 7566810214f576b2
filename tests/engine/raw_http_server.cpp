/*
 * Runs a loopback HTTP responder on its own thread. The constructor binds a port picked by the
 * kernel, writes that port into each `{port}` of the canned replies and starts Obsluz, which
 * serves one connection per reply, in order. Each request is read until its head and any
 * Content-Length body have arrived, then stored under the mutex for zapytania(), answered and
 * closed.
 */
#include "raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tamrisk::test {

SurowySerwer::SurowySerwer(std::vector<std::string> odpowiedzi) : odpowiedzi_(std::move(odpowiedzi)) {
    gniazdo_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    // Port 0 lets the kernel choose a free port, and getsockname below reads the chosen one back.
    if (::bind(gniazdo_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(gniazdo_, 8) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t d = sizeof a;
    ::getsockname(gniazdo_, reinterpret_cast<sockaddr*>(&a), &d);
    port_ = ntohs(a.sin_port);
    for (auto& o : odpowiedzi_) {
        for (auto p = o.find("{port}"); p != std::string::npos; p = o.find("{port}"))
            o.replace(p, 6, std::to_string(port_));
    }
    watek_ = std::thread([this] { Obsluz(); });
}

// The listening socket is shut down before the join, so that a poll or accept waiting in Obsluz
// can return instead of running out its timeout.
SurowySerwer::~SurowySerwer() {
    ::shutdown(gniazdo_, SHUT_RDWR);
    ::close(gniazdo_);
    if (watek_.joinable()) watek_.join();
}

std::vector<std::string> SurowySerwer::zapytania() {
    std::lock_guard l(mutex_);
    return zapytania_;
}

void SurowySerwer::Obsluz() {
    for (const auto& odpowiedz : odpowiedzi_) {
        pollfd p{gniazdo_, POLLIN, 0};
        // If no client connects within 15 s, or poll fails, serving stops and the remaining
        // replies are never sent.
        if (::poll(&p, 1, 15000) <= 0) return;
        const int k = ::accept(gniazdo_, nullptr, nullptr);
        if (k < 0) return;
        std::string z;
        char bufor[4096];
        std::size_t potrzeba = std::string::npos;
        // Reading continues until the expected size is known and reached. For example, a head
        // ending at offset 120 with Content-Length: 9 needs 120 + 4 + 9 = 133 bytes. After 5 s of
        // silence, or when the peer closes, whatever has arrived is kept.
        while (potrzeba == std::string::npos || z.size() < potrzeba) {
            pollfd pk{k, POLLIN, 0};
            if (::poll(&pk, 1, 5000) <= 0) break;
            const ssize_t n = ::recv(k, bufor, sizeof bufor, 0);
            if (n <= 0) break;
            z.append(bufor, static_cast<std::size_t>(n));
            const auto koniec = z.find("\r\n\r\n");
            if (potrzeba == std::string::npos && koniec != std::string::npos) {
                std::size_t dlugosc = 0;
                const auto cl = z.find("Content-Length: ");
                // Only a Content-Length inside the head counts. Without one, the body is taken as
                // empty.
                if (cl != std::string::npos && cl < koniec) dlugosc = std::strtoul(z.c_str() + cl + 16, nullptr, 10);
                potrzeba = koniec + 4 + dlugosc;
            }
        }
        {
            std::lock_guard l(mutex_);
            zapytania_.push_back(z);
        }
        ::send(k, odpowiedz.data(), odpowiedz.size(), MSG_NOSIGNAL);
        ::shutdown(k, SHUT_WR);
        ::close(k);
    }
}

}  // namespace tamrisk::test
