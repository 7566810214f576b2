// The tray model: the link states' effects on icon and menu, the SET lines, the
// commands that only send or write, with the real settings store on temporary files.

#include <gtest/gtest.h>

#include "common/day.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "tests/support/temp_dir.h"
#include "tray/model/model_zasobnika.h"

namespace tamrisk::tray {
namespace {

// The settings are real registry files in a temporary directory, one for the machine root and one
// for the user root. The send callback records a command only while lacze is true and reports that
// flag as success; the log callback keeps every text in order.
class Model : public ::testing::Test {
protected:
    test::TempDir katalog;
    RejestrSystemu rejestr{katalog / "maszyna.conf", katalog / "uzytkownik.conf"};
    std::vector<std::string> wyslane;
    std::vector<std::string> log;
    // Tests set this false to make every send fail, as with the service link down.
    bool lacze = true;
    std::unique_ptr<UstawieniaAktualizatora> ustawienia;
    std::unique_ptr<ModelZasobnika> model;

    // The model holds a reference to *ustawienia, so both are rebuilt together. Calling this again
    // over the same registry files acts as the next program start reading what earlier steps wrote
    // (Debug, Profile).
    void Utworz() {
        ustawienia = std::make_unique<UstawieniaAktualizatora>(rejestr, "/opt/Harvenco/Tamrisk/");
        model = std::make_unique<ModelZasobnika>(
            *ustawienia, "www.harvenco.pl",
            [this](std::string_view p) {
                if (lacze) wyslane.emplace_back(p);
                return lacze;
            },
            [this](std::string_view t, int) { log.emplace_back(t); }, FormatyLokalne::polskie());
    }
    void SetUp() override { Utworz(); }

    void Maszyna(std::string_view n, std::string_view w) { rejestr.pisz(Korzen::Maszyna, kKluczProduktu, n, w); }
    void Uzytkownik(std::string_view n, std::string_view w) { rejestr.pisz(Korzen::Uzytkownik, kKluczProduktu, n, w); }
    std::string CzytajM(std::string_view n) { return rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, n); }
    std::string CzytajU(std::string_view n) { return rejestr.czytaj(Korzen::Uzytkownik, kKluczProduktu, n); }
    const StanPozycji& S(Pozycja p) { return model->Stan(p); }
};

// Before any link state: Pobierz and Ustawienia are disabled, three items are hidden, automatic
// updating and the connection check are ticked, and the picture is 0 with the plain hint.
TEST_F(Model, InitialMenuCaptionsAndStates) {
    struct {
        Pozycja p;
        const char* podpis;
        bool wlaczona, zaznaczona, widoczna;
    } const przypadki[] = {
        {Pozycja::StronaWww, "Strona www.harvenco.pl", true, false, true},
        {Pozycja::Instrukcja, "Instrukcja obsługi", true, false, true},
        {Pozycja::Faq, "FAQ - Często zadawane pytania", true, false, true},
        {Pozycja::Ustawienia, "Ustawienia", false, false, true},
        {Pozycja::AktualizacjaAutomatyczna, "Aktualizacja automatyczna", true, true, true},
        {Pozycja::SprawdzajPolaczenie, "Sprawdzaj połącznie z internetem", true, true, true},
        {Pozycja::WersjeTestowe, "Pobieraj wersje testowe programu (dla zaawansowanych)", true, false, false},
        {Pozycja::PokazPostep, "Pokazuj okno postępu aktualizacji", true, false, false},
        {Pozycja::DebugMenu, "Debug Menu", true, false, false},
        {Pozycja::Usun, "Usuń program Tamrisk", true, false, true},
        {Pozycja::Pobierz, "Pobierz najnowsze dane", false, false, true},
        {Pozycja::Cofnij14, "Cofnij dane o 14 dni", true, false, true},
        {Pozycja::Przywroc, "Przywroc oryginalne bazy", true, false, true},
    };
    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.podpis);
        EXPECT_EQ(S(p.p).podpis, p.podpis);
        EXPECT_EQ(S(p.p).wlaczona, p.wlaczona);
        EXPECT_EQ(S(p.p).zaznaczona, p.zaznaczona);
        EXPECT_EQ(S(p.p).widoczna, p.widoczna);
    }
    EXPECT_EQ(model->Obraz(), 0);
    EXPECT_EQ(model->Podpowiedz(), "Aktualizator Tamrisk");
}

