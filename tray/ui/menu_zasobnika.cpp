/*
 * Builds the tray menu once from UkladMenu, creating submenus and actions in that order and
 * keeping one QAction per item id. Odswiez then copies captions and the enabled, visible and check
 * states from ModelZasobnika. The menu does not follow the model by itself, so Odswiez has to be
 * called again after changes. A click reaches poWyborze as the item id after a zero-delay timer.
 */
#include "tray/ui/menu_zasobnika.h"

#include <QTimer>

#include "tray/ui/ikony.h"

namespace tamrisk::tray {

MenuZasobnika::MenuZasobnika(const ModelZasobnika& model, const Ikony& ikony, QObject* rodzic)
    : QObject(rodzic), model_(model) {
    std::array<QMenu*, static_cast<std::size_t>(Pozycja::Liczba)> podmenu{};
    for (const OpisPozycji& o : UkladMenu()) {
        // A parent must come before its children in UkladMenu, because its podmenu slot is filled
        // only when its own entry is reached.
        QMenu* gdzie = o.rodzic ? podmenu[static_cast<std::size_t>(*o.rodzic)] : &menu_;
        const QString podpis = QString::fromStdString(model.Stan(o.id).podpis);
        QAction* a = nullptr;
        if (o.podmenu) {
            QMenu* m = gdzie->addMenu(podpis);
            podmenu[static_cast<std::size_t>(o.id)] = m;
            // A submenu is stored as its menuAction, so Odswiez can hide or disable it like any
            // other item.
            a = m->menuAction();
        } else {
            a = gdzie->addAction(podpis);
            const Pozycja id = o.id;
            // Queued: a command may open a modal window, which must not run inside
            // the menu's own event handling.
            connect(a, &QAction::triggered, this, [this, id] {
                QTimer::singleShot(0, this, [this, id] {
                    Odswiez();  // a checkable item follows the model, not the click
                    if (poWyborze) poWyborze(id);
                });
            });
        }
        if (o.id == Pozycja::Zamknij) a->setIcon(ikony.Obraz(5));
        akcje_[static_cast<std::size_t>(o.id)] = a;
    }
    Odswiez();
}

void MenuZasobnika::Odswiez() {
    for (std::size_t i = 0; i < akcje_.size(); ++i) {
        QAction* a = akcje_[i];
        if (!a) continue;
        // Every non-null action is overwritten from the model, including the check state a click
        // just toggled.
        const StanPozycji& s = model_.Stan(static_cast<Pozycja>(i));
        a->setText(QString::fromStdString(s.podpis));
        a->setEnabled(s.wlaczona);
        a->setVisible(s.widoczna);
        a->setCheckable(s.zaznaczalna);
        if (s.zaznaczalna) a->setChecked(s.zaznaczona);
    }
}

}  // namespace tamrisk::tray
