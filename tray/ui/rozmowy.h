#pragma once

// What the tray program asks of the desktop and of the user outside its own
// windows: message boxes, the shell's "open", starting another program. The
// program uses the desktop's; tests answer through their own.

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace tamrisk::tray {

class Rozmowy {
public:
    virtual ~Rozmowy() = default;
    virtual void Informacja(QWidget* rodzic, const QString& tytul, const QString& tekst) = 0;
    // Retry (true) or Cancel (false).
    virtual bool PonowCzyAnuluj(QWidget* rodzic, const QString& tytul, const QString& tekst) = 0;
    // The shell's "open": default browser, mail program or associated program.
    virtual bool Otworz(const QUrl& adres) = 0;
    // Starts a program directly (no shell) with its arguments, detached.
    virtual bool Uruchom(const QString& program, const QStringList& argumenty) = 0;
};

class RozmowyPulpitu final : public Rozmowy {
public:
    void Informacja(QWidget* rodzic, const QString& tytul, const QString& tekst) override;
    bool PonowCzyAnuluj(QWidget* rodzic, const QString& tytul, const QString& tekst) override;
    bool Otworz(const QUrl& adres) override;
    bool Uruchom(const QString& program, const QStringList& argumenty) override;
};

}  // namespace tamrisk::tray
