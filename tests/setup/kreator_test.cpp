// The wizard driven on the offscreen platform, its dialogs answered by the test: both
// modes against the sample data server, the way back to the start page, the start checks
// and a failed investment list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "pomoc_instalatora.h"
#include "platform/registry.h"
#include "platform/service_manager.h"
#include "setup/otoczenie_instalatora.h"
#include "setup/ui/dialog_umowy.h"
#include "setup/ui/dialogi.h"
#include "setup/ui/okno_kreatora.h"
#include "store/opening.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

namespace fs = std::filesystem;

class DialogiTestowe : public Dialogi {
public:
    void Komunikat(QWidget*, const QString& t, bool) override { komunikaty.push_back(t.toStdString()); }
    bool Potwierdz(QWidget*, const QString& t) override {
        pytania.push_back(t.toStdString());
        return false;
    }
    std::optional<QString> WybierzKatalog(QWidget*) override { return katalog; }
    // The checkbox state is recorded before any click, so stanPrzyOtwarciu shows what the dialog
    // kept from its previous opening.
    void PokazUmowe(DialogUmowy& d) override {
        ++umowy;
        stanPrzyOtwarciu.push_back(d.Accept()->isChecked());
        // Accepting ticks Accept and then presses Button1; declining presses Button2 without
        // touching the box.
        if (akceptuj) {
            d.Accept()->click();
            d.Button1()->click();
        } else {
            d.Button2()->click();
        }
    }
    void Otworz(const fs::path& p) override { otwarte.push_back(p); }

    std::vector<std::string> komunikaty, pytania;
    std::vector<bool> stanPrzyOtwarciu;
    std::vector<fs::path> otwarte;
    std::optional<QString> katalog;
    bool akceptuj = true;
    int umowy = 0;
};

// Never destroyed: QTest's input devices are torn down at exit after any static object,
// and must not outlive the application that owns them.
QApplication& Aplikacja() {
    static int argc = 1;
    static char nazwa[] = "setup_wizard_tests";
    static char* argv[] = {nazwa, nullptr};
    // Allocated once per process and never deleted, per the comment above.
    static QApplication* app = new QApplication(argc, argv);  // NOLINT
    return *app;
}

class Kreator : public ::testing::Test {
protected:
    Kreator() : korzen_(tmp_.path()), f_(korzen_.Foldery(true)) {
        // The wizard runs inside this process, so the variables must be set here; the child
        // environment of Uruchom is not used.
        korzen_.Ustaw();
        ::setenv("TAMRISK_SERVICE_PORT", std::to_string(port_).c_str(), 1);
        Aplikacja();
        RejestrSystemu(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika)
            .pisz(Korzen::Maszyna, kKluczProduktu, "DataServer", serwer_.host());
        // The "running setup program" copied into Backup: any file will do.
        test::writeFile(tmp_.path() / "Tamrisk_Install", "#!/bin/sh\n");
        // The last argument is the fake installer file written just above.
        otoczenie_ = std::make_unique<OtoczenieInstalatora>(true, ZmiennaSrodowiska, tmp_.path() / "Tamrisk_Install");
    }
    ~Kreator() override {
        // Destroys the window first, so it is gone before MenedzerPlikowPid cleans up the data
        // folder.
        okno_.reset();
        MenedzerPlikowPid(f_.dane).Usun();
    }

    OknoKreatora& Okno(OpcjeInstalatora opcje = {}) {
        // Each call replaces the previous window, so a test can build a fresh one with other
        // options.
        okno_ = std::make_unique<OknoKreatora>(*otoczenie_, opcje, dialogi_);
        return *okno_;
    }
    template <typename T>
    T* Dziecko(const char* nazwa) {
        // A missing child is reported by name as a non-fatal failure and nullptr is returned.
        auto* w = okno_->findChild<T*>(nazwa);
        EXPECT_NE(w, nullptr) << nazwa;
        return w;
    }
    bool CzekajNaKoniec() {
        // Processes events for up to 240 s until the current page is Koniec; returns false on
        // timeout.
        return QTest::qWaitFor([this] { return okno_->Biezaca() == OknoKreatora::Strona::Koniec; }, 240000);
    }

