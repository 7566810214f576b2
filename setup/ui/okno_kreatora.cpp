/*
 * Implements the setup wizard window: a fixed-size gradient window whose pages are panels and
 * lists that PokazStrone shows or hides, moving the buttons for each page. The pages run Start,
 * then Skroty and Polaczenie only in advanced mode, then Czekanie while the install steps run,
 * then Wybor in advanced mode, then Pobieranie during the download and Koniec. In simple mode each
 * click handler calls the next one directly. The window itself hosts the install steps, while
 * HostKreatora serves the download engine by running each callback on the window's thread, and a
 * timer animates the busy row.
 */
#include "setup/ui/okno_kreatora.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>

#include "common/folders.h"
#include "setup/foldery_instalacji.h"
#include "setup/gradient_okna.h"
#include "setup/proxy_systemu.h"
#include "setup/tryb_bez_okna.h"
#include "setup/ui/dialog_umowy.h"
#include "setup/ui/dialogi.h"
#include "setup/ui/obrazy_listy.h"

namespace tamrisk {

// The engine's calls, run on the window's thread while the engine waits.
class HostKreatora final : public HostSilnika {
public:
    explicit HostKreatora(OknoKreatora* okno) : okno_(okno) {}
    void StatusGrupy(const std::string& g, const std::string& s) override {
        NaOknie([g, s](OknoKreatora& o) { o.StatusGrupy(g, s); });
    }
    void KoniecGrupy(const std::string& g, bool ok) override {
        NaOknie([g, ok](OknoKreatora& o) { o.KoniecGrupy(g, ok); });
    }
    void MaksPostepu(std::int64_t n) override {
        NaOknie([n](OknoKreatora& o) { o.UstawMaks(n); });
    }
    void PozycjaPostepu(std::int64_t n) override {
        NaOknie([n](OknoKreatora& o) { o.UstawPozycje(n); });
    }
    void PokazBlad(const std::string& t) override {
        // The error box is modal, so the engine stays blocked until the user closes it.
        NaOknie([t](OknoKreatora& o) { o.dialogi_.Komunikat(&o, TekstOkna(t), true); });
    }

private:
    // BlockingQueuedConnection makes the calling thread wait until the lambda has run on the
    // window's thread, so capturing f by reference is enough. It must be called from another
    // thread, because a blocking queued call from the window's own thread deadlocks.
    template <typename F>
    void NaOknie(F f) {
        QMetaObject::invokeMethod(
            okno_, [this, &f] { f(*okno_); }, Qt::BlockingQueuedConnection);
    }
    OknoKreatora* okno_;
};

void EtykietaPola::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    // Emits klik after the base handling. The constructor connects klik to toggling the adjacent
    // check box, so clicking the text acts like clicking the box.
    emit klik();
}

