/*
 * Shows a fixed-size, always-on-top tool dialog that lists query rows as two-column items. Each
 * item holds a hidden name and a 0/1 picture state. Wypelnij rebuilds the list from a
 * TabelaZapytania. A click on a single item flips its state, sends the matching command through
 * the Wysylacz, and then repaints the picture. The select-all button changes only pictures, and
 * Ctrl+Alt+D calls the optional poPrzelaczeniuDebug hook. The state lives in an item data role, so
 * Obraz reads it from the item rather than from the icon.
 */
#include "tray/ui/dialog_listy.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tray/model/polecenia.h"
#include "tray/ui/ikony.h"

namespace tamrisk::tray {
namespace {
// Both roles are custom data on column 0: one holds the 0/1 picture state, the other the row's
// Name, which goes into the command while column 1 shows G3.
constexpr int kRolaObrazu = Qt::UserRole + 1;
constexpr int kRolaNazwy = Qt::UserRole + 2;
}  // namespace

DialogListy::DialogListy(const Ikony& ikony, Wysylacz wyslij, QWidget* rodzic)
    : QDialog(rodzic, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ikony_(ikony),
      wyslij_(std::move(wyslij)) {
    setWindowTitle(QStringLiteral("Wybierz inwestycje, które chcesz aktualizować"));
    setFixedSize(408, 432);

    auto* uklad = new QVBoxLayout(this);
    auto* opis = new QLabel(QStringLiteral("Z poniższej listy wybierz dane, które chesz \naktualizować do programu Tamrisk."),
                            this);
    // A disabled label draws its text in the greyed palette colour; it takes no input either way.
    opis->setEnabled(false);
    uklad->addWidget(opis);

    lista_ = new QTreeWidget(this);
    lista_->setColumnCount(2);
    lista_->setHeaderLabels({QString(), QStringLiteral("Rodzaj Inwestycji")});
    lista_->setRootIsDecorated(false);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setIconSize(QSize(16, 16));
    // Column 0 stays 22 pixels wide for the 16-pixel picture, and with stretching off column 1
    // keeps its 360 pixels inside the fixed 408-pixel window.
    lista_->header()->setStretchLastSection(false);
    lista_->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    lista_->setColumnWidth(0, 22);
    lista_->setColumnWidth(1, 360);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* debug = new QAction(QStringLiteral("Debug"), lista_);
    // The action is added hidden, so the list's context menu does not show it until something
    // makes it visible.
    debug->setVisible(false);
    lista_->addAction(debug);
    uklad->addWidget(lista_, 1);

    // A hidden action's own shortcut does not fire, so the switch has its own.
    auto* skrot = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), this);
    // The hook is optional; without one the shortcut does nothing.
    connect(skrot, &QShortcut::activated, this, [this] {
        if (poPrzelaczeniuDebug) poPrzelaczeniuDebug();
    });

    auto* przyciski = new QHBoxLayout;
    zaznacz_ = new QPushButton(QStringLiteral("Zaznacz Wszystkie"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Not auto-default, so giving this button focus does not make it the one Enter presses.
    zaznacz_->setAutoDefault(false);
    przyciski->addWidget(zaznacz_);
    przyciski->addStretch(1);
    przyciski->addWidget(ok);
    uklad->addLayout(przyciski);

    // itemClicked also fires on a click that extends the selection; Kliknieto then sees several
    // selected items and does nothing.
    connect(lista_, &QTreeWidget::itemClicked, this, [this] { Kliknieto(); });
    connect(zaznacz_, &QPushButton::clicked, this, [this] {
        // Pictures only: the service is told nothing.
        for (int i = 0; i < lista_->topLevelItemCount(); ++i) UstawObraz(i, 1);
    });
    // OK only closes the dialog, because each choice was already sent when its item was clicked.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Reads from Pierwszy until Eof. A row whose WL is exactly "1" starts as updated (1), and any
// other value, empty included, starts as 0. Example: rows (A, "Akcje", "1") and (B, "Fundusze",
// "0") give items 0 and 1 with pictures 1 and 0.
void DialogListy::Wypelnij(TabelaZapytania& wiersze) {
    lista_->clear();
    for (wiersze.Pierwszy(); !wiersze.Eof(); wiersze.Nastepny()) {
        const QString nazwa = QString::fromStdString(wiersze.Pole("Name"));
        auto* pozycja = new QTreeWidgetItem(lista_);
        pozycja->setData(0, kRolaNazwy, nazwa);
        pozycja->setToolTip(0, nazwa);
        pozycja->setText(1, QString::fromStdString(wiersze.Pole("G3")));
        // The item just created is the last top-level one, so its index is the count minus one.
        UstawObraz(lista_->topLevelItemCount() - 1, wiersze.Pole("WL") == "1" ? 1 : 0);
    }
}

// wiersz must be a valid top-level index.
int DialogListy::Obraz(int wiersz) const { return lista_->topLevelItem(wiersz)->data(0, kRolaObrazu).toInt(); }

// Keeps the stored state and the icon set together, so Obraz and the visible picture agree.
void DialogListy::UstawObraz(int wiersz, int obraz) {
    QTreeWidgetItem* p = lista_->topLevelItem(wiersz);
    p->setData(0, kRolaObrazu, obraz);
    p->setIcon(0, ikony_.Lista(obraz));
}

// Acts only when exactly one item is selected. The new state is the opposite of the picture: a row
// showing 1 sends Akt with false and becomes 0, and any other value sends true and becomes 1. The
// picture is set whatever the sender returns.
void DialogListy::Kliknieto() {
    const auto zaznaczone = lista_->selectedItems();
    if (zaznaczone.size() != 1) return;
    const int wiersz = lista_->indexOfTopLevelItem(zaznaczone.front());
    const std::string nazwa = zaznaczone.front()->data(0, kRolaNazwy).toString().toStdString();
    const bool wlacz = Obraz(wiersz) != 1;
    if (wyslij_) wyslij_(polecenie::Akt(wlacz, nazwa));
    UstawObraz(wiersz, wlacz ? 1 : 0);
}

}  // namespace tamrisk::tray