    test::TempDir tmp_;
    test::KorzenTestowy korzen_;
    FolderyInstalacji f_;
    test::SerwerTestowy serwer_;
    std::uint16_t port_ = test::WolnyPort();
    std::unique_ptr<OtoczenieInstalatora> otoczenie_;
    DialogiTestowe dialogi_;
    std::unique_ptr<OknoKreatora> okno_;
};

TEST_F(Kreator, SimpleModeInstallsAndStartsTheService) {
    auto& o = Okno();
    // SprawdzStart runs before show, as the start checks do in the program.
    ASSERT_TRUE(o.SprawdzStart());
    o.show();
    std::vector<OknoKreatora::Strona> strony;
    // Records every page change after the install click, to compare the sequence below.
    QObject::connect(&o, &OknoKreatora::stronaZmieniona, [&](OknoKreatora::Strona s) { strony.push_back(s); });
    Dziecko<QPushButton>("InstallButon")->click();
    ASSERT_TRUE(CzekajNaKoniec());
    // The simple mode shows the waiting state, the download page and the final page only.
    EXPECT_EQ(strony, (std::vector<OknoKreatora::Strona>{OknoKreatora::Strona::Czekanie,
                                                         OknoKreatora::Strona::Pobieranie,
                                                         OknoKreatora::Strona::Koniec}));
    EXPECT_TRUE(dialogi_.komunikaty.empty()) << dialogi_.komunikaty.front();
    EXPECT_EQ(Dziecko<QLabel>("lblWynik")->text().toStdString(), "Instalacja zakończona pomyślnie.");

    auto* pobieram = Dziecko<QTreeWidget>("Pobieram");
    // One row per downloaded item, more than six here, and every row must end with the status
    // "Zakończono".
    ASSERT_GT(pobieram->topLevelItemCount(), 6);
    for (int i = 0; i < pobieram->topLevelItemCount(); ++i)
        EXPECT_EQ(pobieram->topLevelItem(i)->text(1).toStdString(), "Zakończono") << i;
    for (const auto& g : test::SerwerTestowy::Dane().grupy)
        EXPECT_TRUE(fs::exists(f_.dane / "Data" / g.nazwa / "data.db")) << g.nazwa;
    EXPECT_TRUE(fs::exists(f_.programDomyslny / "AktSRV"));
    EXPECT_TRUE(fs::exists(f_.dane / "Backup/Tamrisk_Install"));
    EXPECT_TRUE(fs::exists(f_.pulpit / "Tamrisk.desktop"));
    EXPECT_TRUE(fs::exists(f_.autostart / "AktTamrisk.desktop"));
    EXPECT_TRUE(fs::exists(f_.grupaProgramu / "Licencja.desktop"));

    MenedzerPlikowPid uslugi(f_.dane);
    EXPECT_TRUE(QTest::qWaitFor([&] { return uslugi.Stan() == StanUslugi::Dziala; }, 60000));
    // The Aktualizator file is expected only when the installer's resources contain AKTU.
    if (otoczenie_->Zasoby().Zasob("AKTU")) {
        EXPECT_TRUE(fs::exists(f_.programDomyslny / "Aktualizator"));
    }

    // Exit with the run box ticked opens the main application through dialogi_, where it is
    // recorded instead of started.
    Dziecko<QPushButton>("ExitButton")->click();
    EXPECT_TRUE(fs::exists(f_.dane / "install.log"));
    ASSERT_EQ(dialogi_.otwarte.size(), 1u);
    EXPECT_EQ(dialogi_.otwarte[0], f_.programDomyslny / "Fundusze.exe");
}

