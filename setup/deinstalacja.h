#pragma once

// `Deinstall`: a fixed sequence of best-effort removals. Folder names come only from
// the tables here and the installation's folders, never from the server or a setting;
// "Katalog" names only the four program files removed from the program folder.
//
// Kept: the product key with its values, the user folder's Settings with the user's
// portfele.db, the user's dated copies (*_portfele.db) in the user folder's Backup, the
// program folder's other files, the program, vendor and data root folders themselves,
// and the running setup program's own file.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/foldery_instalacji.h"

namespace tamrisk {

struct SrodowiskoDeinstalacji {
    FolderyInstalacji foldery;
    InterfejsRejestru* rejestr = nullptr;
    MenedzerUslug* uslugi = nullptr;
    std::filesystem::path programInstalatora;  // kept
};

void Deinstall(const SrodowiskoDeinstalacji& s);

// `UsunUsluge`: stop and delete the service; failures are not reported.
void UsunUsluge(MenedzerUslug& uslugi);

// `UsunKatalog`, the safe form: every entry of the folder, then the folder itself when empty. A symbolic
// link is removed as a link (its target is never touched), and nothing outside `folder` is
// ever removed; a `folder` that is itself a link loses only the link. Entries for which
// `zachowaj` says true stay (and so do the folders holding them). Nothing is reported.
void UsunKatalogZachowujac(const std::filesystem::path& folder,
                 const std::function<bool(const std::filesystem::path&)>& zachowaj = {});

// The user's dated portfolio copies: "<anything>_portfele.db".
bool KopiaPortfeliUzytkownika(const std::filesystem::path& plik);

}  // namespace tamrisk