// Debug is on at start, so each state change also logs a line. Polaczony and Pobrano enable
// Pobierz; Pobieranie disables it and animates; Rozlaczony disables both items and shows picture
// 0.
TEST_F(Model, LinkStatesSetIconAnimationAndTwoItems) {
    model->UstawDebugPrzyStarcie(true);
    struct {
        StanLacza stan;
        int obraz;
        bool animacja, pobierz, ustawienia;
        const char* log;
    } const kroki[] = {
        {StanLacza::Polaczony, 1, false, true, true, "Polaczony z usluga"},
        {StanLacza::Pobieranie, 1, true, false, true, "Startuje watek"},
        {StanLacza::Pobrano, 1, false, true, true, "Watek zakonczony"},
        {StanLacza::Pobieranie, 1, true, false, true, "Startuje watek"},
        {StanLacza::Rozlaczony, 0, false, false, false, "ROZLACZONY z usluga !! "},
        {StanLacza::Polaczony, 1, false, true, true, "Polaczony z usluga"},
    };
    for (const auto& k : kroki) {
        SCOPED_TRACE(k.log);
        model->Wejdz(k.stan);
        EXPECT_EQ(model->Animacja(), k.animacja);
        // While animating, the still picture is not compared.
        if (!k.animacja) {
            EXPECT_EQ(model->Obraz(), k.obraz);
        }
        EXPECT_EQ(S(Pozycja::Pobierz).wlaczona, k.pobierz);
        EXPECT_EQ(S(Pozycja::Ustawienia).wlaczona, k.ustawienia);
        EXPECT_EQ(log.back(), k.log);
    }
}

// The quotation-day line is put under the last-update line whichever arrives first. Before SET 0
// and SET 1 it leaves the hint unchanged, and "2026-12-14" is shown as "14.12.2026".
TEST_F(Model, QuotationDayLineStaysUnderTheLastUpdateWhateverArrivesFirst) {
    model->Wejdz(StanLacza::Polaczony);
    const int dzisiaj = DzienZDaty(2026, 12, 15);
    // Start-up reads the index before the service's SET lines arrive.
    model->UstawNotowaniaZDnia("Notowania z dnia: 2026-12-11");
    EXPECT_EQ(model->Podpowiedz(), "Aktualizator Tamrisk");
    model->OdbierzSet(0, "2026-12-14", dzisiaj);
    model->OdbierzSet(1, "09:15:00", dzisiaj);
    model->OdbierzSet(2, "1", dzisiaj);
    EXPECT_EQ(model->Podpowiedz(), "Tamrisk\rOstatnia aktualizacja: 14.12.2026 09:15:00\rNotowania z dnia: 2026-12-11");
    // After a pass the SET lines come first, the newer quotation day with AfterUpdate.
    model->OdbierzSet(0, "2026-12-15", dzisiaj);
    model->OdbierzSet(1, "18:30:00", dzisiaj);
    model->OdbierzSet(2, "1", dzisiaj);
    model->UstawNotowaniaZDnia("Notowania z dnia: 2026-12-15");
    EXPECT_EQ(model->Podpowiedz(), "Tamrisk\rOstatnia aktualizacja: 15.12.2026 18:30:00\rNotowania z dnia: 2026-12-15");
    // A fixed hint has no last-update line to stand under.
    model->KliknijAutomatyczna();
    EXPECT_EQ(model->Podpowiedz(), kPodpowiedzWylaczona);
    model->UstawNotowaniaZDnia("Notowania z dnia: 2026-12-16");
    EXPECT_EQ(model->Podpowiedz(), kPodpowiedzWylaczona);
}

// SET types: 0 is the day, 1 the time, 2 automatic updating (0 gives picture 2 and the "wyłaczona"
// hint, 1 gives picture 1), 3 the proxy tick, 4 the address, 5 the port ("abc" gives 8080), 6 test
// versions, and 7 the connection check.
TEST_F(Model, SetLinesStoreValuesAndFollowCheckMarks) {
    model->UstawDebugPrzyStarcie(true);
    model->Wejdz(StanLacza::Polaczony);
    const int dzisiaj = DzienZDaty(2026, 12, 15);
    model->OdbierzSet(0, "2026-12-14", dzisiaj);
    model->OdbierzSet(1, "09:15:00", dzisiaj);
    model->OdbierzSet(2, "0", dzisiaj);
    EXPECT_EQ(model->Obraz(), 2);
    EXPECT_FALSE(S(Pozycja::AktualizacjaAutomatyczna).zaznaczona);
    EXPECT_EQ(model->Podpowiedz(), "Tamrisk - aktualizacja automatyczna wyłaczona\rOstatnia aktualizacja: 14.12.2026 09:15:00");
    model->OdbierzSet(2, "1", dzisiaj);
    EXPECT_EQ(model->Obraz(), 1);
    EXPECT_EQ(model->Podpowiedz(), "Tamrisk\rOstatnia aktualizacja: 14.12.2026 09:15:00");

    model->OdbierzSet(3, "1", dzisiaj);
    model->OdbierzSet(4, "proxy.lan", dzisiaj);
    model->OdbierzSet(5, "abc", dzisiaj);
    model->OdbierzSet(6, "1", dzisiaj);
    model->OdbierzSet(7, "0", dzisiaj);
    EXPECT_TRUE(S(Pozycja::UzywajProxy).zaznaczona);
    EXPECT_EQ(model->AdresProxy(), "proxy.lan");
    EXPECT_EQ(model->PortProxy(), 8080);
    EXPECT_TRUE(S(Pozycja::WersjeTestowe).zaznaczona);
    EXPECT_FALSE(S(Pozycja::SprawdzajPolaczenie).zaznaczona);

    // An unknown type adds exactly one log line and nothing else.
    const std::size_t linie = log.size();
    model->OdbierzSet(-1, "1", dzisiaj);
    EXPECT_EQ(log.size(), linie + 1);
    EXPECT_EQ(log.back(), "RECEIVE SET -1 >1<");
}

