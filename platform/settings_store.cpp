/*
 * Reads and writes the tray program's settings as text in the registry under kKluczProduktu,
 * picking the root for each call. The constructor reads "Katalog" and "Profile" once from the
 * machine root. Every later call goes through Czytaj or Pisz, which catch whatever the registry
 * throws and pass it to Zaloguj. The typed getters turn the text into flags and numbers with fixed
 * defaults.
 */
#include "platform/settings_store.h"

#include <charconv>
#include <exception>
#include <optional>
#include <utility>

namespace tamrisk {
namespace {

constexpr std::string_view kBladOdczytu = "Błąd odczytu rejestru : ";
constexpr std::string_view kBladZapisuOgolny = "Błąd zapisu do rejestru : ";
constexpr std::string_view kBladZapisuPriv = "Błąd zapisu rejestru : ";

// Unlike std::from_chars, a leading '+' is accepted; "+-5" is rejected so the sign is not doubled.
template <typename T>
std::optional<T> Calkowita(std::string_view tekst) {
    if (!tekst.empty() && tekst.front() == '+') {
        tekst.remove_prefix(1);
        if (!tekst.empty() && tekst.front() == '-') return std::nullopt;
    }
    T wartosc{};
    const auto [koniec, blad] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), wartosc);
    // Empty text, trailing characters, overflow or leading spaces give nullopt: "8080" gives 8080,
    // "80x" and " 80" give nothing.
    if (tekst.empty() || blad != std::errc{} || koniec != tekst.data() + tekst.size()) return std::nullopt;
    return wartosc;
}

// Characters, not bytes: a folder with Polish letters must not count double.
std::size_t LiczbaZnakow(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "Ąb" is three bytes
        // but two characters.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

UstawieniaAktualizatora::UstawieniaAktualizatora(InterfejsRejestru& rejestr, std::string domyslnyKatalogProgramu,
                                                 Log log)
    : rejestr_(rejestr), domyslnyKatalogProgramu_(std::move(domyslnyKatalogProgramu)), log_(std::move(log)) {
    // Both come from the machine root: the mode is not known yet, and a user must not be able
    // to move the program folder or switch the mode from their own root.
    katalog_ = Czytaj(Korzen::Maszyna, "Katalog", kBladOdczytu);
    // Only the exact text "1" switches on per-user mode; a missing or unreadable value keeps the
    // machine root.
    trybUzytkownika_ = Czytaj(Korzen::Maszyna, "Profile", kBladOdczytu) == "1";
}

std::string UstawieniaAktualizatora::Rejestr(std::string_view nazwa) {
    return Czytaj(KorzenOgolny(), nazwa, kBladOdczytu);
}

void UstawieniaAktualizatora::RejestrPisz(std::string_view nazwa, std::string_view wartosc) {
    Pisz(KorzenOgolny(), nazwa, wartosc, kBladZapisuOgolny);
}

std::string UstawieniaAktualizatora::RejestrPriv(std::string_view nazwa) {
    return Czytaj(Korzen::Uzytkownik, nazwa, kBladOdczytu);
}

void UstawieniaAktualizatora::RejestrPrivPisz(std::string_view nazwa, std::string_view wartosc) {
    Pisz(Korzen::Uzytkownik, nazwa, wartosc, kBladZapisuPriv);
}

// Any exception becomes the empty text, the same as a missing value.
std::string UstawieniaAktualizatora::Czytaj(Korzen korzen, std::string_view nazwa, std::string_view tekstBledu) {
    try {
        return rejestr_.czytaj(korzen, kKluczProduktu, nazwa);
    } catch (const std::exception& e) {
        Zaloguj(tekstBledu, e.what());
    } catch (...) {
        Zaloguj(tekstBledu, "nieznany błąd");
    }
    return {};
}

void UstawieniaAktualizatora::Pisz(Korzen korzen, std::string_view nazwa, std::string_view wartosc,
                                   std::string_view tekstBledu) {
    try {
        if (!rejestr_.pisz(korzen, kKluczProduktu, nazwa, wartosc)) {
            // The registry layer reports a failed write without its cause.
            Zaloguj(tekstBledu, "nie zapisano wartości " + std::string(nazwa));
        }
    } catch (const std::exception& e) {
        Zaloguj(tekstBledu, e.what());
    } catch (...) {
        Zaloguj(tekstBledu, "nieznany błąd");
    }
}

void UstawieniaAktualizatora::Zaloguj(std::string_view tekstBledu, std::string_view blad) {
    // debug_ starts false, so failures during the constructor's reads are never logged.
    if (!debug_ || !log_) return;
    try {
        log_(std::string(tekstBledu) + std::string(blad), 1);
    } catch (...) {
        // The log swallows its own failures; nothing may escape a settings call.
    }
}

std::string UstawieniaAktualizatora::KatalogProgramu() const {
    // For example "/opt/tam" has 8 characters and gives the default folder.
    return LiczbaZnakow(katalog_) < 10 ? domyslnyKatalogProgramu_ : katalog_;
}

bool UstawieniaAktualizatora::Debug() { return Rejestr("Debug") == "1"; }
bool UstawieniaAktualizatora::AktualizacjaAutomatyczna() { return Rejestr("Auto") != "0"; }
bool UstawieniaAktualizatora::PokazPostep() { return Rejestr("SHOW_POSTEP") == "1"; }
bool UstawieniaAktualizatora::WersjeTestowe() { return Rejestr("WER_TESTOWE") == "1"; }
bool UstawieniaAktualizatora::UzywajProxy() { return RejestrPriv("Proxy") == "1"; }
std::string UstawieniaAktualizatora::AdresProxy() { return RejestrPriv("PA"); }

int UstawieniaAktualizatora::PortProxy() {
    // A missing value or "abc" gives 8080; the number is not checked against the port range.
    return Calkowita<int>(RejestrPriv("PP")).value_or(kDomyslnyPortProxy);
}

bool UstawieniaAktualizatora::SprawdzajPolaczenie() { return RejestrPriv("CONN_TEST") != "0"; }
bool UstawieniaAktualizatora::Szyfruj() { return RejestrPriv("Encrypt") == "1"; }

std::int64_t UstawieniaAktualizatora::OstatniaKopiaPortfeli() {
    return Calkowita<std::int64_t>(RejestrPriv("PBackup")).value_or(0);
}

}  // namespace tamrisk