namespace {

// The window's fixed size; the panels take this width, and the buttons sit at y 284 near the
// bottom.
constexpr int kSzerokosc = 611;
constexpr int kWysokosc = 325;

QLabel* Naglowek(const QString& tekst, QWidget* rodzic, int x, int y) {
    auto* l = new QLabel(tekst, rodzic);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(15);
    l->setFont(f);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QLabel* Etykieta(const QString& tekst, QWidget* rodzic, int x, int y) {
    auto* l = new QLabel(tekst, rodzic);
    l->move(x, y);
    l->adjustSize();
    return l;
}

QCheckBox* Pole(const QString& tekst, const char* nazwa, QWidget* rodzic, int x, int y) {
    auto* c = new QCheckBox(tekst, rodzic);
    c->setObjectName(nazwa);
    c->move(x, y);
    c->adjustSize();
    return c;
}

QWidget* Panel(QWidget* rodzic) {
    auto* p = new QWidget(rodzic);
    // Every page panel covers the band from y 56 to 274, between the title and the buttons, and
    // stays hidden until PokazStrone shows it.
    p->setGeometry(0, 56, kSzerokosc, 218);
    p->hide();
    return p;
}

}  // namespace

OknoKreatora::OknoKreatora(OtoczenieInstalatora& otoczenie, const OpcjeInstalatora& opcje, Dialogi& dialogi,
                           QWidget* rodzic)
    : QWidget(rodzic, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      otoczenie_(otoczenie),
      opcje_(opcje),
      dialogi_(dialogi) {
    // FormCreate
    setObjectName("Form1");
    setWindowTitle("Setup");
    setFixedSize(kSzerokosc, kWysokosc);
    // White labels and check-box texts on the gradient; the boxes themselves keep the
    // style's white base, so they stay visible on the blue.
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    setPalette(paleta);
    // Instalacja gets the window as its step host; the engine has a separate host because its
    // calls come from another thread.
    instalacja_ = std::make_unique<Instalacja>(otoczenie_.DlaInstalacji(), static_cast<HostInstalacji&>(*this));
    hostSilnika_ = std::make_unique<HostKreatora>(this);
    // Parented to the window, so Qt deletes the dialog with it.
    umowa_ = new DialogUmowy(QString::fromStdString(otoczenie_.Zasoby().Zasob("LICE").value_or("")), this);
    // Set back to the application palette, so the window's white text colour does not apply to the
    // dialog.
    umowa_->setPalette(QApplication::palette());
    // A 50 ms tick drives the busy animation of the current download row.
    timerPobierz_.setInterval(50);
    connect(&timerPobierz_, &QTimer::timeout, this, &OknoKreatora::TimerPobierzTimer);
    ZbudujStrony();
    // Centred on the primary screen's free area; with no screen, the window keeps its default
    // position.
    if (const QScreen* ekran = QGuiApplication::primaryScreen()) {
        move(ekran->availableGeometry().center() - rect().center());
    }
    PokazStrone(Strona::Start);
}

OknoKreatora::~OknoKreatora() {
    // An engine still running would call into this window: wait for it first.
    if (instalacja_) instalacja_->CzekajNaPobieranie();
}

void OknoKreatora::ZbudujStrony() {
    auto* tytul = new QLabel("Tamrisk", this);
    QFont ft = tytul->font();
    ft.setBold(true);
    ft.setPixelSize(26);
    tytul->setFont(ft);
    tytul->move(24, 14);
    tytul->adjustSize();
    auto* podtytul = Etykieta("Instalator programu", this, 28 + tytul->width(), 26);
    // Puts the subtitle 10 pixels right of the title, with its bottom 4 pixels above the title's
    // bottom edge.
    podtytul->move(tytul->x() + tytul->width() + 10, tytul->y() + tytul->height() - podtytul->height() - 4);

    // Start page.
    stronaStart_ = Panel(this);
    Etykieta("Program zainstaluje pakiet Tamrisk, pobierze notowania wybranych grup inwestycji\n"
             "i uruchomi usługę, która będzie je aktualizować.",
             stronaStart_, 24, 16);
    cbAdv_ = new QCheckBox(stronaStart_);
    cbAdv_->setObjectName("cbAdv");
    cbAdv_->move(24, 186);
    cbAdv_->adjustSize();
    label1_ = new EtykietaPola("Instalacja zaawansowana", stronaStart_);
    label1_->setObjectName("Label1");
    // Places the label 4 pixels right of the check box and centres it vertically against the box.
    label1_->move(cbAdv_->x() + cbAdv_->width() + 4, 186 + (cbAdv_->height() - label1_->sizeHint().height()) / 2);
    label1_->adjustSize();
    label1_->setCursor(Qt::PointingHandCursor);
    connect(label1_, &EtykietaPola::klik, cbAdv_, &QCheckBox::toggle);

    // Shortcuts and folder page.
    stronaSkroty_ = Panel(this);
    Naglowek("Umieść ikony skrótów", stronaSkroty_, 24, 8);
    cbpulpit_ = Pole("na pulpicie", "cbpulpit", stronaSkroty_, 40, 36);
    cbstart_ = Pole("w menu start", "cbstart", stronaSkroty_, 40, 60);
    cbfast_ = Pole("na pasku szybkiego uruchamiania", "cbfast", stronaSkroty_, 40, 84);
    // All three shortcut boxes start ticked.
    for (auto* c : {cbpulpit_, cbstart_, cbfast_}) c->setChecked(true);
    Naglowek("Katalog instalacji programu", stronaSkroty_, 24, 122);
    katalogExe_ = new QLineEdit(stronaSkroty_);
    katalogExe_->setObjectName("KatalogEXE");
    katalogExe_->setGeometry(40, 152, 490, 26);
    image3_ = new QToolButton(stronaSkroty_);
    image3_->setObjectName("Image3");
    image3_->setIcon(IkonaKatalogu());
    image3_->setIconSize(QSize(22, 22));
    image3_->setAutoRaise(true);
    image3_->setGeometry(536, 150, 30, 30);
    image3_->setToolTip("Wybierz katalog");
    connect(image3_, &QToolButton::clicked, this, &OknoKreatora::Image3Click);

    // Connection page.
    stronaPolaczenie_ = Panel(this);
    Naglowek("Ustawienia połączenia", stronaPolaczenie_, 24, 8);
    cbProxy_ = Pole("korzystam z serwera proxy", "cbProxy", stronaPolaczenie_, 40, 40);
    Etykieta("Adres :", stronaPolaczenie_, 40, 80);
    edtProxy_ = new QLineEdit(stronaPolaczenie_);
    edtProxy_->setObjectName("edtProxy");
    edtProxy_->setGeometry(110, 76, 300, 26);
    Etykieta("Port :", stronaPolaczenie_, 40, 116);
    edtPort_ = new QLineEdit(stronaPolaczenie_);
    edtPort_->setObjectName("edtPort");
    edtPort_->setGeometry(110, 112, 90, 26);
    for (auto* e : {edtProxy_, edtPort_}) {
        e->setToolTip("Pole wymagane do instalacji");
        e->setEnabled(false);
        // The fields turn grey while disabled, which is while the proxy box is unticked.
        e->setStyleSheet("QLineEdit:disabled { background: #c0c0c0; }");
        // edtProxyKeyPress: Enter moves on instead of acting.
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    connect(cbProxy_, &QCheckBox::clicked, this, &OknoKreatora::CbProxyClick);

    // Investment choice page (the list) and download page (the list, bar and status line).
    listaInwestycji_ = new QTreeWidget(this);
    listaInwestycji_->setObjectName("ListaInwestycji");
    listaInwestycji_->setGeometry(24, 62, 563, 206);
    listaInwestycji_->setColumnCount(2);
    // The header invites a click: a click on any header section ticks every group through
    // ZaznaczWszystkie.
    listaInwestycji_->setHeaderLabels({"", "Dane do aktualizacji [kliknij tutaj aby zaznaczyć wszystko]"});
    listaInwestycji_->setRootIsDecorated(false);
    listaInwestycji_->setColumnWidth(0, 22);
    listaInwestycji_->setIconSize(QSize(16, 16));
    listaInwestycji_->header()->setSectionsClickable(true);
    listaInwestycji_->header()->setStretchLastSection(true);
    listaInwestycji_->hide();
    // A row's index in the list is its position in Wybor().Pozycje(), because OdswiezWybor builds
    // the rows in that order.
    connect(listaInwestycji_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        // ListaInwestycjiClick
        instalacja_->Wybor().Przelacz(static_cast<std::size_t>(listaInwestycji_->indexOfTopLevelItem(item)));
        OdswiezWybor();
    });
    connect(listaInwestycji_->header(), &QHeaderView::sectionClicked, this, [this](int) {
        // ListaInwestycjiColumnClick
        instalacja_->Wybor().ZaznaczWszystkie();
        OdswiezWybor();
    });

    pobieram_ = new QTreeWidget(this);
    pobieram_->setObjectName("Pobieram");
    pobieram_->setGeometry(24, 62, 563, 190);
    pobieram_->setColumnCount(2);
    pobieram_->setHeaderLabels({"Pobieram pliki", "Status"});
    pobieram_->setRootIsDecorated(false);
    pobieram_->setColumnWidth(0, 360);
    pobieram_->setSelectionMode(QAbstractItemView::NoSelection);
    pobieram_->setIconSize(QSize(16, 16));
    pobieram_->setUniformRowHeights(true);
    pobieram_->hide();
    postep_ = new QProgressBar(this);
    postep_->setObjectName("ProgressBar1");
    postep_->setGeometry(24, 258, 563, 16);
    postep_->setTextVisible(false);
    // A range of 0 to 1000 gives per-mille steps; UstawPozycje scales byte counts into it.
    postep_->setRange(0, 1000);
    postep_->hide();
    status_ = new QLabel(this);
    status_->setObjectName("Status");
    status_->setGeometry(24, 290, 320, 22);

    // Final page.
    stronaKoniec_ = Panel(this);
    // The success text is the default; only PokazKoniec replaces it, and turns it red, on failure.
    wynik_ = Naglowek("Instalacja zakończona pomyślnie.", stronaKoniec_, 24, 16);
    wynik_->setObjectName("lblWynik");
    uwaga1_ = Etykieta("Uwaga, program wymaga połączenia z internetem, w związku z tym,", stronaKoniec_, 24, 56);
    uwaga2_ = Etykieta("prosimy zadbać o odpowiednią konfigurację zapory internetowej.", stronaKoniec_, 24, 76);
    dziekujemy_ = Etykieta("Dziękujemy za instalację programu Velmora.", stronaKoniec_, 24, 112);
    cbRun_ = new QCheckBox(stronaKoniec_);
    cbRun_->setObjectName("cbRun");
    cbRun_->setChecked(true);
    cbRun_->move(24, 170);
    cbRun_->adjustSize();
    lblRun_ = new EtykietaPola("uruchom program Tamrisk", stronaKoniec_);
    lblRun_->setObjectName("lblRun");
    lblRun_->move(cbRun_->x() + cbRun_->width() + 4, 170 + (cbRun_->height() - lblRun_->sizeHint().height()) / 2);
    lblRun_->adjustSize();
    lblRun_->setCursor(Qt::PointingHandCursor);
    connect(lblRun_, &EtykietaPola::klik, cbRun_, &QCheckBox::toggle);

    // Buttons: the forward button and the one left of it.
    auto przycisk = [this](const QString& tekst, const char* nazwa, int x) {
        auto* b = new QPushButton(tekst, this);
        b->setObjectName(nazwa);
        b->setGeometry(x, 284, 112, 28);
        return b;
    };
    // Buttons share places: instaluj_ and dalej_ at x 475, wstecz_ and zamknij_ at x 355. On the
    // final page, zamknij_ moves to 475 while dalej_ is hidden.
    instaluj_ = przycisk("instaluj >>>", "InstallButon", 475);
    dalej_ = przycisk("dalej >>>", "Dalej", 475);
    wstecz_ = przycisk("<<< wstecz", "wstecz", 355);
    zamknij_ = przycisk("zamknij", "ExitButton", 355);
    dalej_->hide();
    wstecz_->hide();
    connect(instaluj_, &QPushButton::clicked, this, &OknoKreatora::InstallButonClick);
    connect(zamknij_, &QPushButton::clicked, this, [this] {
        // On the final page the close button finishes the run: it writes the log, may open the
        // program, then closes.
        if (strona_ == Strona::Koniec) {
            Dalej4Click();
        } else {
            close();  // ExitButtonClick
        }
    });
    connect(dalej_, &QPushButton::clicked, this, [this] {
        // One dalej_ button serves three pages; the current page decides which step runs, and
        // other pages do nothing.
        switch (strona_) {
            case Strona::Skroty: Dalej1Click(); break;
            case Strona::Polaczenie: Dalej2Click(); break;
            case Strona::Wybor: Dalej3Click(); break;
            default: break;
        }
    });
    connect(wstecz_, &QPushButton::clicked, this, [this] {
        if (strona_ == Strona::Skroty) {
            Wstecz1Click();
        } else if (strona_ == Strona::Polaczenie) {
            PokazStrone(Strona::Skroty);  // wstecz2Click
        }
    });
}

// Every widget's visibility comes from s alone, so any page can follow any other. Czekanie only
// disables dalej_ and leaves its visibility as it was: hidden when coming from Start, shown when
// coming from Polaczenie.
void OknoKreatora::PokazStrone(Strona s) {
    strona_ = s;
    stronaStart_->setVisible(s == Strona::Start);
    stronaSkroty_->setVisible(s == Strona::Skroty);
    stronaPolaczenie_->setVisible(s == Strona::Polaczenie);
    listaInwestycji_->setVisible(s == Strona::Wybor);
    pobieram_->setVisible(s == Strona::Pobieranie);
    postep_->setVisible(s == Strona::Pobieranie);
    stronaKoniec_->setVisible(s == Strona::Koniec);
    status_->setVisible(s != Strona::Koniec);
    instaluj_->setVisible(s == Strona::Start);
    instaluj_->setEnabled(s == Strona::Start);
    switch (s) {
        case Strona::Start:
            dalej_->hide();
            wstecz_->hide();
            zamknij_->show();
            zamknij_->move(355, 284);
            break;
        case Strona::Skroty:
        case Strona::Polaczenie:
            dalej_->show();
            dalej_->setEnabled(true);
            wstecz_->show();
            zamknij_->hide();
            break;
        case Strona::Czekanie:
            wstecz_->hide();
            dalej_->setEnabled(false);
            zamknij_->hide();
            break;
        case Strona::Wybor:
            dalej_->show();
            dalej_->setEnabled(true);
            wstecz_->hide();
            zamknij_->hide();
            break;
        case Strona::Pobieranie:
            dalej_->show();
            dalej_->setEnabled(false);
            wstecz_->hide();
            zamknij_->hide();
            break;
        case Strona::Koniec:
            dalej_->hide();
            wstecz_->hide();
            zamknij_->show();
            zamknij_->setEnabled(true);
            zamknij_->move(475, 284);
            break;
    }
    // update() repaints the gradient, then stronaZmieniona reports the new page.
    update();
    emit stronaZmieniona(s);
}

// When the installed version is newer than this setup, shows the older-version message as an error
// and returns false without showing the start page.
bool OknoKreatora::SprawdzStart() {
    const int wersja = otoczenie_.ZainstalowanaWersja();
    if (wersja > kNumerWersjiInstalatora) {
        dialogi_.Komunikat(this, TekstOkna(KomunikatStarszejWersji(instalacja_->Srodowisko().stronaWww)), true);
        return false;
    }
    PokazStrone(Strona::Start);
    return true;
}

void OknoKreatora::InstallButonClick() {
    // The old service is removed at every press, before the licence is shown, even if the licence
    // is then refused.
    instalacja_->UsunStaraUsluge();
    // The default folder at every press: back on the start page a chosen folder is reset.
    katalogExe_->setText(QString::fromStdString(otoczenie_.Foldery().programDomyslny.string()));
    // Cleared first, so a flag left by an earlier opening cannot count as acceptance now.
    umowa_->WyczyscAkceptacje();
    dialogi_.PokazUmowe(*umowa_);
    if (!umowa_->Zaakceptowana()) {
        dialogi_.Komunikat(
            this, "Nie zaakceptowałe(a)ś umowy licencyjnej,\ninstalacja nie może być kontynuowana...", true);
        return;
    }
    zaawansowana_ = cbAdv_->isChecked();
    // The button is disabled and painted before the steps start. Events are pumped without user
    // input, so the repaint shows while the press cannot be repeated.
    instaluj_->setEnabled(false);
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (zaawansowana_) {
        PokazStrone(Strona::Skroty);
    } else {
        // Simple mode moves on at once: Dalej1Click passes on to Dalej2Click.
        Dalej1Click();
    }
}

void OknoKreatora::Wstecz1Click() { PokazStrone(Strona::Start); }

void OknoKreatora::Dalej1Click() {
    if (zaawansowana_) {
        PokazStrone(Strona::Polaczenie);
    } else {
        Dalej2Click();
    }
}

void OknoKreatora::Image3Click() {
    const auto k = dialogi_.WybierzKatalog(this);
    if (!k) return;
    // KatalogProgramuZWyboru turns the chosen folder into the program folder text; Cancel leaves
    // the field unchanged.
    katalogExe_->setText(QString::fromStdString(KatalogProgramuZWyboru(k->toStdString())));
}

void OknoKreatora::CbProxyClick() {
    const bool wl = cbProxy_->isChecked();
    edtProxy_->setEnabled(wl);
    edtPort_->setEnabled(wl);
    // Unticking empties both fields. Ticking fills them from http_proxy only when it is set;
    // otherwise they stay empty for typing.
    if (!wl) {
        edtProxy_->clear();
        edtPort_->clear();
        return;
    }
    const auto p = WykryjProxy(ZmiennaSrodowiska("http_proxy"));
    if (p.jest) {
        edtProxy_->setText(QString::fromStdString(p.host));
        edtPort_->setText(QString::number(p.port));
    }
}

void OknoKreatora::Dalej2Click() {
    // Czekanie disables dalej_ and hides the other buttons, and closeEvent refuses to close on
    // this page while KrokiInstalacji runs on this thread.
    PokazStrone(Strona::Czekanie);
    WyboryInstalacji w;
    w.zaawansowana = zaawansowana_;
    w.skroty = {cbpulpit_->isChecked(), cbstart_->isChecked(), cbfast_->isChecked()};
    // The field's text as it stands: the steps append file names to it, so it ends with '/'.
    w.katalogProgramu = ZUkosnikiem(katalogExe_->text().toStdString());
    w.proxy = {cbProxy_->isChecked(), edtProxy_->text().toStdString(), edtPort_->text().toStdString()};
    w.naprawa = opcje_.naprawa;
    // A failed step skips the choice and the download and goes straight to the failure page.
    if (!instalacja_->KrokiInstalacji(w)) {
        PokazKoniec(true);
        return;
    }
    // A failed list fetch is remembered: the steps go on, and the final page later shows failure.
    niepowodzenie_ = instalacja_->ListaNieudana();
    if (zaawansowana_) {
        OdswiezWybor();
        PokazStrone(Strona::Wybor);
    } else {
        Dalej3Click();
    }
}

void OknoKreatora::Dalej3Click() {
    PokazStrone(Strona::Pobieranie);
    postep_->setValue(0);
    // The engine calls back from another thread, so its finish callback queues ZakonczInstalacje
    // onto the window's thread instead of calling it there.
    const bool ok = instalacja_->StartPobierania(*hostSilnika_, [this] {
        QMetaObject::invokeMethod(this, &OknoKreatora::ZakonczInstalacje, Qt::QueuedConnection);
    });
    // If the download cannot start, the failure page is shown at once.
    if (!ok) PokazKoniec(true);
}

void OknoKreatora::ZakonczInstalacje() {
    // The animation stops before the final page replaces the download list.
    timerPobierz_.stop();
    PokazKoniec(niepowodzenie_);
    // Starting is switched off only when --no-start was given.
    instalacja_->ZakonczInstalacje(!opcje_.bezUruchamiania, false);
}

void OknoKreatora::PokazKoniec(bool niepowodzenie) {
    // Only failure changes the heading text and colour; success keeps the defaults set in
    // ZbudujStrony.
    if (niepowodzenie) {
        wynik_->setText("Instalacja zakończona niepowodzeniem");
        QPalette czerwona = wynik_->palette();
        czerwona.setColor(QPalette::WindowText, QColor(255, 64, 64));
        wynik_->setPalette(czerwona);
        wynik_->adjustSize();
    }
    uwaga1_->setVisible(!niepowodzenie);
    uwaga2_->setVisible(!niepowodzenie);
    dziekujemy_->setVisible(!niepowodzenie);
    PokazStrone(Strona::Koniec);
}

void OknoKreatora::Dalej4Click() {
    instalacja_->ZapiszLog();
    // The program is opened only when its box is ticked and the installation reached its end; the
    // log is written before either.
    if (cbRun_->isChecked() && instalacja_->Zakonczona()) {
        dialogi_.Otworz(std::filesystem::path(instalacja_->Wybory().katalogProgramu) / "Fundusze.exe");
    }
    close();
}

void OknoKreatora::OdswiezWybor() {
    const auto& pozycje = instalacja_->Wybor().Pozycje();
    // Rows are rebuilt only when their count differs from the choice list; otherwise only the tick
    // icons are updated.
    if (listaInwestycji_->topLevelItemCount() != static_cast<int>(pozycje.size())) {
        listaInwestycji_->clear();
        for (const auto& p : pozycje) {
            auto* item = new QTreeWidgetItem(listaInwestycji_);
            item->setData(0, Qt::UserRole, QString::fromStdString(p.nazwa));
            item->setToolTip(0, QString::fromStdString(p.nazwa));
            item->setText(1, QString::fromStdString(p.g3));
        }
    }
    for (std::size_t i = 0; i < pozycje.size(); ++i) {
        // Image 1 marks a ticked group and 0 an empty box.
        listaInwestycji_->topLevelItem(static_cast<int>(i))->setIcon(0, ObrazListy(pozycje[i].zaznaczona ? 1 : 0));
    }
}

void OknoKreatora::OdswiezPobieranie(std::optional<std::size_t> wiersz) {
    const auto& w = instalacja_->Pobieranie().Wiersze();
    // Rows are appended in order for entries of Wiersze that have none yet, so existing rows stay
    // in place and only their status and image change.
    while (pobieram_->topLevelItemCount() < static_cast<int>(w.size())) {
        const auto& r = w[static_cast<std::size_t>(pobieram_->topLevelItemCount())];
        auto* item = new QTreeWidgetItem(pobieram_);
        item->setText(0, QString::fromStdString(r.nazwa));
        item->setText(1, QString::fromStdString(r.status));
    }
    auto odswiez = [&](std::size_t i) {
        auto* item = pobieram_->topLevelItem(static_cast<int>(i));
        item->setText(1, QString::fromStdString(w[i].status));
        item->setIcon(0, ObrazListy(w[i].obraz));
    };
    // A valid row index redraws that row alone; no index, or one out of range, redraws every row.
    if (wiersz && *wiersz < w.size()) {
        odswiez(*wiersz);
    } else {
        for (std::size_t i = 0; i < w.size(); ++i) odswiez(i);
    }
}

// The row index that Animuj returns is redrawn alone; no index redraws every row.
void OknoKreatora::TimerPobierzTimer() { OdswiezPobieranie(instalacja_->Pobieranie().Animuj()); }

void OknoKreatora::StatusGrupy(const std::string& grupa, const std::string& status) {
    // Status gives no row for a group the list does not hold, and then neither the rows nor the
    // timer change.
    const auto i = instalacja_->Pobieranie().Status(grupa, status);
    if (!i) return;
    OdswiezPobieranie(i);
    // A group with a status is busy, so the animation timer starts.
    timerPobierz_.start();
}

void OknoKreatora::KoniecGrupy(const std::string& grupa, bool sukces) {
    const auto i = instalacja_->Pobieranie().Koniec(grupa, sukces);
    if (!i) return;
    // Stops the animation before the final image is drawn, then scrolls so the finished row is
    // visible.
    timerPobierz_.stop();
    OdswiezPobieranie(i);
    pobieram_->scrollToItem(pobieram_->topLevelItem(static_cast<int>(*i)));
}

void OknoKreatora::UstawMaks(std::int64_t ile) {
    maks_ = ile;
    postep_->setValue(0);
}

void OknoKreatora::UstawPozycje(std::int64_t ile) {
    // Scaled to per mille and capped at 1000, e.g. 300 of 1200 bytes gives 300 * 1000 / 1200 =
    // 250; with no known total the bar stays at 0.
    postep_->setValue(maks_ > 0 ? static_cast<int>(std::min<std::int64_t>(1000, ile * 1000 / maks_)) : 0);
}

void OknoKreatora::Komunikat(const std::string& tekst) { dialogi_.Komunikat(this, TekstOkna(tekst), true); }

// Only OK lets the offered program run; the box shows its path and MD5.
bool OknoKreatora::PotwierdzInstalator(const GotowyInstalator& i) {
    return dialogi_.Potwierdz(
        this, QString("Serwer przysłał program %1 (MD5 %2).\nCzy uruchomić go teraz?")
                  .arg(QString::fromStdString(i.plik.string()), QString::fromStdString(i.md5)));
}

void OknoKreatora::Status(const std::string& tekst) {
    status_->setText(QString::fromStdString(tekst));
    // repaint rather than update, so the text appears at once while a step runs on this thread
    // without returning to the event loop.
    status_->repaint();
}

void OknoKreatora::WierszPobierania(std::optional<std::size_t> wiersz) {
    OdswiezPobieranie(wiersz);
    // The timer runs only while the changed row is the animated one. A change to another row stops
    // it, and no row leaves it as it was.
    if (wiersz && instalacja_->Pobieranie().Animowany() == wiersz) {
        timerPobierz_.start();
    } else if (wiersz) {
        timerPobierz_.stop();
    }
}

void OknoKreatora::ListaWyboruZmieniona() { OdswiezWybor(); }

// Lets painting, timers and queued calls run during long steps on this thread, while user input
// waits, so no button acts mid-step.
void OknoKreatora::Pompuj() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void OknoKreatora::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the window top to bottom with horizontal bands, each a shade of blue given by
    // NiebieskiPasma.
    for (int i = 0; i < kPasmaGradientu; ++i) {
        const auto z = Pasmo(i, height());
        p.fillRect(0, z.gora, width(), z.dol - z.gora, QColor(0, 0, NiebieskiPasma(i)));
    }
}

void OknoKreatora::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The band limits come from height(), so a resize repaints them all.
    update();
}

void OknoKreatora::closeEvent(QCloseEvent* e) {
    // No way out while the steps or the download run.
    if (strona_ == Strona::Czekanie || strona_ == Strona::Pobieranie) {
        // Both the title-bar close and close() are refused on these pages, so the window stays
        // open while the engine may still call into it.
        e->ignore();
        return;
    }
    e->accept();
    // zamkniete is emitted only for a close that was accepted.
    emit zamkniete();
}

}  // namespace tamrisk
