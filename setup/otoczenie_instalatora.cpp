/*
 * Builds the objects the setup steps share and hands them out as the install and uninstall
 * environments. The constructor derives the privilege decision first. It then derives the folders
 * from that decision and the chosen user's variables, and then the registry over the folders' two
 * registry files. The registry, service manager and resources stay owned here. The environments
 * receive raw pointers to them, which are valid only while this object lives.
 */
#include "setup/otoczenie_instalatora.h"

#include <charconv>

#include "platform/build_settings.h"
#include "setup/wpisy_rejestru.h"

namespace tamrisk {

OtoczenieInstalatora::OtoczenieInstalatora(bool root, const OdczytZmiennej& zmienna,
                                           std::filesystem::path programInstalatora,
                                           std::unique_ptr<ZrodloZasobow> zasoby)
    : decyzja_(OkreslUprawnienia(root, zmienna)),
      zasoby_(std::move(zasoby)),
      programInstalatora_(std::move(programInstalatora)) {
    // The folders are computed from the variables of the user named by the decision, and the
    // system-wide flag comes from the decision's kind.
    const OdczytZmiennej uzytkownik = ZmienneUzytkownika(decyzja_.uzytkownik, zmienna);
    foldery_ = UstalFoldery(decyzja_.rodzaj == RodzajInstalacji::Systemowa, zmienna, uzytkownik);
    rejestr_ = std::make_unique<RejestrSystemu>(foldery_.plikRejestruMaszyny, foldery_.plikRejestruUzytkownika);
    uslugi_ = UtworzMenedzerUslug();
}

SrodowiskoInstalacji OtoczenieInstalatora::DlaInstalacji() {
    SrodowiskoInstalacji s;
    s.foldery = foldery_;
    s.rejestr = rejestr_.get();
    s.zasoby = zasoby_.get();
    s.uslugi = uslugi_.get();
    s.programInstalatora = programInstalatora_;
    s.wlasciciel = decyzja_.uzytkownik;
    s.hostSerwera = SerwerDanych(*rejestr_);
    s.stronaWww = StronaWww(*rejestr_);
    s.hasloBazy = HasloBazy(*rejestr_);
    // Encryption is on only when the stored text is exactly "1"; a missing value or any other text
    // means off.
    s.szyfrujBaze = rejestr_->czytaj(Korzen::Maszyna, kKluczProduktu, "Encrypt") == "1";
    return s;
}

SrodowiskoDeinstalacji OtoczenieInstalatora::DlaDeinstalacji() {
    return {foldery_, rejestr_.get(), uslugi_.get(), programInstalatora_};
}

int OtoczenieInstalatora::ZainstalowanaWersja() const {
    const std::string t = rejestr_->czytaj(Korzen::Maszyna, kKluczProduktu, "Wersja");
    int v = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Partial or empty parses count as missing: "12a" and "" both give 0.
    return (ec == std::errc{} && p == t.data() + t.size()) ? v : 0;
}

std::string KomunikatStarszejWersji(const std::string& stronaWww) {
    return "Próbujesz zainstalować starszą wersję programu.\rPobierz najnowszą wersję ze strony " + stronaWww;
}

}  // namespace tamrisk
