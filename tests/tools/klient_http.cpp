/*
 * Small libcurl client for tests that post forms to a server on the loopback address, plus parsers
 * for the reply formats. Wyslij and Steruj each build an easy handle, set the URL and body, then
 * hand it to Wykonaj. Wykonaj sets the common options, runs the transfer and collects the code,
 * status, body, redirect target and announced length into one OdpowiedzHttp. RozlozKoperte checks
 * and splits a digest-prefixed envelope, and WierszeTabeli and LinieCrLf cut its payload into rows
 * or lines. Each handle lives only for one call.
 */
#include "tests/tools/klient_http.h"

#include <memory>

namespace tamrisk::test {

namespace {

// Deleters let unique_ptr free libcurl objects on every return path.
struct ZamknijCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ZamknijMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ZamknijListe {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl write callback: appends each chunk to the std::string given as WRITEDATA and reports the
// whole chunk as consumed, so the transfer never aborts for a short write.
size_t Dopisz(char* dane, size_t rozmiar, size_t n, void* cel) {
    static_cast<std::string*>(cel)->append(dane, rozmiar * n);
    return rozmiar * n;
}

OdpowiedzHttp Wykonaj(CURL* c, OpcjeKlienta opcje) {
    OdpowiedzHttp o;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Dopisz);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &o.cialo);
    // Redirects are off by default, so a test sees the 3xx status and the Location target itself.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, opcje.przekierowania ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, opcje.limitMs);
    // Keeps libcurl from using signals for timeouts, which matters when requests run on threads
    // other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Bypasses any proxy set in the environment, so loopback requests reach the test server
    // directly.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    // A transport failure shows up here; status then stays 0 unless a response arrived.
    o.kod = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &o.status);
    char* lok = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &lok) == CURLE_OK && lok) o.lokalizacja = lok;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &o.zapowiedzianaDlugosc);
    return o;
}

}  // namespace

OdpowiedzHttp Wyslij(int port, const std::string& sciezka, const PolaFormularza& pola, OpcjeKlienta opcje) {
    std::unique_ptr<CURL, ZamknijCurl> c{curl_easy_init()};
    // Declared after the easy handle, so it is freed first; the form must stay alive through the
    // transfer that Wykonaj runs.
    std::unique_ptr<curl_mime, ZamknijMime> mime{curl_mime_init(c.get())};
    for (const auto& [nazwa, wartosc] : pola) {
        curl_mimepart* czesc = curl_mime_addpart(mime.get());
        curl_mime_name(czesc, nazwa.c_str());
        // The explicit size keeps values with embedded NUL bytes whole.
        curl_mime_data(czesc, wartosc.data(), wartosc.size());
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + sciezka;
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.get(), CURLOPT_MIMEPOST, mime.get());
    return Wykonaj(c.get(), opcje);
}

OdpowiedzHttp Steruj(int port, const std::string& sciezka, const std::string& pola) {
    std::unique_ptr<CURL, ZamknijCurl> c{curl_easy_init()};
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + sciezka;
    curl_easy_setopt(c.get(), CURLOPT_URL, url.c_str());
    // The state query is the one path sent without a body, so libcurl issues a GET for it instead
    // of a POST.
    if (sciezka != "/control/state") {
        curl_easy_setopt(c.get(), CURLOPT_POSTFIELDS, pola.c_str());
    }
    return Wykonaj(c.get(), {});
}

Koperta RozlozKoperte(const std::string& cialo) {
    Koperta k;
    const std::string kKoniec = "<END>";
    // 34 is the 32-digit digest plus the two-byte LF CR separator. With "<END>" added, the
    // shortest valid body is 39 bytes, and its payload is empty.
    if (cialo.size() < 34 + kKoniec.size() || cialo.compare(32, 2, "\n\r") != 0 ||
        cialo.compare(cialo.size() - kKoniec.size(), kKoniec.size(), kKoniec) != 0) {
        return k;
    }
    k.skrot = cialo.substr(0, 32);
    for (char c : k.skrot) {
        // Lower-case hex digits are rejected, so poprawna stays false.
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return k;
    }
    // Example: a 45-byte body gives a payload of 45 - 34 - 5 = 6 bytes.
    k.tresc = cialo.substr(34, cialo.size() - 34 - kKoniec.size());
    k.poprawna = true;
    return k;
}

std::vector<std::vector<std::string>> WierszeTabeli(const std::string& tresc) {
    std::vector<std::vector<std::string>> wiersze;
    std::size_t start = 0;
    while (start < tresc.size()) {
        std::size_t koniec = tresc.find("\n\r", start);
        if (koniec == std::string::npos) koniec = tresc.size();
        const std::string linia = tresc.substr(start, koniec - start);
        std::vector<std::string> pola;
        std::size_t p = 0;
        // Every ';' closes a field, so "a;b;" yields two fields and nothing left over.
        for (std::size_t q; (q = linia.find(';', p)) != std::string::npos; p = q + 1) {
            pola.push_back(linia.substr(p, q - p));
        }
        // A tail with no closing ';' is kept but marked, so it fails any exact-field comparison.
        // "a;b" gives ["a", "<bez średnika>b"].
        if (p != linia.size()) pola.push_back("<bez średnika>" + linia.substr(p));
        wiersze.push_back(std::move(pola));
        // After the last row, start lands beyond the size (koniec + 2), which ends the loop. An
        // empty payload gives no rows.
        start = koniec + 2;
    }
    return wiersze;
}

std::vector<std::string> LinieCrLf(const std::string& tresc) {
    std::vector<std::string> linie;
    std::size_t start = 0;
    // Only text followed by CR LF becomes a line; a trailing fragment without it is silently
    // dropped.
    for (std::size_t k; (k = tresc.find("\r\n", start)) != std::string::npos; start = k + 2) {
        linie.push_back(tresc.substr(start, k - start));
    }
    return linie;
}

}  // namespace tamrisk::test