// A click sends the inverse of the current tick, writes Auto to the machine store, and changes the
// picture and hint at once. The tick itself waits for SET 2, so a second click before the answer
// sends "REGW Auto 0" again. After SET 2 "0" the next click sends 1, and the hint goes back to the
// plain text because no last-update time is known.
TEST_F(Model, AutomaticUpdatingClickAsksTheServiceAndWaitsForSet2) {
    model->Wejdz(StanLacza::Polaczony);
    model->KliknijAutomatyczna();
    model->KliknijAutomatyczna();  // before the service answers: the same request again
    EXPECT_EQ(wyslane, (std::vector<std::string>{"REGW Auto 0", "REGW Auto 0"}));
    EXPECT_TRUE(S(Pozycja::AktualizacjaAutomatyczna).zaznaczona);
    EXPECT_EQ(model->Obraz(), 2);
    EXPECT_EQ(model->Podpowiedz(), "Tamrisk - aktualizacja automatyczna wyłaczona");
    EXPECT_EQ(CzytajM("Auto"), "0");

    model->OdbierzSet(2, "0", 46000);
    model->KliknijAutomatyczna();
    EXPECT_EQ(wyslane.back(), "REGW Auto 1");
    EXPECT_EQ(model->Obraz(), 1);
    EXPECT_EQ(model->Podpowiedz(), "Aktualizator Tamrisk");
    EXPECT_EQ(CzytajM("Auto"), "1");
}

// The connection check writes CONN_TEST under the user root and sends REGW; as with automatic
// updating, its tick moves only on SET 7.
TEST_F(Model, ConnectionCheckClickWritesPerUserAndSends) {
    model->KliknijSprawdzanie();
    EXPECT_EQ(wyslane.back(), "REGW CONN_TEST 0");
    EXPECT_EQ(CzytajU("CONN_TEST"), "0");
    EXPECT_TRUE(S(Pozycja::SprawdzajPolaczenie).zaznaczona);
    model->OdbierzSet(7, "0", 46000);
    model->KliknijSprawdzanie();
    EXPECT_EQ(wyslane.back(), "REGW CONN_TEST 1");
    EXPECT_EQ(CzytajU("CONN_TEST"), "1");
}

// POBIERZ and POBIERZMAX both disable Pobierz until WlaczPobierz. Admin items send fixed commands,
// and the 14-day rollback sends 40.
TEST_F(Model, DownloadAndAdminCommands) {
    model->Wejdz(StanLacza::Polaczony);
    model->KliknijPobierz();
    EXPECT_FALSE(S(Pozycja::Pobierz).wlaczona);
    model->WlaczPobierz();
    model->KliknijWymus();
    EXPECT_FALSE(S(Pozycja::Pobierz).wlaczona);
    for (Pozycja p : {Pozycja::Cofnij1, Pozycja::Cofnij5, Pozycja::Cofnij14, Pozycja::Skasuj}) model->WyslijAdmin(p);
    EXPECT_EQ(wyslane, (std::vector<std::string>{"POBIERZ", "POBIERZMAX", "COFNIJ 1", "COFNIJ 5", "COFNIJ 40",
                                                 "KASUJ 30000126"}));
}

// A command that fails to send is not held back: after the link comes up nothing goes out, and
// only the "Nie wyslano" log line remains.
TEST_F(Model, CommandWithTheLinkDownIsLoggedNotQueued) {
    model->UstawDebugPrzyStarcie(true);
    lacze = false;
    model->KliknijPobierz();
    lacze = true;
    model->Wejdz(StanLacza::Polaczony);
    EXPECT_TRUE(wyslane.empty());
    EXPECT_NE(std::find(log.begin(), log.end(), "Nie wyslano polecenia: POBIERZ"), log.end());
}

