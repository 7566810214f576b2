// The tray program's widgets on the offscreen platform: the main menu as the model
// says, the investment-list dialog on a real settings.db, the proxy dialog, the
// about box's bands, the message window fed by a local HTTP server.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "aplikacja.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "store/opening.h"
#include "tests/support/temp_dir.h"
#include "tray/model/model_zasobnika.h"
#include "tray/ui/dialog_listy.h"
#include "tray/ui/dialog_proxy.h"
#include "tray/ui/ikony.h"
#include "tray/ui/menu_zasobnika.h"
#include "tray/ui/okno_komunikatu.h"
#include "tray/ui/okno_o_programie.h"

namespace tamrisk::tray {
namespace {

// SetUp runs after every member is built, so the model can refer to ustawienia and wyslane. Its
// sender records each text sent to the service in order and always reports success.
class Widzety : public ::testing::Test {
protected:
    void SetUp() override {
        model = std::make_unique<ModelZasobnika>(
            ustawienia, "www.harvenco.pl",
            [this](std::string_view p) {
                wyslane.emplace_back(p);
                return true;
            },
            nullptr, FormatyLokalne::polskie());
    }

    // First: the application exists before any member draws a picture.
    const bool aplikacja_ = (test::ZapewnijAplikacjeWidzetow(), true);
    test::TempDir katalog;
    RejestrSystemu rejestr{katalog / "maszyna.conf", katalog / "uzytkownik.conf"};
    // The updater settings read through the file-backed registry and are given a program folder
    // path.
    UstawieniaAktualizatora ustawienia{rejestr, "/opt/Harvenco/Tamrisk/"};
    std::vector<std::string> wyslane;
    std::unique_ptr<ModelZasobnika> model;
    // Built after the application member, so its pictures can be created.
    Ikony ikony;
};

TEST_F(Widzety, MenuRendersTheModelAndCheckMarksFollowTheService) {
    // With debug off at start, Admin, WersjeTestowe and DebugMenu are hidden, and the disconnected
    // model disables Ustawienia and Pobierz.
    model->UstawDebugPrzyStarcie(false);
    MenuZasobnika menu(*model, ikony);
    // Redraws the menu on every model change. Without it, the enabled and checked states below
    // would not follow Wejdz or OdbierzSet.
    model->poZmianie = [&] { menu.Odswiez(); };
    auto* ustawieniaMenu = menu.Akcja(Pozycja::Ustawienia);
    EXPECT_FALSE(ustawieniaMenu->isEnabled());
    EXPECT_FALSE(menu.Akcja(Pozycja::Pobierz)->isEnabled());
    EXPECT_FALSE(menu.Akcja(Pozycja::Admin)->isVisible());
    EXPECT_FALSE(menu.Akcja(Pozycja::WersjeTestowe)->isVisible());
    EXPECT_FALSE(menu.Akcja(Pozycja::DebugMenu)->isVisible());
    EXPECT_EQ(menu.Akcja(Pozycja::SprawdzajPolaczenie)->text(), QStringLiteral("Sprawdzaj połącznie z internetem"));
    EXPECT_FALSE(menu.Akcja(Pozycja::Zamknij)->icon().isNull());

    // Top-level order of the main menu.
    QStringList glowne;
    // actions() also lists hidden actions, so Admin still closes the top-level order although it
    // is not visible.
    for (QAction* a : menu.Menu().actions()) glowne << a->text();
    EXPECT_EQ(glowne, (QStringList{"Strona www.harvenco.pl", "Pomoc", "Ustawienia", "Usuń program Tamrisk", "Zgłoś błąd",
                                   "Pobierz najnowsze dane", "Zamknij", "Admin"}));

    model->Wejdz(StanLacza::Polaczony);
    EXPECT_TRUE(ustawieniaMenu->isEnabled());
    EXPECT_TRUE(menu.Akcja(Pozycja::Pobierz)->isEnabled());

    std::vector<Pozycja> wybrane;
    // The test passes only the automatic-update choice on to the model, as the program does.
    menu.poWyborze = [&](Pozycja p) {
        wybrane.push_back(p);
        if (p == Pozycja::AktualizacjaAutomatyczna) model->KliknijAutomatyczna();
    };
    QAction* auto_ = menu.Akcja(Pozycja::AktualizacjaAutomatyczna);
    ASSERT_TRUE(auto_->isChecked());
    // The choice may arrive later through the event loop, so the test waits until poWyborze has
    // been called.
    auto_->trigger();
    ASSERT_TRUE(test::CzekajNa([&] { return !wybrane.empty(); }));
    // The click asked the service; the check mark waits for its SET 2.
    EXPECT_TRUE(auto_->isChecked());
    // The item was checked, so the click asks the service to turn it off with "REGW Auto 0".
    EXPECT_EQ(wyslane, (std::vector<std::string>{"REGW Auto 0"}));
    model->OdbierzSet(2, "0", 46000);
    EXPECT_FALSE(auto_->isChecked());

    // Pobieranie disables Pobierz again, and Rozlaczony then disables Ustawienia too.
    model->Wejdz(StanLacza::Pobieranie);
    EXPECT_FALSE(menu.Akcja(Pozycja::Pobierz)->isEnabled());
    model->Wejdz(StanLacza::Rozlaczony);
    EXPECT_FALSE(ustawieniaMenu->isEnabled());
}

// The installer opener creates settings.db and LstGrp. The tray opener then reads the same file
// with the default key.
TEST_F(Widzety, InvestmentListClicksTellTheServiceAtOnce) {
    const auto plik = katalog / "Settings/settings.db";
    {
        auto b = OtworzUstawieniaInstalatora(plik, {});
        ASSERT_TRUE(b) << b.error();
        ASSERT_TRUE(b->Wykonaj("INSERT INTO LstGrp (Name, G3, WL) VALUES ('Waluty', 'Kursy walut', 1)"));
        ASSERT_TRUE(b->Wykonaj("INSERT INTO LstGrp (Name, G3, WL) VALUES ('Fundusze', 'Fundusze inwestycyjne', 0)"));
    }
    auto b = OtworzUstawieniaZasobnika(plik, kDomyslneHasloBazy);
    ASSERT_TRUE(b) << b.error();
    // Ordered by G3, so "Fundusze inwestycyjne" (WL 0) is row 0 and "Kursy walut" (WL 1) is row 1.
    // Obraz(0) is therefore 0 and Obraz(1) is 1.
    auto wiersze = b->Zapytanie("Select * From LstGrp order by G3");
    ASSERT_TRUE(wiersze) << wiersze.error();

    // The dialog sends through its own callback, which also appends to wyslane.
    DialogListy dialog(ikony, [&](std::string_view p) {
        wyslane.emplace_back(p);
        return true;
    });
    bool debug = false;
    dialog.poPrzelaczeniuDebug = [&] { debug = true; };
    dialog.Wypelnij(*wiersze);
    dialog.show();
    QTreeWidget* lista = dialog.Lista();
    ASSERT_EQ(lista->topLevelItemCount(), 2);
    EXPECT_EQ(lista->topLevelItem(0)->text(1), QStringLiteral("Fundusze inwestycyjne"));
    EXPECT_EQ(dialog.Obraz(0), 0);
    EXPECT_EQ(dialog.Obraz(1), 1);

    // Clicks the centre of the row's rectangle in the viewport, where a user's click lands.
    const auto kliknij = [&](int wiersz) {
        const QRect r = lista->visualItemRect(lista->topLevelItem(wiersz));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    };
    // Each single click toggles the row's picture and sends AKT ON or AKT OFF at once, naming the
    // group by Name rather than by G3.
    kliknij(0);
    EXPECT_EQ(dialog.Obraz(0), 1);
    kliknij(0);
    EXPECT_EQ(dialog.Obraz(0), 0);
    EXPECT_EQ(wyslane, (std::vector<std::string>{"AKT ON Fundusze", "AKT OFF Fundusze"}));

    // Two selected: nothing.
    lista->selectAll();
    // Emitting itemClicked directly, with both rows selected, sends nothing: the count stays at 2.
    emit lista->itemClicked(lista->topLevelItem(1), 1);
    EXPECT_EQ(wyslane.size(), 2u);

    // Select-all sets the pictures without sending anything.
    dialog.ZaznaczWszystkie()->click();
    EXPECT_EQ(dialog.Obraz(0), 1);
    EXPECT_EQ(wyslane.size(), 2u);

    // The shortcut reaches the dialog only when it is the active window. Ctrl+Alt+D then calls
    // poPrzelaczeniuDebug.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(debug);

    // Opened again, the pictures come from LstGrp.
    dialog.Wypelnij(*wiersze);
    // The clicks were never written to LstGrp, so refilling from the same rows returns row 0 to WL
    // 0.
    EXPECT_EQ(dialog.Obraz(0), 0);
}

TEST_F(Widzety, ProxyDialogDigitsOnlyAndEmptyPortIs8080) {
    model->WczytajUstawienia();  // no "Proxy" yet: cleared
    DialogProxy dialog(*model);
    dialog.show();
    // With no stored proxy, the box is unchecked, the address field is disabled and the port shows
    // 8080.
    EXPECT_FALSE(dialog.Zaznaczenie()->isChecked());
    EXPECT_FALSE(dialog.Adres()->isEnabled());
    EXPECT_EQ(dialog.Port()->text(), QStringLiteral("8080"));
    dialog.Zaznaczenie()->click();
    EXPECT_TRUE(dialog.Adres()->isEnabled());
    EXPECT_TRUE(dialog.Port()->isEnabled());

    dialog.Port()->clear();
    // Only the digits of "3a1-2 8" are accepted, leaving "3128".
    QTest::keyClicks(dialog.Port(), "3a1-2 8");
    EXPECT_EQ(dialog.Port()->text(), QStringLiteral("3128"));
    dialog.Port()->clear();
    dialog.Adres()->setText(QStringLiteral("proxy.lan"));
    // findChild returns one QPushButton child; the test relies on it being the button that accepts
    // the dialog.
    dialog.findChild<QPushButton*>()->click();
    // Accepting sends three REGW lines with an empty PP. The model then reports port 8080, the
    // user registry's PP reads back empty, and the dialog is hidden.
    EXPECT_EQ(wyslane, (std::vector<std::string>{"REGW Proxy 1", "REGW PA proxy.lan", "REGW PP "}));
    EXPECT_EQ(model->PortProxy(), 8080);
    EXPECT_EQ(rejestr.czytaj(Korzen::Uzytkownik, kKluczProduktu, "PP"), "");
    EXPECT_FALSE(dialog.isVisible());

    dialog.show();  // shows what the model holds now
    EXPECT_TRUE(dialog.Zaznaczenie()->isChecked());
    EXPECT_EQ(dialog.Adres()->text(), QStringLiteral("proxy.lan"));
}

// For band 30 of a 342-pixel height, 30*342/300 is 34.2 and 31*342/300 is 35.34, matching top 34
// and bottom 35. Blue rises from 50 at band 0 to 254 at band 299, with halves rounded to even as
// the notes show.
TEST(OknoOProgramie, ThreeHundredBlueBands) {
    struct {
        int i, wysokosc, gora, dol, niebieski;
    } const przypadki[] = {
        {0, 342, 0, 1, 50},
        {30, 342, 34, 35, 70},     // 70.5 rounds to the even 70
        {90, 342, 103, 104, 112},  // 111.5 rounds to the even 112
        {299, 342, 341, 342, 254},
        {150, 300, 150, 151, 152},  // 152.5 rounds to 152
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.i);
        const Pas pas = PasTla(p.i, p.wysokosc);
        EXPECT_EQ(pas.gora, p.gora);
        EXPECT_EQ(pas.dol, p.dol);
        EXPECT_EQ(pas.niebieski, p.niebieski);
    }
    // The application is needed only for the window part, after the pure band calculations.
    test::ZapewnijAplikacjeWidzetow();
    OknoOProgramie okno({"https://www.harvenco.pl/", "pomoc@harvenco.pl", "0.1.0"});
    EXPECT_EQ(okno.windowTitle(), QStringLiteral("O Programie"));
    // The height equals the 342 used above, so rows 0 and 341 carry the colours of band 0 and band
    // 299.
    EXPECT_EQ(okno.size(), QSize(418, 342));
    const QImage obraz = okno.grab().toImage();
    EXPECT_EQ(obraz.pixelColor(2, 0), QColor(0, 0, 50));
    EXPECT_EQ(obraz.pixelColor(2, 341), QColor(0, 0, 254));
}

// A one-page HTTP server on loopback: answers every GET with `tresc`.
class SerwerStrony : public QTcpServer {
public:
    // Listening on port 0 lets the system pick a free loopback port, which Adres reads back with
    // serverPort.
    explicit SerwerStrony(QByteArray tresc, QByteArray typ = "text/html; charset=utf-8")
        : tresc_(std::move(tresc)), typ_(std::move(typ)) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every pending connection each time the signal fires.
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Answers only when the data just read contains the blank line that ends the
                    // headers. The request is not parsed, so every path gets the same body.
                    if (!s->readAll().contains("\r\n\r\n")) return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: " + typ_ + "\r\nContent-Length: " +
                             QByteArray::number(tresc_.size()) + "\r\nConnection: close\r\n\r\n" + tresc_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString Adres() const { return QStringLiteral("http://127.0.0.1:%1/komunikat.html").arg(serverPort()); }

private:
    QByteArray tresc_;
    QByteArray typ_;
};

// The page has a script that would write a marker, Polish text with diacritics, and an image
// pointing at a local file. The text must show, while the script's output must not.
TEST(OknoKomunikatu, ShowsThePageWithoutRunningItAndOffersTheBrowser) {
    test::ZapewnijAplikacjeWidzetow();
    SerwerStrony serwer("<html><head><script>document.write('ZLY KOD');</script></head>"
                        "<body><h1>Nowa wersja programu</h1><p>Zażółć gęślą jaźń</p>"
                        "<img src='file:///etc/passwd'></body></html>");
    test::RozmowyTestowe rozmowy;
    OknoKomunikatu okno(QUrl(serwer.Adres()), rozmowy);
    bool udane = false, koniec = false;
    // zaladowano carries success or failure; koniec records that the signal came at all.
    QObject::connect(&okno, &OknoKomunikatu::zaladowano, [&](bool u) {
        udane = u;
        koniec = true;
    });
    okno.show();
    // The ASSERT stops the test if the signal does not arrive within CzekajNa's wait.
    ASSERT_TRUE(test::CzekajNa([&] { return koniec; }));
    EXPECT_TRUE(udane);
    const QString tekst = okno.Przegladarka()->toPlainText();
    EXPECT_TRUE(tekst.contains(QStringLiteral("Nowa wersja programu")));
    EXPECT_TRUE(tekst.contains(QStringLiteral("Zażółć gęślą jaźń")));
    EXPECT_FALSE(tekst.contains(QStringLiteral("ZLY KOD")));
    EXPECT_EQ(okno.windowTitle(), QStringLiteral("Informacja od Harvenco"));

    QPushButton* wPrzegladarce = nullptr;
    for (QPushButton* p : okno.findChildren<QPushButton*>())
        if (p->text() == QStringLiteral("Otwórz w przeglądarce")) wPrzegladarce = p;
    ASSERT_NE(wPrzegladarce, nullptr);
    // The button opens the page's own address through rozmowy, and it must be opened exactly once.
    wPrzegladarce->click();
    ASSERT_EQ(rozmowy.otwarte.size(), 1u);
    EXPECT_EQ(rozmowy.otwarte[0], QUrl(serwer.Adres()));
    // "Zamknij" sits 100 pixels from the right edge.
    for (QPushButton* p : okno.findChildren<QPushButton*>()) {
        if (p->text() == QStringLiteral("Zamknij")) {
            EXPECT_EQ(okno.width() - (p->x() + p->width()), 100);
        }
    }
}

// A 2 MiB body and a file: address must both end with zaladowano(false), a failure message, and
// none of the local file's contents. udane starts true, so a pass needs the signal to set it
// false.
TEST(OknoKomunikatu, OversizedPageAndOtherSchemesAreRefused) {
    test::ZapewnijAplikacjeWidzetow();
    SerwerStrony duzy(QByteArray(2 * 1024 * 1024, 'x'), "text/plain");
    test::RozmowyTestowe rozmowy;
    for (const QString& adres : {duzy.Adres(), QStringLiteral("file:///etc/passwd")}) {
        SCOPED_TRACE(adres.toStdString());
        // A fresh window for each address, with the window not shown: loading starts without show,
        // and both windows share rozmowy.
        OknoKomunikatu okno{QUrl(adres), rozmowy};
        bool udane = true, koniec = false;
        QObject::connect(&okno, &OknoKomunikatu::zaladowano, [&](bool u) {
            udane = u;
            koniec = true;
        });
        ASSERT_TRUE(test::CzekajNa([&] { return koniec; }));
        EXPECT_FALSE(udane);
        EXPECT_TRUE(okno.Przegladarka()->toPlainText().contains(QStringLiteral("Nie udało się wczytać strony")));
        EXPECT_FALSE(okno.Przegladarka()->toPlainText().contains(QStringLiteral("root:")));
    }
}

}  // namespace
}  // namespace tamrisk::tray