TEST_F(Kreator, AdvancedModeFollowsTheChoices) {
    auto& o = Okno({TrybInstalatora::Kreator, false, false, {}, {}, {}, {}, false, true});
    ASSERT_TRUE(o.SprawdzStart());
    o.show();
    Dziecko<QLabel>("Label1");
    // Clicking the label, not the box, must tick cbAdv.
    QTest::mouseClick(Dziecko<QLabel>("Label1"), Qt::LeftButton);  // the label toggles the box
    ASSERT_TRUE(Dziecko<QCheckBox>("cbAdv")->isChecked());
    Dziecko<QPushButton>("InstallButon")->click();
    // With the advanced box ticked, Install leads to the Skroty page instead of starting the
    // download.
    ASSERT_EQ(o.Biezaca(), OknoKreatora::Strona::Skroty);
    Dziecko<QCheckBox>("cbstart")->setChecked(false);
    dialogi_.katalog = QString::fromStdString((tmp_.path() / "apps").string());
    // Image3 opens the folder chooser, answered with katalog; the wizard appends Tamrisk/ to the
    // chosen folder.
    Dziecko<QToolButton>("Image3")->click();
    const std::string folder = (tmp_.path() / "apps/Tamrisk/").string();
    EXPECT_EQ(Dziecko<QLineEdit>("KatalogEXE")->text().toStdString(), folder);
    Dziecko<QPushButton>("Dalej")->click();
    ASSERT_EQ(o.Biezaca(), OknoKreatora::Strona::Polaczenie);

    // The proxy box: detection from http_proxy, then unticked again.
    ::setenv("http_proxy", "http://10.20.30.40:8000", 1);
    auto* proxy = Dziecko<QCheckBox>("cbProxy");
    proxy->click();
    EXPECT_EQ(Dziecko<QLineEdit>("edtProxy")->text().toStdString(), "10.20.30.40");
    EXPECT_EQ(Dziecko<QLineEdit>("edtPort")->text().toStdString(), "8000");
    proxy->click();
    EXPECT_TRUE(Dziecko<QLineEdit>("edtProxy")->text().isEmpty());
    EXPECT_FALSE(Dziecko<QLineEdit>("edtPort")->isEnabled());
    ::unsetenv("http_proxy");

    Dziecko<QPushButton>("Dalej")->click();
    ASSERT_EQ(o.Biezaca(), OknoKreatora::Strona::Wybor);
    auto* lista = Dziecko<QTreeWidget>("ListaInwestycji");
    const int n = lista->topLevelItemCount();
    ASSERT_EQ(n, static_cast<int>(test::SerwerTestowy::Dane().grupy.size()));
    // Untick every group but Waluty by row clicks; the header ticks all again; then untick again.
    auto kliknij = [&](int i) {
        const QRect r = lista->visualItemRect(lista->topLevelItem(i));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
    };
    // Clicking the second header section ticks every group; the row clicks then untick all but
    // Waluty.
    lista->header()->sectionClicked(1);
    for (int i = 0; i < n; ++i)
        if (lista->topLevelItem(i)->data(0, Qt::UserRole).toString() != "Waluty") kliknij(i);
    int zaznaczone = 0;
    // Counts ticks in the wizard's own model, not in the widget.
    for (const auto& p : o.Kroki().Wybor().Pozycje()) zaznaczone += p.zaznaczona ? 1 : 0;
    EXPECT_EQ(zaznaczone, 1);
    Dziecko<QPushButton>("Dalej")->click();
    ASSERT_TRUE(CzekajNaKoniec());

    EXPECT_TRUE(fs::exists(f_.dane / "Data/Waluty/data.db"));
    EXPECT_FALSE(fs::exists(f_.dane / "Data/Akcje/data.db"));
    EXPECT_TRUE(fs::exists(fs::path(folder) / "AktSRV"));
    EXPECT_FALSE(fs::exists(f_.grupaProgramu));               // "w menu start" unticked
    EXPECT_FALSE(fs::exists(f_.menuStart / "Tamrisk.desktop"));
    EXPECT_TRUE(fs::exists(f_.pulpit / "Tamrisk.desktop"));
    RejestrSystemu r(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika);
    EXPECT_EQ(r.czytaj(Korzen::Maszyna, kKluczProduktu, "Proxy"), "0");
    EXPECT_EQ(r.czytaj(Korzen::Maszyna, kKluczProduktu, "PE"), "0");
    EXPECT_EQ(r.czytaj(Korzen::Maszyna, kKluczProduktu, "PA"), "");
    EXPECT_EQ(r.czytaj(Korzen::Maszyna, kKluczProduktu, "Katalog"), folder);
    EXPECT_EQ(MenedzerPlikowPid(f_.dane).Stan(), StanUslugi::NieZainstalowana);  // --no-start

    // The label toggles the run box; unticked, nothing is opened.
    QTest::mouseClick(Dziecko<QLabel>("lblRun"), Qt::LeftButton);
    EXPECT_FALSE(Dziecko<QCheckBox>("cbRun")->isChecked());
    Dziecko<QPushButton>("ExitButton")->click();
    EXPECT_TRUE(dialogi_.otwarte.empty());
}

