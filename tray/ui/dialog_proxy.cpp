/*
 * Edits the proxy setting: a checkbox for using a proxy, plus address and port fields that are
 * enabled only while it is checked. Each time the dialog is shown it reloads all three values from
 * ModelZasobnika, so edits left by closing the window are not kept. OK passes the checkbox state
 * and both texts as strings to ZatwierdzProxy and then accepts.
 */
#include "tray/ui/dialog_proxy.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "tray/model/model_zasobnika.h"

namespace tamrisk::tray {

DialogProxy::DialogProxy(ModelZasobnika& model, QWidget* rodzic) : QDialog(rodzic), model_(model) {
    setWindowTitle(QStringLiteral("Velmora"));
    auto* uklad = new QVBoxLayout(this);
    auto* ramka = new QGroupBox(QStringLiteral("Ustawienia serwera proxy"), this);
    auto* pola = new QFormLayout(ramka);
    zaznaczenie_ = new QCheckBox(QStringLiteral("korzystam z serwera proxy"), ramka);
    adres_ = new QLineEdit(ramka);
    port_ = new QLineEdit(ramka);
    const QString podpowiedz = QStringLiteral("Pole wymagane do instalacji");
    adres_->setToolTip(podpowiedz);
    port_->setToolTip(podpowiedz);
    adres_->setMinimumWidth(220);
    // Digits only; anything else typed is dropped.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), port_));
    // At most nine digits. The field may still be empty, and its text reaches the model
    // unconverted.
    port_->setMaxLength(9);
    pola->addRow(zaznaczenie_);
    pola->addRow(QStringLiteral("Adres :"), adres_);
    pola->addRow(QStringLiteral("Port :"), port_);
    uklad->addWidget(ramka);

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Not auto-default, so Enter in a field is not taken as a click on OK.
    ok->setAutoDefault(false);
    przyciski->addWidget(ok);
    uklad->addLayout(przyciski);

    connect(zaznaczenie_, &QCheckBox::toggled, this, [this] { UstawPola(); });
    // Enter moves on to the next field instead of closing the dialog.
    connect(adres_, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(port_, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        model_.ZatwierdzProxy(zaznaczenie_->isChecked(), adres_->text().toStdString(), port_->text().toStdString());
        accept();
    });
}

// Runs on every toggle and on every show, so the fields' enabled state follows the checkbox.
void DialogProxy::UstawPola() {
    adres_->setEnabled(zaznaczenie_->isChecked());
    port_->setEnabled(zaznaczenie_->isChecked());
}

void DialogProxy::showEvent(QShowEvent* e) {
    zaznaczenie_->setChecked(model_.Stan(Pozycja::UzywajProxy).zaznaczona);
    adres_->setText(QString::fromStdString(model_.AdresProxy()));
    // The port is shown through QString::number, so a zero port appears as "0" rather than an
    // empty field.
    port_->setText(QString::number(model_.PortProxy()));
    // setChecked emits toggled only when the value changes, so the fields are set here explicitly
    // too.
    UstawPola();
    QDialog::showEvent(e);
}

}  // namespace tamrisk::tray
