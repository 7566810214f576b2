#pragma once

// The files the setup program carries inside itself: "LICE" (the agreement, UTF-8),
// "AKTU" (the tray program), "SRVC" (the service), "PRZY" and "PRZN" (template
// portfolio databases). The program's copy reads them from its Qt resources; tests may
// hand in their own.

#include <filesystem>
#include <optional>
#include <string>

#include "common/result.h"

namespace tamrisk {

class ZrodloZasobow {
public:
    virtual ~ZrodloZasobow() = default;
    // The bytes of resource `nazwa`, or nothing when it is not carried.
    virtual std::optional<std::string> Zasob(const std::string& nazwa) const = 0;
};

// The Qt resources ":/zasoby/<name>" linked into the program.
class ZasobyQt final : public ZrodloZasobow {
public:
    std::optional<std::string> Zasob(const std::string& nazwa) const override;
};

// Writes a resource to `cel`, replacing the file there: through a temporary file beside
// it and a rename, so a program that still runs from the old file keeps its copy.
// `wykonywalny` gives the file mode 0755 (else 0644).
WynikOperacji ZapiszZasob(const ZrodloZasobow& zasoby, const std::string& nazwa, const std::filesystem::path& cel,
                          bool wykonywalny);

}  // namespace tamrisk
