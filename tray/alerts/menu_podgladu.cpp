#include "tray/alerts/menu_podgladu.h"

#include <QAction>
#include <QMenu>

#include "tray/alerts/obrazki_alertow.h"

namespace tamrisk::tray {

QString NapisMenu(const std::string& tekst) {
    return QString::fromStdString(tekst).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void WypelnijMenuPodgladu(QMenu& menu, const PodgladNotowan& podglad, const std::vector<WpisPortfela>& portfele,
                          std::function<void(std::int64_t)> portfel) {
    const QList<QMenu*> stare = menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu.clear();
    // The menu may be open while it is rebuilt: the old submenus go once control is
    // back in the event loop.
    for (QMenu* m : stare) m->deleteLater();

    const QIcon ikony[] = {IkonaTrendu(Trend::Spadek), IkonaTrendu(Trend::BezZmian), IkonaTrendu(Trend::Wzrost)};
    for (const KategoriaPodgladu& k : podglad.kategorie) {
        QMenu* podmenu = menu.addMenu(NapisMenu(k.napis));
        // The stored R4 travels with the submenu, for whoever marks categories later.
        podmenu->menuAction()->setData(QString::fromStdString(k.wartosc));
        for (const PozycjaPodgladu& p : k.pozycje) {
            podmenu->addAction(ikony[static_cast<int>(p.trend)], NapisMenu(p.napis));
        }
    }

    QMenu* podmenu = menu.addMenu(QStringLiteral("Portfele"));
    podmenu->setObjectName(QStringLiteral("Portfele"));
    for (const WpisPortfela& w : portfele) {
        QAction* a = podmenu->addAction(ikony[static_cast<int>(w.trend)], NapisMenu(w.napis));
        a->setData(QVariant::fromValue<qlonglong>(w.nrId));
        const std::int64_t nr = w.nrId;
        QObject::connect(a, &QAction::triggered, podmenu, [portfel, nr] {
            if (portfel) portfel(nr);
        });
    }
}

}  // namespace tamrisk::tray
