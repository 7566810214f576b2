#pragma once

// The message window ("Informacja od Harvenco"): the page a service message names,
// shown as rich text (no scripts, nothing loaded beyond the page itself), with
// "Zamknij" and a button that opens the page in the user's browser.

#include <QDialog>
#include <QUrl>

class QTextBrowser;
class QPushButton;
class QWidget;

namespace tamrisk::tray {

class Rozmowy;
class PobieranieStrony;

class OknoKomunikatu : public QDialog {
    Q_OBJECT
public:
    OknoKomunikatu(const QUrl& adres, Rozmowy& rozmowy, QWidget* rodzic = nullptr);

    QTextBrowser* Przegladarka() const { return przegladarka_; }
    const QUrl& Adres() const { return adres_; }

signals:
    // The page is shown (or the error text in its place).
    void zaladowano(bool udane);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void UlozPrzyciski();

    QUrl adres_;
    Rozmowy& rozmowy_;
    QTextBrowser* przegladarka_;
    QWidget* pasek_;
    QPushButton* zamknij_;
    QPushButton* wPrzegladarce_;
    PobieranieStrony* pobieranie_;
};

}  // namespace tamrisk::tray
