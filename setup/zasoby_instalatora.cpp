/*
 * Reads the carried resources from the Qt resource tree and writes one to disk through QSaveFile,
 * which writes into a temporary file and replaces the target only on commit.
 */
#include "setup/zasoby_instalatora.h"

#include <QFile>
#include <QSaveFile>

namespace tamrisk {

std::optional<std::string> ZasobyQt::Zasob(const std::string& nazwa) const {
    QFile f(QString::fromStdString(":/zasoby/" + nazwa));
    // A name missing from the resource tree fails to open and reads as not carried.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

WynikOperacji ZapiszZasob(const ZrodloZasobow& zasoby, const std::string& nazwa, const std::filesystem::path& cel,
                          bool wykonywalny) {
    const auto dane = zasoby.Zasob(nazwa);
    if (!dane) return Blad{"brak zasobu " + nazwa};
    QSaveFile f(QString::fromStdString(cel.string()));
    if (!f.open(QIODevice::WriteOnly)) return Blad{f.errorString().toStdString()};
    if (f.write(dane->data(), static_cast<qint64>(dane->size())) != static_cast<qint64>(dane->size())) {
        // Cancelling the save on a short write leaves the target with its old content.
        f.cancelWriting();
        return Blad{f.errorString().toStdString()};
    }
    // Owner read and write plus read for group and others gives 0644; adding the three execute
    // bits gives 0755.
    const auto prawa = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther |
                       (wykonywalny ? (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)
                                    : QFileDevice::Permissions{});
    f.setPermissions(prawa);
    // Only commit renames over the target, so a failure here leaves the old file in place.
    if (!f.commit()) return Blad{f.errorString().toStdString()};
    return Sukces();
}

}  // namespace tamrisk
