#pragma once

// The proxy dialog ("Velmora"): use a proxy or not, its host and port. "OK" hands
// the three values to the tray model, which writes and sends them.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tamrisk::tray {

class ModelZasobnika;

class DialogProxy : public QDialog {
    Q_OBJECT
public:
    explicit DialogProxy(ModelZasobnika& model, QWidget* rodzic = nullptr);

    QCheckBox* Zaznaczenie() const { return zaznaczenie_; }
    QLineEdit* Adres() const { return adres_; }
    QLineEdit* Port() const { return port_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void UstawPola();
    ModelZasobnika& model_;
    QCheckBox* zaznaczenie_;
    QLineEdit* adres_;
    QLineEdit* port_;
};

}  // namespace tamrisk::tray
