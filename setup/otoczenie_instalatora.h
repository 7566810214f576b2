#pragma once

// What a run of the setup program works with, taken from the process: the privileges
// decision, the folders, the registry files, the service manager and the resources.

#include <filesystem>
#include <memory>

#include "common/folders.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/deinstalacja.h"
#include "setup/instalacja.h"
#include "setup/uprawnienia.h"
#include "setup/zasoby_instalatora.h"

namespace tamrisk {

class OtoczenieInstalatora {
public:
    // `root`: the effective user is root. `zmienna`: the process environment.
    OtoczenieInstalatora(bool root, const OdczytZmiennej& zmienna, std::filesystem::path programInstalatora,
                         std::unique_ptr<ZrodloZasobow> zasoby = std::make_unique<ZasobyQt>());

    const DecyzjaUprawnien& Decyzja() const { return decyzja_; }
    bool Dozwolona() const { return decyzja_.rodzaj != RodzajInstalacji::Odmowa; }
    const FolderyInstalacji& Foldery() const { return foldery_; }
    InterfejsRejestru& Rejestr() { return *rejestr_; }
    const ZrodloZasobow& Zasoby() const { return *zasoby_; }

    // Settings are read at each call (--server may just have written DataServer).
    SrodowiskoInstalacji DlaInstalacji();
    SrodowiskoDeinstalacji DlaDeinstalacji();

    // "Wersja" of the product key as a whole number (missing or not one: 0).
    int ZainstalowanaWersja() const;

private:
    DecyzjaUprawnien decyzja_;
    FolderyInstalacji foldery_;
    std::unique_ptr<RejestrSystemu> rejestr_;
    std::unique_ptr<MenedzerUslug> uslugi_;
    std::unique_ptr<ZrodloZasobow> zasoby_;
    std::filesystem::path programInstalatora_;
};

// The older-version message.
std::string KomunikatStarszejWersji(const std::string& stronaWww);

}  // namespace tamrisk
