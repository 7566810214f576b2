#pragma once

// The portfolio side of the tray program: PodgladPortfeli over the plain summary
// and menu data (portfolio/) with the Qt menu and the alert stack.

#include <QObject>

#include "portfolio/obliczportfele.h"
#include "tray/alerts/stos_alertow.h"
#include "tray/podglad_portfeli.h"

namespace tamrisk::tray {

class PodgladPortfeliQt final : public PodgladPortfeli {
public:
    explicit PodgladPortfeliQt(OtoczeniePortfeli otoczenie);

    void Odswiez(Baza& ustawienia, Baza& portfele, QMenu& menu) override;
    void PokazWiadomosc(const QString& naglowek, const QStringList& linie,
                        std::function<void()> poZamknieciu) override;
    void PokazZestawienie(const QString& naglowek, const QStringList& linie) override;

    // PortfelClick: a "Portfele" entry's alert, on its own connections, until closed.
    void PortfelClick(std::int64_t nrPortfela);

    StosAlertow& Stos() { return stos_; }

private:
    KontekstPodsumowania Kontekst() const;
    void Log(std::string_view komunikat) const;

    OtoczeniePortfeli otoczenie_;
    StosAlertow stos_;
};

}  // namespace tamrisk::tray
