/*
 * Implements KlientSerwera's three request operations over libcurl, all routed through Wyslij,
 * which builds a multipart POST on a fresh easy handle and streams the body to a caller-supplied
 * sink. A Transfer object on Wyslij's stack is the shared state of libcurl's write and progress
 * callbacks. It enforces the byte limit and the silence time-out, drives progress reporting, and
 * records why it stopped a transfer. The public calls differ only in the limit they pass, whether
 * progress is reported, and where the bytes go: a returned string, a caller's stream restored on
 * failure, or a file removed on failure.
 */
#include "engine/klient_serwera.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <system_error>

#include <curl/curl.h>

namespace tamrisk {

// libcurl's process set-up, done once before the first handle of any thread.
void GlobalnyCurl() {
    // A function-local static runs the init exactly once, even when first reached from several
    // threads at once; its result is otherwise ignored.
    static const bool gotowy = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)gotowy;
}

namespace {

// Deleters for unique_ptr, so the easy handle, the MIME form and the header list are freed on
// every return path of Wyslij.
struct UsunEasy {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct UsunMime {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct UsunListe {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

// State of one transfer, reached from libcurl's callbacks.
struct KlientSerwera::Transfer {
    const std::function<bool(const char*, std::size_t)>* odbior = nullptr;
    const Obserwator* obserwator = nullptr;
    CURL* uchwyt = nullptr;
    std::uint64_t limit = 0;
    std::uint64_t odebrane = 0;
    bool postep = false;
    bool maksPodany = false;
    // Start at -1 so the first progress call always counts as movement.
    curl_off_t ostatniePobrane = -1;
    curl_off_t ostatnieWyslane = -1;
    // Moment of the last observed movement; the silence time-out counts from here.
    std::chrono::steady_clock::time_point ostatniBajt = std::chrono::steady_clock::now();
    std::chrono::milliseconds ciszaMaks{kCiszaMaks};
    // Set by a callback when it stops the transfer; Wyslij prefers it over libcurl's own message.
    std::string powodPrzerwania;

    static std::size_t Zapis(char* dane, std::size_t rozmiar, std::size_t ile, void* wsk) {
        auto* t = static_cast<Transfer*>(wsk);
        const std::size_t n = rozmiar * ile;
        // With limit 1000 and 900 bytes received, a 200-byte chunk gives 1100 > 1000, so the
        // transfer fails and none of that chunk reaches the sink.
        if (t->odebrane + n > t->limit) {
            t->powodPrzerwania = "Reply larger than " + std::to_string(t->limit) + " bytes";
            return 0;  // makes libcurl fail the transfer with a write error
        }
        t->odebrane += n;
        // A sink returning false, such as a failed file write, stops the transfer the same way.
        if (!(*t->odbior)(dane, n)) {
            t->powodPrzerwania = "Cannot store the reply";
            return 0;
        }
        return n;
    }

    // Called by libcurl about once a second and whenever data moves. Implements
    // the silence time-out: only after the request has been handed to the server
    // (the operating system's connect time-out governs before that).
    static int Postep(void* wsk, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
        auto* t = static_cast<Transfer*>(wsk);
        const auto teraz = std::chrono::steady_clock::now();
        curl_off_t przedTransferem = 0;
        // A pretransfer time of 0 means the request is not yet sent, so the silence clock keeps
        // resetting until it is.
        curl_easy_getinfo(t->uchwyt, CURLINFO_PRETRANSFER_TIME_T, &przedTransferem);
        if (przedTransferem == 0 || dlNow != t->ostatniePobrane || ulNow != t->ostatnieWyslane) {
            t->ostatniBajt = teraz;
        } else if (teraz - t->ostatniBajt >= t->ciszaMaks) {
            t->powodPrzerwania = "Read timed out.";
            return 1;
        }
        if (t->postep) {
            // The total is reported once, the first time the server announces a size; positions
            // are reported only when the downloaded count changed.
            if (!t->maksPodany && dlTotal > 0) {
                t->maksPodany = true;
                if (t->obserwator->maksPostepu) t->obserwator->maksPostepu(dlTotal);
            }
            if (dlNow != t->ostatniePobrane && t->obserwator->pozycjaPostepu)
                t->obserwator->pozycjaPostepu(dlNow);
        }
        t->ostatniePobrane = dlNow;
        t->ostatnieWyslane = ulNow;
        return 0;
    }
};

KlientSerwera::KlientSerwera(KonfiguracjaPolaczenia konfiguracja, Obserwator obserwator)
    : konfiguracja_(std::move(konfiguracja)), obserwator_(std::move(obserwator)) {
    GlobalnyCurl();
}

WynikOperacji KlientSerwera::Wyslij(std::string_view sciezka, const Formularz& pola, std::uint64_t limit,
                                    bool postep,
                                    const std::function<bool(const char*, std::size_t)>& odbior) {
    std::unique_ptr<CURL, UsunEasy> h(curl_easy_init());
    if (!h) return Blad{"Cannot create the HTTP client"};

    const std::string url = "http://" + konfiguracja_.hostSerwera + std::string(sciezka);
    // libcurl writes its detailed message here; zero-filled so a leading zero byte means it wrote
    // none.
    char bufor[CURL_ERROR_SIZE] = {};

    // Lives on this stack frame, which must outlive curl_easy_perform because the callbacks reach
    // it through a raw pointer.
    Transfer t;
    t.odbior = &odbior;
    t.obserwator = &obserwator_;
    t.uchwyt = h.get();
    t.limit = limit;
    t.postep = postep;
    t.ciszaMaks = konfiguracja_.ciszaMaks;

    std::unique_ptr<curl_mime, UsunMime> mime(curl_mime_init(h.get()));
    for (const auto& pole : pola) {
        curl_mimepart* czesc = curl_mime_addpart(mime.get());
        curl_mime_name(czesc, pole.nazwa.c_str());
        // Size is passed explicitly, so values may contain zero bytes.
        curl_mime_data(czesc, pole.wartosc.data(), pole.wartosc.size());
    }

    std::unique_ptr<curl_slist, UsunListe> naglowki;
    for (const char* n : {"Proxy-Connection: Keep-Alive", "Cache-Control: no-cache", "Pragma: no-cache",
                          "Expect:"}) {
        // release/reset keeps the growing list owned by the unique_ptr; the empty "Expect:" header
        // stops libcurl sending Expect: 100-continue before the body.
        naglowki.reset(curl_slist_append(naglowki.release(), n));
    }

    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, bufor);
    // Keeps libcurl from using signals, which is required when handles run on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Plain HTTP only, also after a redirect: a redirect elsewhere fails the request.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 15L);
    // HTTP error statuses are failures, not replies.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, naglowki.get());
    curl_easy_setopt(c, CURLOPT_REFERER, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::Zapis);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress callbacks must stay on even when no progress is reported, since they carry the
    // silence time-out.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::Postep);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Lets libcurl refuse a reply whose announced size already exceeds the limit; Zapis still caps
    // replies that announce no size.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    // Proxy exactly as configured: when it is off, no proxy at all, whatever
    // http_proxy or no_proxy say in the environment.
    if (konfiguracja_.polaczenie.proxyWlaczone) {
        curl_easy_setopt(c, CURLOPT_PROXY, konfiguracja_.polaczenie.proxyHost.c_str());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(konfiguracja_.polaczenie.proxyPort));
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    } else {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }
    // Cookie engine on, in the program's shared store when there is one.
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");
    if (konfiguracja_.ciasteczka && konfiguracja_.ciasteczka->uchwyt() != nullptr)
        curl_easy_setopt(c, CURLOPT_SHARE, static_cast<CURLSH*>(konfiguracja_.ciasteczka->uchwyt()));

