#pragma once

// A one-thread HTTP responder on 127.0.0.1 for checking what the client puts on the
// wire: it records each request as received and answers with canned replies, in order.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrisk::test {

class SurowySerwer {
public:
    // One reply per expected connection; `{port}` in a reply is replaced by the port.
    explicit SurowySerwer(std::vector<std::string> odpowiedzi);
    ~SurowySerwer();
    SurowySerwer(const SurowySerwer&) = delete;
    SurowySerwer& operator=(const SurowySerwer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The requests received so far (head and body as bytes).
    std::vector<std::string> zapytania();

private:
    void Obsluz();

    int gniazdo_ = -1;
    int port_ = 0;
    std::vector<std::string> odpowiedzi_;
    std::mutex mutex_;
    std::vector<std::string> zapytania_;
    std::thread watek_;
};

}  // namespace tamrisk::test