TEST_F(Kreator, BackToTheStartPageResetsTheFolderAndAsksAgain) {
    auto& o = Okno();
    o.show();
    // Declined first: the message, and the start page stays.
    dialogi_.akceptuj = false;
    Dziecko<QPushButton>("InstallButon")->click();
    ASSERT_EQ(dialogi_.komunikaty.size(), 1u);
    EXPECT_EQ(dialogi_.komunikaty[0], "Nie zaakceptowałe(a)ś umowy licencyjnej,\ninstalacja nie może być kontynuowana...");
    EXPECT_EQ(o.Biezaca(), OknoKreatora::Strona::Start);

    dialogi_.akceptuj = true;
    Dziecko<QCheckBox>("cbAdv")->setChecked(true);
    Dziecko<QPushButton>("InstallButon")->click();
    ASSERT_EQ(o.Biezaca(), OknoKreatora::Strona::Skroty);
    Dziecko<QLineEdit>("KatalogEXE")->setText("/srv/inny/");
    Dziecko<QPushButton>("wstecz")->click();
    EXPECT_EQ(o.Biezaca(), OknoKreatora::Strona::Start);
    EXPECT_TRUE(Dziecko<QPushButton>("InstallButon")->isVisible());
    EXPECT_TRUE(Dziecko<QCheckBox>("cbAdv")->isVisible());
    Dziecko<QPushButton>("InstallButon")->click();
    // Three openings: the declined one, the accepted one, and the one after going back.
    EXPECT_EQ(dialogi_.umowy, 3);
    // The dialog keeps its state between openings: "Akceptuję" is still selected.
    EXPECT_EQ(dialogi_.stanPrzyOtwarciu, (std::vector<bool>{false, false, true}));
    // Going back resets the folder field to the default, discarding "/srv/inny/".
    EXPECT_EQ(Dziecko<QLineEdit>("KatalogEXE")->text().toStdString(), f_.programDomyslny.string());
    EXPECT_FALSE(fs::exists(f_.dane));  // nothing installed yet
}

TEST_F(Kreator, VersionCheckAndAFailedInvestmentList) {
    RejestrSystemu r(f_.plikRejestruMaszyny, f_.plikRejestruUzytkownika);
    r.pisz(Korzen::Maszyna, kKluczProduktu, "Wersja", "76");
    EXPECT_FALSE(Okno().SprawdzStart());
    ASSERT_EQ(dialogi_.komunikaty.size(), 1u);
    // rfind with position 0 returning 0 is a prefix test on the message.
    EXPECT_EQ(dialogi_.komunikaty[0].rfind("Próbujesz zainstalować starszą wersję programu.\nPobierz najnowszą", 0), 0u);

    dialogi_.komunikaty.clear();
    r.pisz(Korzen::Maszyna, kKluczProduktu, "Wersja", "75");
    // The investment list fails; the run must still reach Koniec and report the failure in one
    // message.
    serwer_.Awaria("LstInw_portfele.php", "http-500", 5);
    OpcjeInstalatora opcje;
    opcje.bezUruchamiania = true;
    auto& o = Okno(opcje);
    ASSERT_TRUE(o.SprawdzStart());
    o.show();
    Dziecko<QPushButton>("InstallButon")->click();
    ASSERT_TRUE(CzekajNaKoniec());
    ASSERT_EQ(dialogi_.komunikaty.size(), 1u);
    EXPECT_EQ(dialogi_.komunikaty[0].rfind("Wystąpiły problemy w połączeniu internetowym.\nOdwiedź stronę ", 0), 0u);
    EXPECT_EQ(Dziecko<QLabel>("lblWynik")->text().toStdString(), "Instalacja zakończona niepowodzeniem");
    EXPECT_TRUE(fs::exists(f_.programDomyslny / "Fundusze.exe"));
    // The wizard counts as finished after a failed run too, so Exit still opens the main
    // application.
    EXPECT_TRUE(o.Zakonczona());
    Dziecko<QPushButton>("ExitButton")->click();
    EXPECT_EQ(dialogi_.otwarte.size(), 1u);  // the main application still starts
}

}  // namespace
}  // namespace tamrisk
