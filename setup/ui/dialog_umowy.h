#pragma once

// The licence agreement dialog (`TForm2`): made once when the program starts and kept
// for its life, so its controls keep their state between openings.

#include <QDialog>

class QPushButton;
class QRadioButton;
class QPlainTextEdit;

namespace tamrisk {

class DialogUmowy : public QDialog {
    Q_OBJECT
public:
    DialogUmowy(const QString& tekstUmowy, QWidget* rodzic = nullptr);

    // The wizard clears it before each opening; "Dalej >>>" with "Akceptuję" sets it.
    void WyczyscAkceptacje() { zaakceptowana_ = false; }
    bool Zaakceptowana() const { return zaakceptowana_; }

    QRadioButton* Accept() const { return accept_; }
    QRadioButton* RadioButton2() const { return odrzuc_; }
    QPushButton* Button1() const { return dalej_; }
    QPushButton* Button2() const { return anuluj_; }

private:
    void Button1Click();

    QRadioButton* accept_;
    QRadioButton* odrzuc_;
    QPushButton* dalej_;
    QPushButton* anuluj_;
    QPlainTextEdit* tekst_;
    bool zaakceptowana_ = false;
};

}  // namespace tamrisk
