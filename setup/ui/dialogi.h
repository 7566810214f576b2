#pragma once

// Every question and message the wizard puts to the user goes through here, so a test
// answers them instead of a person. The base class shows real dialogs.

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace tamrisk {

class DialogUmowy;

class Dialogi {
public:
    virtual ~Dialogi() = default;
    // A message box with an OK button; `blad`: the error icon.
    virtual void Komunikat(QWidget* rodzic, const QString& tekst, bool blad);
    // OK and Cancel with the error icon; true for OK.
    virtual bool Potwierdz(QWidget* rodzic, const QString& tekst);
    // The folder-browse dialog "Select a directory"; nothing on Cancel.
    virtual std::optional<QString> WybierzKatalog(QWidget* rodzic);
    // Shows the agreement dialog modally.
    virtual void PokazUmowe(DialogUmowy& dialog);
    // The shell's "open" for the main application on the final page.
    virtual void Otworz(const std::filesystem::path& plik);
};

// A message text of the steps: CR becomes a line end.
QString TekstOkna(const std::string& tekst);

}  // namespace tamrisk
