/*
 * Gives the real Qt implementations of the wizard's dialog hooks, each box modal with the title
 * "Instalator", plus the conversion that turns CR into a line end in step messages.
 */
#include "setup/ui/dialogi.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "setup/ui/dialog_umowy.h"

namespace tamrisk {

QString TekstOkna(const std::string& tekst) {
    QString t = QString::fromStdString(tekst);
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

void Dialogi::Komunikat(QWidget* rodzic, const QString& tekst, bool blad) {
    QMessageBox m(blad ? QMessageBox::Critical : QMessageBox::Information, "Instalator", tekst, QMessageBox::Ok,
                  rodzic);
    m.exec();
}

bool Dialogi::Potwierdz(QWidget* rodzic, const QString& tekst) {
    QMessageBox m(QMessageBox::Critical, "Instalator", tekst, QMessageBox::Ok | QMessageBox::Cancel, rodzic);
    // Only OK counts as consent; Cancel or any other close gives false.
    return m.exec() == QMessageBox::Ok;
}

std::optional<QString> Dialogi::WybierzKatalog(QWidget* rodzic) {
    const QString k = QFileDialog::getExistingDirectory(rodzic, "Select a directory", QString(),
                                                        QFileDialog::ShowDirsOnly);
    // Cancel returns an empty string, which becomes nothing here.
    if (k.isEmpty()) return std::nullopt;
    return k;
}

void Dialogi::PokazUmowe(DialogUmowy& dialog) { dialog.exec(); }

void Dialogi::Otworz(const std::filesystem::path& plik) {
    // Opened as a local file URL, so the desktop's default handler for the file runs it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(plik.string())));
}

}  // namespace tamrisk
