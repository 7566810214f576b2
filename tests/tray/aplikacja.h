#pragma once

// The widget tests' QApplication (offscreen), made once before anything asks for a
// QCoreApplication, and answers for the tray program's questions to the desktop.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <vector>

#include "tray/ui/rozmowy.h"

namespace tamrisk::test {

void ZapewnijAplikacjeWidzetow();

// Processes events until `warunek` holds or the limit passes; the last value.
bool CzekajNa(const std::function<bool()>& warunek, std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

class RozmowyTestowe final : public tray::Rozmowy {
public:
    void Informacja(QWidget*, const QString& tytul, const QString& tekst) override { informacje << tytul + ": " + tekst; }
    bool PonowCzyAnuluj(QWidget*, const QString&, const QString&) override { return ponow; }
    bool Otworz(const QUrl& adres) override {
        otwarte.push_back(adres);
        return true;
    }
    bool Uruchom(const QString& program, const QStringList& argumenty) override {
        uruchomione.push_back(program + " " + argumenty.join(' '));
        return true;
    }

    QStringList informacje;
    std::vector<QUrl> otwarte;
    QStringList uruchomione;
    bool ponow = false;
};

}  // namespace tamrisk::test
