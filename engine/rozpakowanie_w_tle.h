#pragma once

// An archive's entries inflated in order on a second thread while the caller works on
// the entry before: the hand-off between the two is a ring of a few 64 KiB pieces, so
// memory stays bounded whatever the entries' sizes, and no entry is held whole.
//
// On a machine with one core, or when the thread cannot be started, the entries are
// inflated on the caller's thread as it asks for them; the bytes handed over are the
// same either way.
//
// Threading: the object belongs to the thread that made it; the inflating thread is
// its own and is stopped and joined by the destructor, also when reading ends early.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.h"
#include "engine/archiwum_zip.h"

namespace tamrisk {

class RozpakowanieWTle {
public:
    // `archiwum` must stay alive and unchanged while the object lives. Entries 0 to
    // `wpisy` - 1 are inflated; one that inflates to more than `maksBajtowWpisu` fails.
    static Wynik<std::unique_ptr<RozpakowanieWTle>> Uruchom(std::string_view archiwum, std::size_t wpisy,
                                                           std::uint64_t maksBajtowWpisu);
    struct Klucz {
        explicit Klucz() = default;
    };
    RozpakowanieWTle(Klucz, ArchiwumZip zip, std::size_t wpisy, std::uint64_t maksBajtowWpisu);
    ~RozpakowanieWTle();
    RozpakowanieWTle(const RozpakowanieWTle&) = delete;
    RozpakowanieWTle& operator=(const RozpakowanieWTle&) = delete;

    // Hands the next entry's bytes to `odbiorca`, as ArchiwumZip::CzytajWpis does for
    // one entry (same pieces, same errors). Entries come in order, one call each; after
    // a failed read (of the archive or of the receiver) every later call fails.
    WynikOperacji CzytajNastepny(const ArchiwumZip::Odbiorca& odbiorca);

private:
    struct Kawalek {
        std::vector<char> bajty;
        std::size_t dlugosc = 0;
        bool koniecWpisu = false;   // no bytes: the entry ends here with `wynik`
        WynikOperacji wynik = Sukces();
    };
    static constexpr std::size_t kKawalkow = 8;

    void Rozpakowuj();
    // Waits for a free piece; false when the reader has gone.
    Kawalek* WolnyKawalek();
    void Oddaj();

    ArchiwumZip zip_;  // the inflating thread's own (libzip objects are not shared)
    std::size_t wpisy_;
    std::uint64_t maksBajtow_;
    std::size_t nastepny_ = 0;  // the next entry the caller reads
    bool wTle_ = false;
    bool zepsute_ = false;  // a read failed

    std::mutex mutex_;
    std::condition_variable zmiana_;
    std::vector<Kawalek> kawalki_{kKawalkow};
    std::size_t poczatek_ = 0;  // first filled piece
    std::size_t zajete_ = 0;    // filled pieces
    bool koniec_ = false;       // the reader has gone: stop inflating
    std::thread watek_;
};

}  // namespace tamrisk
