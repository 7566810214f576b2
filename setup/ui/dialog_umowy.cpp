/*
 * Builds the licence dialog and keeps its acceptance flag in step with how the dialog was closed.
 * "Dalej >>>" starts disabled with the refusal option checked, and it is enabled only while
 * "Akceptuję" was the last option clicked. "Dalej >>>" with acceptance sets the flag and accepts
 * the dialog; "Anuluj" clears the flag and rejects it.
 */
#include "setup/ui/dialog_umowy.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tamrisk {

DialogUmowy::DialogUmowy(const QString& tekstUmowy, QWidget* rodzic) : QDialog(rodzic) {
    setObjectName("Form2");
    setWindowTitle("Umowa Licencyjna.");
    setModal(true);
    resize(560, 460);

    auto* naglowek = new QLabel("Proszę przeczytać i zaakceptować umowę licencyjną  !!!", this);
    QFont f = naglowek->font();
    f.setBold(true);
    naglowek->setFont(f);

    tekst_ = new QPlainTextEdit(this);
    tekst_->setObjectName("Memo1");
    tekst_->setReadOnly(true);
    tekst_->setPlainText(tekstUmowy);

    auto* grupa = new QGroupBox("Powyższe warunki umowy :", this);
    accept_ = new QRadioButton("Akceptuję", grupa);
    accept_->setObjectName("Accept");
    odrzuc_ = new QRadioButton("Nie Akceptuję !!!", grupa);
    odrzuc_->setObjectName("RadioButton2");
    // Refusal is the starting choice, so passing the dialog needs a click on acceptance.
    odrzuc_->setChecked(true);
    auto* g = new QHBoxLayout(grupa);
    g->addWidget(accept_);
    g->addWidget(odrzuc_);
    g->addStretch();

    dalej_ = new QPushButton("Dalej >>>", this);
    dalej_->setObjectName("Button1");
    dalej_->setEnabled(false);
    anuluj_ = new QPushButton("Anuluj", this);
    anuluj_->setObjectName("Button2");

    auto* przyciski = new QHBoxLayout;
    przyciski->addStretch();
    przyciski->addWidget(dalej_);
    przyciski->addWidget(anuluj_);

    auto* uklad = new QVBoxLayout(this);
    uklad->addWidget(naglowek);
    uklad->addWidget(tekst_, 1);
    uklad->addWidget(grupa);
    uklad->addLayout(przyciski);

    // Enabling follows the clicked signal, which setChecked does not emit, so checking an option
    // from code leaves the button as it was.
    connect(accept_, &QRadioButton::clicked, this, [this] { dalej_->setEnabled(true); });        // AcceptClick
    connect(odrzuc_, &QRadioButton::clicked, this, [this] { dalej_->setEnabled(false); });       // RadioButton2Click
    connect(dalej_, &QPushButton::clicked, this, &DialogUmowy::Button1Click);
    connect(anuluj_, &QPushButton::clicked, this, [this] {                                     // Button2Click
        zaakceptowana_ = false;
        reject();
    });
}

void DialogUmowy::Button1Click() {
    // Acceptance is read from the radio button at the moment of the press, so the flag is set only
    // if "Akceptuję" is checked then.
    if (!accept_->isChecked()) return;
    zaakceptowana_ = true;
    accept();
}

}  // namespace tamrisk
