#pragma once

// The sample data server, in this process, on a free loopback port. The data set is
// generated once per test program; each fixture object serves its own copy.

#include <string>
#include <thread>

#include "tools/dataserver/model.h"
#include "tools/dataserver/serwer.h"

namespace tamrisk::test {

class SerwerTestowy {
public:
    // `port` 0 picks a free one; another number serves again where a stopped server was.
    explicit SerwerTestowy(dataserver::OpcjeSerwera opcje = {}, int port = 0);
    ~SerwerTestowy();
    SerwerTestowy(const SerwerTestowy&) = delete;
    SerwerTestowy& operator=(const SerwerTestowy&) = delete;

    // "127.0.0.1:<port>"
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Arms a fault for the next `ile` requests of an endpoint ("LstIdx_portfele", "cisza").
    void Awaria(const std::string& koncowka, const std::string& tryb, int ile = 1);

    static const dataserver::DanePrzykladowe& Dane();

private:
    std::unique_ptr<dataserver::SerwerDanych> serwer_;
    std::thread watek_;
    std::string host_;
    int port_ = 0;
};

}  // namespace tamrisk::test
