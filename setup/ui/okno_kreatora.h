#pragma once

// The wizard window (`TForm1`): pages, transitions and messages over the plain steps of
// `Instalacja`. The window renders the steps' download list and investment choice; every
// question and message goes through `Dialogi`.
//
// Threading: the UI thread. During the first download the engine runs on its own thread;
// its calls reach this window through blocking queued calls (the engine waits for each).

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "setup/instalacja.h"
#include "setup/opcje_instalatora.h"
#include "setup/otoczenie_instalatora.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace tamrisk {

class DialogUmowy;
class Dialogi;
class HostKreatora;

// A label that toggles its check box when clicked (`Label1Click`, `lblRunClick`).
class EtykietaPola : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void klik();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};

class OknoKreatora : public QWidget, private HostInstalacji {
    Q_OBJECT
public:
    OknoKreatora(OtoczenieInstalatora& otoczenie, const OpcjeInstalatora& opcje, Dialogi& dialogi,
                 QWidget* rodzic = nullptr);
    ~OknoKreatora() override;

    // `FormShow`'s start checks; false when the program must end (the message was shown).
    bool SprawdzStart();

    enum class Strona { Start, Skroty, Polaczenie, Czekanie, Wybor, Pobieranie, Koniec };
    Strona Biezaca() const { return strona_; }
    Instalacja& Kroki() { return *instalacja_; }
    DialogUmowy& Umowa() { return *umowa_; }
    bool Zakonczona() const { return instalacja_->Zakonczona(); }

signals:
    void stronaZmieniona(OknoKreatora::Strona strona);
    // The window was closed. A tool window does not end the application by closing, so
    // the program ends on this.
    void zamkniete();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    friend class HostKreatora;
    void ZbudujStrony();
    void PokazStrone(Strona s);
    void InstallButonClick();
    void Dalej1Click();
    void Dalej2Click();
    void Dalej3Click();
    void Dalej4Click();
    void Wstecz1Click();
    void Image3Click();
    void CbProxyClick();
    void ZakonczInstalacje();
    void PokazKoniec(bool niepowodzenie);
    void OdswiezWybor();
    void OdswiezPobieranie(std::optional<std::size_t> wiersz);
    void TimerPobierzTimer();
    // Engine calls, on this thread.
    void StatusGrupy(const std::string& grupa, const std::string& status);
    void KoniecGrupy(const std::string& grupa, bool sukces);
    void UstawMaks(std::int64_t ile);
    void UstawPozycje(std::int64_t ile);

    // HostInstalacji
    void Komunikat(const std::string& tekst) override;
    bool PotwierdzInstalator(const GotowyInstalator& instalator) override;
    void Status(const std::string& tekst) override;
    void WierszPobierania(std::optional<std::size_t> wiersz) override;
    void ListaWyboruZmieniona() override;
    void MaksPostepu(std::int64_t ile) override { UstawMaks(ile); }
    void PozycjaPostepu(std::int64_t ile) override { UstawPozycje(ile); }
    void Pompuj() override;

    OtoczenieInstalatora& otoczenie_;
    OpcjeInstalatora opcje_;
    Dialogi& dialogi_;
    std::unique_ptr<Instalacja> instalacja_;
    std::unique_ptr<HostKreatora> hostSilnika_;
    DialogUmowy* umowa_;
    Strona strona_ = Strona::Start;
    bool zaawansowana_ = false;
    bool niepowodzenie_ = false;
    std::int64_t maks_ = 0;
    QTimer timerPobierz_;

    // Start page
    QWidget* stronaStart_;
    QCheckBox* cbAdv_;
    EtykietaPola* label1_;
    // Shortcuts and folder page
    QWidget* stronaSkroty_;
    QCheckBox* cbpulpit_;
    QCheckBox* cbstart_;
    QCheckBox* cbfast_;
    QLineEdit* katalogExe_;
    QToolButton* image3_;
    // Connection page
    QWidget* stronaPolaczenie_;
    QCheckBox* cbProxy_;
    QLineEdit* edtProxy_;
    QLineEdit* edtPort_;
    // Investment choice and download pages
    QTreeWidget* listaInwestycji_;
    QTreeWidget* pobieram_;
    QProgressBar* postep_;
    QLabel* status_;
    // Final page
    QWidget* stronaKoniec_;
    QLabel* wynik_;
    QLabel* uwaga1_;
    QLabel* uwaga2_;
    QLabel* dziekujemy_;
    QCheckBox* cbRun_;
    EtykietaPola* lblRun_;
    // Buttons
    QPushButton* instaluj_;
    QPushButton* dalej_;
    QPushButton* wstecz_;
    QPushButton* zamknij_;
};

}  // namespace tamrisk
