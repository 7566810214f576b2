/*
 * Inflates a zip held in memory entry by entry, either on a worker thread that streams pieces
 * through an 8-slot ring or, without the thread, directly inside CzytajNastepny. Rozpakowuj fills
 * slots through WolnyKawalek and Oddaj, and ends each entry with a marker slot that carries its
 * result. CzytajNastepny drains slots in order from poczatek_. mutex_ guards the ring counters and
 * koniec_, and zmiana_ wakes whichever side is waiting.
 */
#include "engine/rozpakowanie_w_tle.h"

#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace tamrisk {

Wynik<std::unique_ptr<RozpakowanieWTle>> RozpakowanieWTle::Uruchom(std::string_view archiwum, std::size_t wpisy,
                                                                 std::uint64_t maksBajtowWpisu) {
    auto zip = ArchiwumZip::ZPamieci(archiwum);
    if (!zip.ok()) return Blad{zip.error()};
    auto r = std::make_unique<RozpakowanieWTle>(Klucz{}, std::move(*zip), wpisy, maksBajtowWpisu);
    // A worker pays off only with a second hardware thread and more than one entry; if the thread
    // cannot start, wTle_ stays false and reading is synchronous.
    if (std::thread::hardware_concurrency() >= 2 && wpisy > 1) {
        try {
            // The raw pointer stays valid because the destructor joins the thread before the
            // members are destroyed.
            r->watek_ = std::thread([p = r.get()] { p->Rozpakowuj(); });
            r->wTle_ = true;
        } catch (const std::system_error&) {
            // No second thread: inflated on demand below.
        }
    }
    return r;
}

RozpakowanieWTle::RozpakowanieWTle(Klucz, ArchiwumZip zip, std::size_t wpisy, std::uint64_t maksBajtowWpisu)
    : zip_(std::move(zip)), wpisy_(wpisy), maksBajtow_(maksBajtowWpisu) {}

RozpakowanieWTle::~RozpakowanieWTle() {
    {
        std::lock_guard<std::mutex> blokada(mutex_);
        // Setting koniec_ under the lock wakes a worker blocked in WolnyKawalek, so join cannot
        // hang on a full ring.
        koniec_ = true;
    }
    zmiana_.notify_all();
    if (watek_.joinable()) watek_.join();
}

RozpakowanieWTle::Kawalek* RozpakowanieWTle::WolnyKawalek() {
    std::unique_lock<std::mutex> blokada(mutex_);
    zmiana_.wait(blokada, [&] { return koniec_ || zajete_ < kKawalkow; });
    if (koniec_) return nullptr;
    // Only this thread fills pieces, so the free one stays free after the lock is left.
    return &kawalki_[(poczatek_ + zajete_) % kKawalkow];
}

void RozpakowanieWTle::Oddaj() {
    {
        std::lock_guard<std::mutex> blokada(mutex_);
        ++zajete_;
    }
    zmiana_.notify_all();
}

void RozpakowanieWTle::Rozpakowuj() {
    for (std::size_t e = 0; e < wpisy_; ++e) {
        bool przerwane = false;
        WynikOperacji wynik = zip_.CzytajWpis(
            e,
            [&](std::string_view kawalek) -> WynikOperacji {
                Kawalek* k = WolnyKawalek();
                // The reader has left, so failing the callback stops CzytajWpis mid-entry.
                if (k == nullptr) {
                    przerwane = true;
                    return Blad{"przerwane"};
                }
                k->bajty.resize(kawalek.size());
                std::memcpy(k->bajty.data(), kawalek.data(), kawalek.size());
                k->dlugosc = kawalek.size();
                k->koniecWpisu = false;
                k->wynik = Sukces();
                Oddaj();
                return Sukces();
            },
            maksBajtow_);
        if (przerwane) return;
        // Each entry ends with a byte-less marker slot that carries CzytajWpis's result.
        Kawalek* k = WolnyKawalek();
        if (k == nullptr) return;
        k->dlugosc = 0;
        k->koniecWpisu = true;
        const bool blad = !wynik.ok();
        k->wynik = std::move(wynik);
        Oddaj();
        if (blad) return;  // the reader stops at a failed entry
    }
}

WynikOperacji RozpakowanieWTle::CzytajNastepny(const ArchiwumZip::Odbiorca& odbiorca) {
    // A failure is sticky, so entries are never handed out of step after an aborted read.
    if (zepsute_) return Blad{"Archiwum: odczyt przerwany wcześniejszym błędem"};
    if (nastepny_ >= wpisy_) return Blad{"Wpis " + std::to_string(nastepny_) + ": brak w archiwum"};
    const std::size_t e = nastepny_++;
    if (!wTle_) {
        auto wynik = zip_.CzytajWpis(e, odbiorca, maksBajtow_);
        zepsute_ = !wynik.ok();
        return wynik;
    }
    for (;;) {
        Kawalek* k = nullptr;
        {
            std::unique_lock<std::mutex> blokada(mutex_);
            zmiana_.wait(blokada, [&] { return zajete_ > 0; });
            k = &kawalki_[poczatek_];
        }
        // The piece is the caller's until it is given back below.
        WynikOperacji wynik = k->koniecWpisu ? std::move(k->wynik)
                                             : odbiorca(std::string_view(k->bajty.data(), k->dlugosc));
        const bool koniecWpisu = k->koniecWpisu;
        {
            std::lock_guard<std::mutex> blokada(mutex_);
            poczatek_ = (poczatek_ + 1) % kKawalkow;
            --zajete_;
        }
        zmiana_.notify_all();
        // A receiver error returns before the entry's marker; zepsute_ then blocks further reads,
        // and the destructor stops the worker.
        if (!wynik.ok()) zepsute_ = true;
        if (koniecWpisu || !wynik.ok()) return wynik;
    }
}

}  // namespace tamrisk
