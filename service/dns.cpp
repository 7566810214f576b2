/*
 * Builds a DNS query for an A record, checks replies for one, parses DNS server addresses and runs
 * one asynchronous reachability test over UDP. TestDns::Start sends the packet from ZapytanieDnsA
 * on a connected socket, Czytaj judges incoming datagrams with OdpowiedzMaRekordA, and every
 * outcome (reply, timeout, socket error, bad input) ends in Koniec. The random id_ chosen by Start
 * is shared with Czytaj to match the reply to the query.
 */
#include "service/dns.h"

#include <QRandomGenerator>

#include <algorithm>

namespace tamrisk {

namespace {

// Big-endian 16-bit value at offset o; the caller must make sure o + 1 lies inside p.
std::uint16_t U16(std::string_view p, std::size_t o) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(p[o]) << 8) | static_cast<unsigned char>(p[o + 1]));
}

// Moves `o` past a (possibly compressed) name; false when it leaves the packet.
bool PominNazwe(std::string_view p, std::size_t& o) {
    // A name that has no terminator within 128 labels is rejected.
    for (int etykiety = 0; etykiety < 128; ++etykiety) {
        if (o >= p.size()) return false;
        const auto d = static_cast<unsigned char>(p[o]);
        if (d == 0) {
            ++o;
            return true;
        }
        if ((d & 0xC0) == 0xC0) {  // a pointer ends the name
            if (o + 2 > p.size()) return false;
            o += 2;
            return true;
        }
        // Top bits 01 or 10 are neither a length nor a pointer, so the name is rejected.
        if ((d & 0xC0) != 0) return false;
        // A label with length byte d takes 1 + d bytes, so "\x03www" moves o by 4. The check at
        // the top of the next turn catches a label that runs past the end.
        o += 1 + d;
    }
    return false;
}

}  // namespace

std::optional<std::string> ZapytanieDnsA(std::string_view nazwa, std::uint16_t id) {
    // A trailing dot is dropped, so "example.com." and "example.com" give the same packet.
    if (!nazwa.empty() && nazwa.back() == '.') nazwa.remove_suffix(1);
    if (nazwa.empty() || nazwa.size() > 253) return std::nullopt;
    std::string p;
    // Header: the id in big-endian order, flags 0x0100 (recursion desired), one question, and zero
    // answer, authority and additional counts.
    p += static_cast<char>(id >> 8);
    p += static_cast<char>(id & 0xff);
    p += '\x01';  // RD
    p += '\x00';
    p += std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8);  // 1 question
    std::size_t poczatek = 0;
    // Each label is written as a length byte followed by its bytes, so "a.bc" becomes \x01a\x02bc.
    // An empty label, from ".." or a leading dot, rejects the name. The loop ends once poczatek
    // passes the end after the last label.
    while (poczatek <= nazwa.size()) {
        auto kropka = nazwa.find('.', poczatek);
        if (kropka == std::string_view::npos) kropka = nazwa.size();
        const auto etykieta = nazwa.substr(poczatek, kropka - poczatek);
        if (etykieta.empty() || etykieta.size() > 63) return std::nullopt;
        p += static_cast<char>(etykieta.size());
        p += etykieta;
        poczatek = kropka + 1;
    }
    p += '\0';
    p += std::string("\x00\x01\x00\x01", 4);  // A, IN
    return p;
}

bool OdpowiedzMaRekordA(std::string_view p, std::uint16_t id) {
    if (p.size() < 12 || U16(p, 0) != id) return false;
    const auto flagi = U16(p, 2);
    // The QR bit must be set and RCODE (the low four bits) must be zero.
    if ((flagi & 0x8000) == 0 || (flagi & 0x000F) != 0) return false;  // not a reply, or an error
    const std::uint16_t pytania = U16(p, 4);
    const std::uint16_t odpowiedzi = U16(p, 6);
    std::size_t o = 12;
    // Each question is a name followed by 4 bytes of type and class.
    for (unsigned i = 0; i < pytania; ++i) {
        if (!PominNazwe(p, o) || o + 4 > p.size()) return false;
        o += 4;
    }
    for (unsigned i = 0; i < odpowiedzi; ++i) {
        // Each answer is a name followed by 10 fixed bytes: type at 0, class at 2, TTL at 4 and
        // data length at 8.
        if (!PominNazwe(p, o) || o + 10 > p.size()) return false;
        const auto typ = U16(p, o);
        const auto klasa = U16(p, o + 2);
        const auto dlugosc = U16(p, o + 8);
        o += 10;
        if (o + dlugosc > p.size()) return false;
        // Type 1 is A and class 1 is IN. Other records, such as a preceding CNAME, are skipped by
        // their data length.
        if (typ == 1 && klasa == 1 && dlugosc == 4) return true;
        o += dlugosc;
    }
    return false;
}