// When ticked, three commands go out in order: the flag, the address, then the port. Each is also
// written to the user store, and an empty port is stored empty but reads as 8080. When not ticked,
// only "REGW Proxy 0" is sent, and the address and port arguments are not used.
TEST_F(Model, ProxyDialogOkTickedAndNot) {
    model->ZatwierdzProxy(true, "proxy.lan", "");
    EXPECT_EQ(wyslane, (std::vector<std::string>{"REGW Proxy 1", "REGW PA proxy.lan", "REGW PP "}));
    EXPECT_EQ(model->PortProxy(), 8080);
    EXPECT_EQ(CzytajU("PP"), "");
    EXPECT_EQ(CzytajU("PA"), "proxy.lan");
    EXPECT_EQ(CzytajU("Proxy"), "1");
    EXPECT_TRUE(S(Pozycja::UzywajProxy).zaznaczona);
    wyslane.clear();
    model->ZatwierdzProxy(false, "ignored", "1");
    EXPECT_EQ(wyslane, (std::vector<std::string>{"REGW Proxy 0"}));
    EXPECT_EQ(CzytajU("Proxy"), "0");
    EXPECT_FALSE(S(Pozycja::UzywajProxy).zaznaczona);
}

// Auto, SHOW_POSTEP and WER_TESTOWE are read from the machine root; Proxy, PA, PP and CONN_TEST
// from the user root.
TEST_F(Model, StartUpCheckMarksFromTheSettingsStore) {
    // Missing values: automatic updating and the connection check on, no proxy.
    model->WczytajUstawienia();
    EXPECT_TRUE(S(Pozycja::AktualizacjaAutomatyczna).zaznaczona);
    EXPECT_TRUE(S(Pozycja::SprawdzajPolaczenie).zaznaczona);
    EXPECT_FALSE(S(Pozycja::UzywajProxy).zaznaczona);

    Maszyna("Auto", "0");
    Maszyna("SHOW_POSTEP", "1");
    Maszyna("WER_TESTOWE", "1");
    Uzytkownik("Proxy", "1");
    Uzytkownik("PA", "10.0.0.1");
    Uzytkownik("PP", "abc");
    Uzytkownik("CONN_TEST", "0");
    model->WczytajUstawienia();
    EXPECT_FALSE(S(Pozycja::AktualizacjaAutomatyczna).zaznaczona);
    EXPECT_TRUE(S(Pozycja::PokazPostep).zaznaczona);
    EXPECT_TRUE(S(Pozycja::WersjeTestowe).zaznaczona);
    EXPECT_TRUE(S(Pozycja::UzywajProxy).zaznaczona);
    EXPECT_EQ(model->AdresProxy(), "10.0.0.1");
    EXPECT_EQ(model->PortProxy(), 8080);
    EXPECT_FALSE(S(Pozycja::SprawdzajPolaczenie).zaznaczona);
    // Automatic updating off: connected shows the "off" picture.
    model->Wejdz(StanLacza::Polaczony);
    EXPECT_EQ(model->Obraz(), 2);
}

// WlaczDebug writes Debug 1 and shows the debug menu at once. Admin follows only the debug flag
// given at start, and Debug() stays false.
TEST_F(Model, DebugSwitches) {
    model->UstawDebugPrzyStarcie(false);
    EXPECT_FALSE(S(Pozycja::Admin).widoczna);
    model->WlaczDebug();
    EXPECT_EQ(CzytajM("Debug"), "1");
    EXPECT_TRUE(S(Pozycja::DebugMenu).widoczna);
    EXPECT_FALSE(S(Pozycja::Admin).widoczna);  // from the next start on
    EXPECT_FALSE(model->Debug());

    // A rebuild stands for the next start, so debug at start now shows Admin. WylaczDebug writes
    // 0, hides the menu, and stops state changes from being logged.
    Utworz();
    model->UstawDebugPrzyStarcie(true);
    EXPECT_TRUE(S(Pozycja::Admin).widoczna);
    model->WylaczDebug();
    EXPECT_EQ(CzytajM("Debug"), "0");
    EXPECT_FALSE(S(Pozycja::DebugMenu).widoczna);
    EXPECT_FALSE(model->Debug());
    log.clear();
    model->Wejdz(StanLacza::Polaczony);
    EXPECT_TRUE(log.empty());
}

// With Profile set to 1 in the machine store, the Auto click is written under the user root and
// the machine value stays empty.
TEST_F(Model, PerUserModeWritesAutoUnderTheUser) {
    Maszyna("Profile", "1");
    Utworz();
    model->Wejdz(StanLacza::Polaczony);
    model->KliknijAutomatyczna();
    EXPECT_EQ(CzytajU("Auto"), "0");
    EXPECT_EQ(CzytajM("Auto"), "");
}

}  // namespace
}  // namespace tamrisk::tray
