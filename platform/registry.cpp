#include "platform/registry.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <system_error>

#include "common/folders.h"

namespace tamrisk {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// "SOFTWARE\Harvenco\Tamrisk\" -> "SOFTWARE/Harvenco/Tamrisk": the group path
// inside the file. QSettings reads '\' in keys as '/', so both spellings meet.
QString Grupa(std::string_view klucz) {
    QString g = Q(klucz);
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.endsWith(QLatin1Char('/'))) g.chop(1);
    while (g.startsWith(QLatin1Char('/'))) g.remove(0, 1);
    return g;
}

QString PelnaNazwa(std::string_view klucz, std::string_view nazwa) {
    const QString g = Grupa(klucz);
    return g.isEmpty() ? Q(nazwa) : g + QLatin1Char('/') + Q(nazwa);
}

std::string Tekst(const QVariant& v) {
    // A hand-written value with a comma reads back as a list; keep it as text.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(',')).toStdString();
    return v.toString().toStdString();
}

}  // namespace

RejestrSystemu::RejestrSystemu() : RejestrSystemu(PlikRejestruMaszyny(), PlikRejestruUzytkownika()) {}

RejestrSystemu::RejestrSystemu(std::filesystem::path plikMaszyny, std::filesystem::path plikUzytkownika)
    : plikMaszyny_(std::move(plikMaszyny)), plikUzytkownika_(std::move(plikUzytkownika)) {}

const std::filesystem::path& RejestrSystemu::plik(Korzen korzen) const {
    return korzen == Korzen::Maszyna ? plikMaszyny_ : plikUzytkownika_;
}

// A QSettings object per call: it reads the file as it is now (what other
// processes wrote included), and a write is merged into the file under its lock
// and replaced atomically when the object syncs. Objects are not shared between
// threads.
std::string RejestrSystemu::czytaj(Korzen korzen, std::string_view klucz, std::string_view nazwa) const {
    QSettings plikIni(QString::fromStdString(plik(korzen).string()), QSettings::IniFormat);
    plikIni.sync();
    if (plikIni.status() != QSettings::NoError) return {};
    const QVariant v = plikIni.value(PelnaNazwa(klucz, nazwa));
    if (!v.isValid()) return {};
    return Tekst(v);
}

bool RejestrSystemu::pisz(Korzen korzen, std::string_view klucz, std::string_view nazwa, std::string_view wartosc) {
    const std::filesystem::path& p = plik(korzen);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    QSettings plikIni(QString::fromStdString(p.string()), QSettings::IniFormat);
    plikIni.setValue(PelnaNazwa(klucz, nazwa), Q(wartosc));
    plikIni.sync();
    return plikIni.status() == QSettings::NoError;
}

bool RejestrSystemu::usun(Korzen korzen, std::string_view klucz, std::string_view nazwa) {
    const std::filesystem::path& p = plik(korzen);
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return true;
    QSettings plikIni(QString::fromStdString(p.string()), QSettings::IniFormat);
    plikIni.remove(PelnaNazwa(klucz, nazwa));
    plikIni.sync();
    return plikIni.status() == QSettings::NoError;
}

bool RejestrSystemu::usunKlucz(Korzen korzen, std::string_view klucz) {
    const std::filesystem::path& p = plik(korzen);
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return true;
    const QString g = Grupa(klucz);
    if (g.isEmpty()) return false;  // never the whole root
    QSettings plikIni(QString::fromStdString(p.string()), QSettings::IniFormat);
    plikIni.remove(g);
    plikIni.sync();
    return plikIni.status() == QSettings::NoError;
}

}  // namespace tamrisk
