#pragma once

// The about box ("O Programie"): the blue background of 300 bands, the title and
// side pictures, the maker's contact panel, "OK".

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;

namespace tamrisk::tray {

// Band i of 300 (0..299) in a client area `wysokosc` rows high: its top and bottom
// row and its blue intensity, round(i/300 * 205 + 50), halves to even.
struct Pas {
    int gora;
    int dol;
    int niebieski;
};
Pas PasTla(int i, int wysokosc);

struct KontaktProducenta {
    QString strona;  // the web page
    QString poczta;  // the support address, without "mailto:"
    QString wersja;
};

class OknoOProgramie : public QDialog {
    Q_OBJECT
public:
    OknoOProgramie(const KontaktProducenta& kontakt, QWidget* rodzic = nullptr);

    // The title picture's double-click (the maintenance reset).
    std::function<void()> poDwukliku;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* obiekt, QEvent* e) override;

private:
    QLabel* tytul_;
};

}  // namespace tamrisk::tray
