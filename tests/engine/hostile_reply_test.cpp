// Replies a hostile server could send: far larger than any real one, or made of
// separators only. They are refused without the memory they would take.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/endpoints.h"
#include "engine/envelope.h"
#include "engine/klient_serwera.h"

namespace tamrisk {
namespace {

// Exactly kMaksPolOdpowiedzi fields, or kMaksWierszyOdpowiedzi rows, pass. One more field or row
// sets zaDuzo, and then the table is empty and saPola false, so a caller never gets a partial
// table.
TEST(WrogaOdpowiedz, SplitStopsAtTheRowAndFieldBounds) {
    const struct {
        const char* nazwa;
        std::string tekst;
        bool zaDuzo;
    } przypadki[] = {
        {"fields up to the bound", std::string(kMaksPolOdpowiedzi, ';') + "\n\r", false},
        {"one field more", std::string(kMaksPolOdpowiedzi + 1, ';'), true},
        {"rows up to the bound", [] {
             std::string t;
             for (std::size_t i = 0; i < kMaksWierszyOdpowiedzi; ++i) t += "a;\n\r";
             return t;
         }(), false},
        {"one row more", [] {
             std::string t;
             // The loop uses <=, so it writes kMaksWierszyOdpowiedzi + 1 row ends, one past the
             // bound, before the trailing "x".
             for (std::size_t i = 0; i <= kMaksWierszyOdpowiedzi; ++i) t += "\n\r";
             return t + "x";
         }(), true},
    };
    for (const auto& p : przypadki) {
        const auto w = RozbijOdpowiedz(p.tekst);
        EXPECT_EQ(w.zaDuzo, p.zaDuzo) << p.nazwa;
        if (p.zaDuzo) {
            EXPECT_TRUE(w.tabela.empty()) << p.nazwa;
            EXPECT_FALSE(w.saPola) << p.nazwa;
        } else {
            EXPECT_TRUE(w.saPola) << p.nazwa;
        }
    }
}

// The all-zero digest makes a mismatch certain. The logged excerpt must stay under
// kMaksWycinkaLogu + 200 bytes however large the reply is. It still reports the full size: 1048576
// bytes less the two that are left out of the check gives 1048574.
TEST(WrogaOdpowiedz, DigestMismatchLogsABoundedExcerpt) {
    const std::string odpowiedz = "00000000000000000000000000000000\n\r" + std::string(1 << 20, 'x');
    std::string linia;
    EXPECT_TRUE(SprawdzMD5(odpowiedz, 1, [&](const std::string& l) {
        if (l.rfind("MD5 Err", 0) == 0) linia = l;
    }));
    ASSERT_FALSE(linia.empty());
    EXPECT_LT(linia.size(), kMaksWycinkaLogu + 200);
    EXPECT_NE(linia.find("... (1048574 bajtów)"), std::string::npos);
}

// A server that announces 256 MiB and sends ";" until the client hangs up.
class SerwerBezKonca {
public:
    // sin_port is left 0 so the kernel picks a free loopback port, which getsockname reads back.
    // On any failure port_ stays 0, and the test asserts against that.
    SerwerBezKonca() {
        gniazdo_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t d = sizeof a;
        if (::bind(gniazdo_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(gniazdo_, 4) != 0 ||
            ::getsockname(gniazdo_, reinterpret_cast<sockaddr*>(&a), &d) != 0) {
            return;
        }
        port_ = ntohs(a.sin_port);
        // Serves a single connection. It reads until the blank line that ends the request headers,
        // sends a header announcing 268435456 bytes, then streams 64 KiB blocks of ';'. It stops
        // when everything is sent or when send fails after the client closes; MSG_NOSIGNAL turns
        // that closed peer into an error return instead of SIGPIPE.
        watek_ = std::thread([this] {
            const int k = ::accept(gniazdo_, nullptr, nullptr);
            if (k < 0) return;
            std::string zapytanie;
            char b[4096];
            while (zapytanie.find("\r\n\r\n") == std::string::npos) {
                const auto n = ::recv(k, b, sizeof b, 0);
                if (n <= 0) break;
                zapytanie.append(b, static_cast<std::size_t>(n));
            }
            const std::string glowa =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 268435456\r\nConnection: close\r\n\r\n";
            ::send(k, glowa.data(), glowa.size(), MSG_NOSIGNAL);
            const std::string blok(1 << 16, ';');
            for (std::size_t wyslane = 0; wyslane < (std::size_t{256} << 20); wyslane += blok.size()) {
                if (::send(k, blok.data(), blok.size(), MSG_NOSIGNAL) <= 0) break;
            }
            ::close(k);
        });
    }
    // shutdown comes before join so that a thread still waiting in accept can return instead of
    // blocking the destructor.
    ~SerwerBezKonca() {
        ::shutdown(gniazdo_, SHUT_RDWR);
        if (watek_.joinable()) watek_.join();
        ::close(gniazdo_);
    }
    int port() const { return port_; }

private:
    int gniazdo_ = -1;
    int port_ = 0;
    std::thread watek_;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizer builds reserve far more address space than the 1 GiB cap, so this macro makes the test
// skip.
#define TAMRISK_BEZ_LIMITU_PAMIECI 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAMRISK_BEZ_LIMITU_PAMIECI 1
#endif
#endif

// Run in a child process whose address space is capped at 1 GiB: the reply is cut at
// the text limit, and the largest accepted reply made of separators only is split
// without a string per separator.
TEST(WrogaOdpowiedz, HugeReplyIsRefusedWithinAMemoryLimit) {
#ifdef TAMRISK_BEZ_LIMITU_PAMIECI
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#else
    SerwerBezKonca serwer;
    ASSERT_NE(serwer.port(), 0);
    // The work runs in a forked child so that setrlimit caps only the child; the parent reads the
    // verdict from the exit status.
    const pid_t dziecko = ::fork();
    ASSERT_GE(dziecko, 0);
    if (dziecko == 0) {
        const rlim_t gigabajt = rlim_t{1} << 30;
        const rlimit limit{gigabajt, gigabajt};
        // Exit codes: 3 when the limit cannot be set, 1 when the reply is not refused as too
        // large, 2 when the splitter misses zaDuzo, and 0 on success. _exit leaves gtest's and
        // static cleanup to the parent.
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        KonfiguracjaPolaczenia k;
        k.hostSerwera = "127.0.0.1:" + std::to_string(serwer.port());
        KlientSerwera klient(k);
        const std::string odp = klient.ZapytajSerwer(endpoint::kLstInw, endpoint::LstInw());
        if (odp.rfind("ERR : Reply larger than", 0) != 0) ::_exit(1);
        // Every ';' starts a field, so a text this long passes the field bound. zaDuzo must come
        // back before the split uses up the capped memory.
        const auto w = RozbijOdpowiedz(std::string(LimityOdpowiedzi{}.tekst, ';'));
        ::_exit(w.zaDuzo ? 0 : 2);
    }
    int stan = 0;
    ASSERT_EQ(::waitpid(dziecko, &stan, 0), dziecko);
    // A signal instead of an exit means the child crashed, and the message reports the signal
    // number.
    ASSERT_TRUE(WIFEXITED(stan)) << "ended by signal " << WTERMSIG(stan);
    EXPECT_EQ(WEXITSTATUS(stan), 0);
#endif
}

}  // namespace
}  // namespace tamrisk
