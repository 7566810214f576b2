/*
 * Carries out each Rozmowy call with the matching Qt desktop facility: QMessageBox dialogs,
 * QDesktopServices::openUrl and QProcess::startDetached.
 */
#include "tray/ui/rozmowy.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>

namespace tamrisk::tray {

void RozmowyPulpitu::Informacja(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    QMessageBox::information(rodzic, tytul, tekst);
}

bool RozmowyPulpitu::PonowCzyAnuluj(QWidget* rodzic, const QString& tytul, const QString& tekst) {
    // Gives true only for Retry; any other answer gives false.
    return QMessageBox::warning(rodzic, tytul, tekst, QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

bool RozmowyPulpitu::Otworz(const QUrl& adres) { return QDesktopServices::openUrl(adres); }

bool RozmowyPulpitu::Uruchom(const QString& program, const QStringList& argumenty) {
    // Returns false if the program could not be started; the started process is not tracked.
    return QProcess::startDetached(program, argumenty);
}

}  // namespace tamrisk::tray