std::optional<AdresSerwera> CzytajAdresSerweraDns(std::string_view tekst) {
    std::string adres(tekst);
    std::optional<std::string> port;
    // "[::1]:5353" gives "::1" and port "5353". Exactly one colon means an address with a port.
    // More colons mean a bare IPv6 address such as "::1", which keeps port 53.
    if (!adres.empty() && adres.front() == '[') {
        const auto z = adres.find(']');
        if (z == std::string::npos) return std::nullopt;
        if (z + 1 < adres.size()) {
            if (adres[z + 1] != ':') return std::nullopt;
            port = adres.substr(z + 2);
        }
        adres = adres.substr(1, z - 1);
    } else if (std::count(adres.begin(), adres.end(), ':') == 1) {
        const auto d = adres.find(':');
        port = adres.substr(d + 1);
        adres.resize(d);
    }
    AdresSerwera w;
    if (!w.adres.setAddress(QString::fromStdString(adres))) return std::nullopt;
    if (port) {
        bool ok = false;
        const uint n = QString::fromStdString(*port).toUInt(&ok);
        // The port must be decimal 1..65535.
        if (!ok || n == 0 || n > 65535) return std::nullopt;
        w.port = static_cast<std::uint16_t>(n);
    }
    return w;
}

std::string NazwaHostaSerwera(std::string_view s) {
    if (!s.empty() && s.front() == '[') {
        const auto z = s.find(']');
        // An unclosed "[abc" still yields "abc", because substr with npos takes the rest.
        return std::string(s.substr(1, z == std::string_view::npos ? std::string_view::npos : z - 1));
    }
    if (std::count(s.begin(), s.end(), ':') == 1) return std::string(s.substr(0, s.find(':')));
    return std::string(s);
}

TestDns::TestDns(QObject* rodzic) : QObject(rodzic) {
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] { Koniec(false); });
    connect(&gniazdo_, &QUdpSocket::readyRead, this, &TestDns::Czytaj);
    // A port nobody listens on answers with an ICMP error: no need to wait.
    connect(&gniazdo_, &QUdpSocket::errorOccurred, this, [this] { Koniec(false); });
}

void TestDns::Start(const std::string& host, const std::string& serwerDns, int limitMs) {
    trwa_ = true;
    const QString nazwa = QString::fromStdString(host);
    // Koniec is deferred through the event loop, so zakonczony always arrives after Start returns.
    if (QHostAddress adres; adres.setAddress(nazwa)) {
        QTimer::singleShot(0, this, [this] { Koniec(true); });
        return;
    }
    const auto serwer = CzytajAdresSerweraDns(serwerDns);
    id_ = static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(65536));
    const auto pakiet = ZapytanieDnsA(host, id_);
    if (!serwer || !pakiet) {
        QTimer::singleShot(0, this, [this] { Koniec(false); });
        return;
    }
    // Drops any socket state left over from a previous test before connecting again.
    gniazdo_.abort();
    gniazdo_.connectToHost(serwer->adres, serwer->port);
    if (gniazdo_.write(pakiet->data(), static_cast<qint64>(pakiet->size())) < 0) {
        QTimer::singleShot(0, this, [this] { Koniec(false); });
        return;
    }
    limit_.start(limitMs);
}

void TestDns::Czytaj() {
    while (gniazdo_.hasPendingDatagrams()) {
        QByteArray d(static_cast<qsizetype>(std::max<qint64>(gniazdo_.pendingDatagramSize(), 0)), '\0');
        const qint64 n = gniazdo_.read(d.data(), d.size());
        if (n < 0) continue;
        const std::string_view p(d.constData(), static_cast<std::size_t>(n));
        // A datagram with a foreign id is discarded and the wait goes on. Shorter datagrams reach
        // OdpowiedzMaRekordA, which rejects them.
        if (p.size() >= 2 && U16(p, 0) != id_) continue;  // not ours: keep waiting
        Koniec(OdpowiedzMaRekordA(p, id_));
        return;
    }
}

void TestDns::Koniec(bool osiagalny) {
    // A timeout, a socket error and a read can all arrive for one test. This guard makes only the
    // first of them emit the signal.
    if (!trwa_) return;
    trwa_ = false;
    limit_.stop();
    gniazdo_.abort();
    emit zakonczony(osiagalny);
}

}  // namespace tamrisk
