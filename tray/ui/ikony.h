#pragma once

// The tray program's pictures, drawn as SVG in tray/icons/ and rendered here at the
// sizes panels ask for (16, 22, 24, 32, 48), so they stay sharp everywhere.

#include <QIcon>
#include <QString>
#include <vector>

namespace tamrisk::tray {

class Ikony {
public:
    Ikony();
    // The normal set: 0 no link, 1 automatic updating on, 2 off, 5 close.
    QIcon Obraz(int indeks) const;
    // The animation frames, stepped every 50 ms while the service downloads.
    const QIcon& Klatka(int n) const { return klatki_[static_cast<std::size_t>(n) % klatki_.size()]; }
    int LiczbaKlatek() const { return static_cast<int>(klatki_.size()); }
    // The investment list's pictures: 0 not updated, 1 updated.
    QIcon Lista(int indeks) const;

    static QIcon ZSvg(const QString& zasob);

private:
    std::vector<QIcon> normalne_;
    std::vector<QIcon> klatki_;
    QIcon zamknij_;
    QIcon lista0_, lista1_;
};

}  // namespace tamrisk::tray
