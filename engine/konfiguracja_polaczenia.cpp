/*
 * Parses the proxy port text and builds one libcurl share object whose cookie data is shared by
 * every easy handle attached to it. The lock and unlock callbacks each pick one of three mutexes
 * by the kind of data curl is guarding. The constructor calls GlobalnyCurl before curl_share_init.
 * If init fails, the handle stays null and uchwyt() returns null.
 */
#include "engine/konfiguracja_polaczenia.h"

#include <charconv>
#include <mutex>

#include <curl/curl.h>

namespace tamrisk {

std::uint16_t PortProxyZTekstu(std::string_view tekst) {
    std::uint16_t port = 0;
    const auto* koniec = tekst.data() + tekst.size();
    const auto [ptr, ec] = std::from_chars(tekst.data(), koniec, port);
    // Empty text, a non-number, a value above 65535 (from_chars reports out of range) or trailing
    // characters such as "80x" all give 8080, while "0" gives 0.
    if (tekst.empty() || ec != std::errc{} || ptr != koniec) return 8080;
    return port;
}

void GlobalnyCurl();  // klient_serwera.cpp

struct MagazynCiasteczek::Stan {
    CURLSH* share = nullptr;
    std::mutex cookies;
    std::mutex dns;
    std::mutex inne;

    std::mutex& blokada(curl_lock_data dane) {
        if (dane == CURL_LOCK_DATA_COOKIE) return cookies;
        if (dane == CURL_LOCK_DATA_DNS) return dns;
        return inne;
    }
};

namespace {

void Zablokuj(CURL*, curl_lock_data dane, curl_lock_access, void* wsk) {
    static_cast<MagazynCiasteczek::Stan*>(wsk)->blokada(dane).lock();
}

void Odblokuj(CURL*, curl_lock_data dane, void* wsk) {
    static_cast<MagazynCiasteczek::Stan*>(wsk)->blokada(dane).unlock();
}

}  // namespace

MagazynCiasteczek::MagazynCiasteczek() : stan_(std::make_unique<Stan>()) {
    GlobalnyCurl();
    stan_->share = curl_share_init();
    if (stan_->share == nullptr) return;
    curl_share_setopt(stan_->share, CURLSHOPT_LOCKFUNC, Zablokuj);
    curl_share_setopt(stan_->share, CURLSHOPT_UNLOCKFUNC, Odblokuj);
    // The callbacks cast this pointer back to Stan; the unique_ptr keeps Stan at one address for
    // the object's whole life.
    curl_share_setopt(stan_->share, CURLSHOPT_USERDATA, stan_.get());
    curl_share_setopt(stan_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

MagazynCiasteczek::~MagazynCiasteczek() {
    if (stan_->share != nullptr) curl_share_cleanup(stan_->share);
}

void* MagazynCiasteczek::uchwyt() const { return stan_->share; }

}  // namespace tamrisk
