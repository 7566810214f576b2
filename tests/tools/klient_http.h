#pragma once

#include <curl/curl.h>

#include <string>
#include <utility>
#include <vector>

namespace tamrisk::test {

using PolaFormularza = std::vector<std::pair<std::string, std::string>>;

struct OdpowiedzHttp {
    CURLcode kod = CURLE_OK;
    long status = 0;
    std::string cialo;
    std::string lokalizacja;          // Location header of a redirect
    curl_off_t zapowiedzianaDlugosc = -1;  // Content-Length, -1 when none
};

struct OpcjeKlienta {
    bool przekierowania = false;
    long limitMs = 60000;
};

// An independent client for the sample server: libcurl, multipart/form-data with one
// part per field, in order, as the system's own requests look.
OdpowiedzHttp Wyslij(int port, const std::string& sciezka, const PolaFormularza& pola, OpcjeKlienta opcje = {});
// A control request: form-urlencoded POST (GET for /control/state).
OdpowiedzHttp Steruj(int port, const std::string& sciezka, const std::string& pola = "");

// A text reply taken apart: digest line, payload, whether "<END>" closed it.
struct Koperta {
    bool poprawna = false;  // 32 upper-case hex digits, LF, CR, ..., "<END>" at the very end
    std::string skrot;
    std::string tresc;
};
Koperta RozlozKoperte(const std::string& cialo);

// Table payload rows: split at LF CR; each row's fields (every field must be followed by ";").
std::vector<std::vector<std::string>> WierszeTabeli(const std::string& tresc);
// Line payloads of get_dat/get_prf: split at CR LF (the last, unterminated, part dropped).
std::vector<std::string> LinieCrLf(const std::string& tresc);

}  // namespace tamrisk::test