    const CURLcode kod = curl_easy_perform(c);
    if (kod == CURLE_OK) return Sukces();
    // The callback's reason comes first, because an abort from Zapis or Postep surfaces only as a
    // generic write or callback error; then the size code, libcurl's buffer, and last the code's
    // generic text.
    if (!t.powodPrzerwania.empty()) return Blad{t.powodPrzerwania};
    if (kod == CURLE_FILESIZE_EXCEEDED) return Blad{"Reply larger than " + std::to_string(limit) + " bytes"};
    if (bufor[0] != '\0') return Blad{bufor};
    return Blad{curl_easy_strerror(kod)};
}

std::string KlientSerwera::ZapytajSerwer(std::string_view sciezka, const Formularz& pola) {
    std::string wynik = "0";
    std::string odpowiedz;
    const auto wyslane = Wyslij(sciezka, pola, konfiguracja_.limity.tekst, false,
                                [&](const char* d, std::size_t n) {
                                    odpowiedz.append(d, n);
                                    return true;
                                });
    if (!wyslane) {
        if (obserwator_.log) obserwator_.log("EXCEPT Line 1012: " + wyslane.error());
        // Failures come back as text, so callers must tell "ERR : " apart from a real body.
        return "ERR : " + wyslane.error();
    }
    wynik = std::move(odpowiedz);
    return wynik;
}

bool KlientSerwera::PobierzDoStrumienia(std::string_view sciezka, const Formularz& pola, std::string& strumien) {
    // The starting length, so only what this call appended is discarded on failure.
    const auto poczatek = strumien.size();
    const auto wyslane = Wyslij(sciezka, pola, konfiguracja_.limity.archiwum, true,
                                [&](const char* d, std::size_t n) {
                                    strumien.append(d, n);
                                    return true;
                                });
    if (!wyslane) {
        // The caller gets its stream back as it was, never half an archive.
        strumien.resize(poczatek);
        if (obserwator_.log) obserwator_.log("EXCEPT Line 1160: " + wyslane.error());
        return false;
    }
    return true;
}

std::string KlientSerwera::PobierzDoPliku(std::string_view sciezka, const Formularz& pola,
                                          const std::filesystem::path& plik) {
    // The file is truncated before the request, so on failure it is removed rather than left with
    // old or partial content.
    std::ofstream wyjscie(plik, std::ios::binary | std::ios::trunc);
    if (!wyjscie) return "0";
    std::uint64_t zapisane = 0;
    const auto wyslane = Wyslij(sciezka, pola, konfiguracja_.limity.archiwum, true,
                                [&](const char* d, std::size_t n) {
                                    wyjscie.write(d, static_cast<std::streamsize>(n));
                                    zapisane += n;
                                    return static_cast<bool>(wyjscie);
                                });
    // Closed before the check so buffered bytes are flushed and a failed flush also counts as
    // failure.
    wyjscie.close();
    std::error_code ec;
    if (!wyslane || !wyjscie) {
        std::filesystem::remove(plik, ec);
        return "0";
    }
    // A successful but empty body returns "0" and the empty file is kept.
    return zapisane > 0 ? "1" : "0";
}

}  // namespace tamrisk
