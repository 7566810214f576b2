/*
 * Sets up engine tests. SrodowiskoSilnika creates the settings file through the installer opener,
 * reopens it through the engine opener, and builds a log whose lines are captured in PamiecLogu.
 * It then builds a client whose log calls go through that log, and a KontekstSilnika holding
 * references to all of them. PamiecLogu and Wiersze let tests search captured lines and read query
 * results as text.
 */
#include "tests/support/srodowisko_silnika.h"

#include <gtest/gtest.h>

#include "store/opening.h"

namespace tamrisk::test {

bool PamiecLogu::Zawiera(const std::string& fragment) const { return Pozycja(fragment) >= 0; }

// A linear scan. An od at or past the end returns -1.
long PamiecLogu::Pozycja(const std::string& fragment, long od) const {
    for (long i = od; i < static_cast<long>(linie.size()); ++i)
        if (linie[static_cast<std::size_t>(i)].find(fragment) != std::string::npos) return i;
    return -1;
}

std::string PamiecLogu::Wszystko() const {
    std::string s;
    for (const auto& l : linie) s += l + "\n";
    return s;
}

// ASSERT in a void function ends only this helper, so the caller goes on unless it checks for
// failure itself.
void UtworzBazeUstawien(const std::filesystem::path& katalogDanych) {
    auto baza = OtworzUstawieniaInstalatora(SciezkaBazyUstawien(katalogDanych), {});
    ASSERT_TRUE(baza) << baza.error();
}

Baza OtworzBazeSilnika(const std::filesystem::path& katalogDanych) {
    auto baza = OtworzUstawieniaSilnika(SciezkaBazyUstawien(katalogDanych), kDomyslneHasloBazy, false);
    if (!baza) throw std::runtime_error(baza.error());
    return std::move(baza).value();
}

// The log file path is never written. Each line goes to the callback, which holds pamiec by
// reference, so pamiec must outlive the log.
std::unique_ptr<LogSilnika> LogDoPamieci(PamiecLogu& pamiec, bool szczegolowy, bool czasow, FormatyLokalne formaty) {
    return std::make_unique<LogSilnika>(
        "/nonexistent/log.xml", szczegolowy, czasow, formaty, TerazLokalnie,
        [&pamiec](const std::filesystem::path&, const std::string& linia) {
            // "YYYY-MM-DD HH:MM:SS <tabs>message": keep the message.
            auto p = linia.find('\t');
            // "<date> <time>\t\tmessage" becomes "message". A line without a tab is kept whole,
            // and its leading tabs are stripped.
            std::string m = p == std::string::npos ? linia : linia.substr(p);
            m.erase(0, m.find_first_not_of('\t'));
            pamiec.linie.push_back(m);
        },
        [&pamiec](const std::string& linia) { pamiec.echo.push_back(linia); });
}

SrodowiskoSilnika::SrodowiskoSilnika(const std::string& hostSerwera, FormatyLokalne formaty) {
    // The empty last component makes the path end with '/'.
    dane = katalog.path() / "root" / "";
    std::filesystem::create_directories(dane / "Settings");
    // The installer opener must create and upgrade the file before the engine opener reads it.
    UtworzBazeUstawien(dane);
    baza = std::make_unique<Baza>(OtworzBazeSilnika(dane));
    log = LogDoPamieci(pamiec, true, true, formaty);
    KonfiguracjaPolaczenia kp;
    kp.hostSerwera = hostSerwera;
    KlientSerwera::Obserwator obs;
    // The client logs through this->log, which is already built at this point.
    obs.log = [this](const std::string& l) { log->ZapiszLog(l); };
    klient = std::make_unique<KlientSerwera>(kp, obs);
    // The context holds references to baza, log and klient, so those members must live at least as
    // long as k.
    k = std::make_unique<KontekstSilnika>(KontekstSilnika{*baza, *log, *klient, host, dane, formaty, {}, 7200000});
}

std::vector<std::vector<std::string>> Wiersze(Baza& baza, const std::string& sql) {
    auto t = baza.Zapytanie(sql);
    EXPECT_TRUE(t) << t.error();
    std::vector<std::vector<std::string>> w;
    if (!t) return w;
    for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
        std::vector<std::string> r;
        // Cells follow the query's column order.
        for (const auto& kol : t->Kolumny()) r.push_back(t->Pole(kol));
        w.push_back(r);
    }
    return w;
}

}  // namespace tamrisk::test
