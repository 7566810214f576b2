/*
 * Runs a SerwerDanych inside the test process over one shared generated data set. The constructor
 * binds the port first, so port and host are ready when it returns, and then runs Sluchaj on a
 * thread. The destructor calls Zatrzymaj before joining that thread. Awaria sends a control
 * request through KlientSerwera to arm faults.
 */
#include "tests/support/serwer_testowy.h"

#include <gtest/gtest.h>

#include "engine/klient_serwera.h"
#include "tools/dataserver/generator.h"

namespace tamrisk::test {

const dataserver::DanePrzykladowe& SerwerTestowy::Dane() {
    // Generated once with default options, and rethrown as an exception if generation fails.
    static const dataserver::DanePrzykladowe dane = [] {
        auto d = dataserver::Generuj({});
        if (!d) throw std::runtime_error(d.error());
        return std::move(d).value();
    }();
    return dane;
}

SerwerTestowy::SerwerTestowy(dataserver::OpcjeSerwera opcje, int naPorcie)
    : serwer_(std::make_unique<dataserver::SerwerDanych>(Dane(), std::move(opcje))) {
    // Binding happens before the thread starts, so a client can connect as soon as construction
    // ends.
    auto port = serwer_->Zwiaz(naPorcie);
    if (!port) throw std::runtime_error(port.error());
    port_ = *port;
    host_ = "127.0.0.1:" + std::to_string(port_);
    watek_ = std::thread([this] { (void)serwer_->Sluchaj(); });
}

SerwerTestowy::~SerwerTestowy() {
    // Zatrzymaj must come first so Sluchaj returns and join does not block.
    serwer_->Zatrzymaj();
    if (watek_.joinable()) watek_.join();
}

void SerwerTestowy::Awaria(const std::string& koncowka, const std::string& tryb, int ile) {
    KonfiguracjaPolaczenia k;
    k.hostSerwera = host_;
    KlientSerwera klient(k);
    const std::string odp =
        klient.ZapytajSerwer("/control/fault", {{"endpoint", koncowka}, {"mode", tryb}, {"count", std::to_string(ile)}});
    // rfind at position 0 tests for an "ERR" prefix only. The ASSERT returns from this function,
    // not from the calling test.
    ASSERT_EQ(odp.rfind("ERR", 0), std::string::npos) << odp;
}

}  // namespace tamrisk::test
