#pragma once

// The tray icon's main menu, rendered from the tray model: one action per item,
// captions and states as the model says; a click goes back as the item's id.

#include <QMenu>
#include <QObject>
#include <array>
#include <functional>

#include "tray/model/model_zasobnika.h"

namespace tamrisk::tray {

class Ikony;

class MenuZasobnika : public QObject {
    Q_OBJECT
public:
    MenuZasobnika(const ModelZasobnika& model, const Ikony& ikony, QObject* rodzic = nullptr);

    QMenu& Menu() { return menu_; }
    QAction* Akcja(Pozycja p) const { return akcje_[static_cast<std::size_t>(p)]; }
    // Re-reads every item's state from the model.
    void Odswiez();

    std::function<void(Pozycja)> poWyborze;

private:
    const ModelZasobnika& model_;
    QMenu menu_;
    std::array<QAction*, static_cast<std::size_t>(Pozycja::Liczba)> akcje_{};
};

}  // namespace tamrisk::tray
