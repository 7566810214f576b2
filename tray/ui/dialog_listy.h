#pragma once

// The investment-list dialog: the groups of LstGrp in the order of G3, each with its
// picture (updated or not). A click on one group tells the service at once (AKT ON /
// AKT OFF); "Zaznacz Wszystkie" only changes the pictures. Ctrl+Alt+D is the hidden
// debug switch.

#include <QDialog>
#include <functional>
#include <string>
#include <string_view>

#include "store/database.h"

class QTreeWidget;
class QPushButton;

namespace tamrisk::tray {

class Ikony;

class DialogListy : public QDialog {
    Q_OBJECT
public:
    using Wysylacz = std::function<bool(std::string_view)>;
    DialogListy(const Ikony& ikony, Wysylacz wyslij, QWidget* rodzic = nullptr);

    // Empties the list and adds one item per row (Name, G3, WL).
    void Wypelnij(TabelaZapytania& wiersze);
    // 1 when the item shows "updated".
    int Obraz(int wiersz) const;

    QTreeWidget* Lista() const { return lista_; }
    QPushButton* ZaznaczWszystkie() const { return zaznacz_; }

    // The debug switch (Ctrl+Alt+D).
    std::function<void()> poPrzelaczeniuDebug;

private:
    void Kliknieto();
    void UstawObraz(int wiersz, int obraz);

    const Ikony& ikony_;
    Wysylacz wyslij_;
    QTreeWidget* lista_;
    QPushButton* zaznacz_;
};

}  // namespace tamrisk::tray
