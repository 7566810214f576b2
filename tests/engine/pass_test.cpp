// Whole passes of TPobieracz against the sample data server, with a real settings.db
// in a temporary data root: the edge cases of a pass that need no archive code, and
// the failure paths of the index and daily-list requests.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/investment_list.h"
#include "engine/pobieracz.h"
#include "store/data_db_header.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/srodowisko_silnika.h"

namespace tamrisk {
namespace {

using test::PamiecLogu;
using test::SerwerTestowy;
using test::Wiersze;
using Tabela = std::vector<std::vector<std::string>>;

// Records what the engine tells its host; log lines are kept without date and tabs.
class HostTestowy : public HostSilnika {
public:
    PamiecLogu log;
    std::vector<std::string> statusy;
    std::vector<std::vector<std::string>> zaktualizowane;
    int koniecPrzebiegu = 0;
    std::int32_t timer = -1;
    std::vector<std::string> bledy;

    void ZapiszLinieLogu(const std::filesystem::path& plik, const std::string& linia) override {
        auto p = linia.find('\t');
        std::string m = p == std::string::npos ? linia : linia.substr(p);
        m.erase(0, m.find_first_not_of('\t'));
        log.linie.push_back(m);
        HostSilnika::ZapiszLinieLogu(plik, linia);  // and the real file, when its folder exists
    }
    void StatusGrupy(const std::string& g, const std::string& s) override { statusy.push_back(g + ":" + s); }
    void ZaktualizowaneGrupy(const std::vector<std::string>& l) override { zaktualizowane.push_back(l); }
    void KoniecPrzebiegu() override { ++koniecPrzebiegu; }
    void UstawTimer(std::int32_t ms) override { timer = ms; }
    void LiniaBledu(const std::vector<std::string>& l) override { bledy.insert(bledy.end(), l.begin(), l.end()); }
};

// Archive code stand-in: counts calls and answers as told.
class TrasyTestowe : public TrasyDanych {
public:
    explicit TrasyTestowe(bool sukces) : sukces_(sukces) {}
    bool PobierzWszystkieDane(KontekstSilnika&, const std::string& rodzaj, const std::string& grupa, bool swieze) override {
        wywolania.push_back(rodzaj + "/" + grupa + "/" + (swieze ? "1" : "0"));
        return sukces_;
    }
    std::vector<std::string> wywolania;

private:
    bool sukces_;
};

class Przebieg : public ::testing::Test {
protected:
    SerwerTestowy serwer;
    test::TempDir katalog;
    std::filesystem::path dane = katalog.path() / "root" / "";
    HostTestowy host;

    void SetUp() override {
        std::filesystem::create_directories(dane / "Settings");
        std::filesystem::create_directories(dane / "Log");
        test::UtworzBazeUstawien(dane);
    }

    KonfiguracjaPobieracza Konfiguracja() {
        KonfiguracjaPobieracza k;
        k.katalogDanych = dane;
        k.hostSerwera = serwer.host();
        k.plikLogu = "Log/Thread_test.xml";
        k.hasloBazy = "test-pass-phrase";
        k.formaty = FormatyLokalne::polskie();
        return k;
    }

    // The list downloaded as the setup program does, then the user's choice.
    void Wybierz(const std::vector<std::string>& grupy) {
        Baza b = test::OtworzBazeSilnika(dane);
        KonfiguracjaPolaczenia kp;
        kp.hostSerwera = serwer.host();
        KlientSerwera klient(kp);
        ASSERT_TRUE(PobierzListeInwestycji(b, klient, dane, {}));
        std::vector<WyborGrupy> wybor;
        for (const auto& g : SerwerTestowy::Dane().grupy)
            wybor.push_back({g.nazwa, std::find(grupy.begin(), grupy.end(), g.nazwa) != grupy.end()});
        ASSERT_TRUE(ZapiszWyborGrup(b, wybor));
    }

    Tabela Zapytaj(const std::string& sql) {
        Baza b = test::OtworzBazeSilnika(dane);
        return Wiersze(b, sql);
    }

    std::vector<WynikGrupyPrzebiegu> Uruchom(std::shared_ptr<TrasyDanych> trasy = std::make_shared<TrasyDanych>(),
                                             KonfiguracjaPobieracza k = {}) {
        if (k.katalogDanych.empty()) k = Konfiguracja();
        TPobieracz p(k, host, std::move(trasy));
        bool zakonczony = false;
        p.UstawZakonczenie([&] { zakonczony = true; });
        p.Start();
        p.Czekaj();
        EXPECT_TRUE(zakonczony);
        EXPECT_EQ(host.koniecPrzebiegu, 1);
        EXPECT_EQ(host.timer, p.OpoznienieNastepnego());
        return p.WynikiGrup();
    }
};

TEST_F(Przebieg, AutomaticUpdateOffSendsNoRequest) {
    auto k = Konfiguracja();
    k.aktualizacjaAutomatyczna = false;
    k.hostSerwera = "127.0.0.1:1";  // a request would fail and log EXCEPT Line 1012
    Uruchom(std::make_shared<TrasyDanych>(), k);
    const auto& l = host.log;
    EXPECT_EQ(l.linie.front(), "<P>Thread 172032");
    EXPECT_TRUE(l.Zawiera("Aktualizacja automatyczna wylaczona"));
    EXPECT_TRUE(l.Zawiera("Timer: 7200000"));
    EXPECT_EQ(l.linie.back().rfind("</P>Thread ", 0), 0u);
    EXPECT_FALSE(l.Zawiera("EXCEPT")) << l.Wszystko();
    // The log also reached its file.
    EXPECT_NE(test::readFile(dane / "Log" / "Thread_test.xml").find("Timer: 7200000\r\n"), std::string::npos);
}

TEST_F(Przebieg, NoWatchedGroupEndsWithoutRequest) {
    auto k = Konfiguracja();
    k.hostSerwera = "127.0.0.1:1";
    Uruchom(std::make_shared<TrasyDanych>(), k);
    EXPECT_TRUE(host.log.Zawiera("Count of IndeksOfLst: -1"));
    EXPECT_TRUE(host.log.Zawiera("Timer: 7200000"));
    EXPECT_FALSE(host.log.Zawiera("EXCEPT")) << host.log.Wszystko();
    EXPECT_TRUE(host.zaktualizowane.empty());
}

TEST_F(Przebieg, GroupWithoutDataDbIndexesThenAsksForTheFullArchive) {
    const auto& g = SerwerTestowy::Dane().grupy.front();
    Wybierz({g.nazwa});
    struct Przypadek {
        bool archiwum;
        const char* koniec;
        bool sukces;
    };
    for (const auto& p : {Przypadek{true, "Pobrałem Wszystkie", true}, Przypadek{false, "Nie pobrałem wszystkich danych", false}}) {
        host = HostTestowy{};
        auto trasy = std::make_shared<TrasyTestowe>(p.archiwum);
        const auto wyniki = Uruchom(trasy);
        ASSERT_EQ(wyniki.size(), 1u);
        EXPECT_EQ(wyniki[0].koniec, p.koniec);
        EXPECT_EQ(wyniki[0].sukces, p.sukces);
        EXPECT_EQ(trasy->wywolania, (std::vector<std::string>{"full/" + g.nazwa + "/1"}));
        const auto& l = host.log;
        const long idx = l.Pozycja("<P>PobierzIdxFull");
        const long dat = l.Pozycja("<P>PobierzDAT", idx);
        const long pelne = l.Pozycja("Pobieram wszystkie dane do : " + g.etykieta, dat);
        const long koniec = l.Pozycja(std::string("EXCEPT Line 4889: ") + p.koniec, pelne);
        EXPECT_TRUE(idx >= 0 && dat > idx && pelne > dat && koniec > pelne) << l.Wszystko();
        EXPECT_TRUE(l.Zawiera("EXCEPT Line 3692: " + g.nazwa));
        EXPECT_TRUE(l.Zawiera("Timer: 3600000"));
        // The echo gets the EXCEPT lines, trimmed.
        EXPECT_NE(std::find(host.bledy.begin(), host.bledy.end(), std::string("EXCEPT Line 4889: ") + p.koniec),
                  host.bledy.end());
        EXPECT_TRUE(std::filesystem::is_directory(dane / "Data" / g.nazwa));
    }
    // The index replaced the group's rows, one per instrument of the server.
    const auto n = Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "'");
    EXPECT_GT(std::stoi(n[0][0]), 0);
    EXPECT_EQ(Zapytaj("SELECT NP, NZ, OnSRV, G3, G7 FROM LstGrp WHERE Name='" + g.nazwa + "'"),
              (Tabela{{"0", "0", "1", g.etykieta, ""}}));
}

TEST_F(Przebieg, IndexFailuresEndTheGroupButItIsStillWrittenBack) {
    const auto& g = SerwerTestowy::Dane().grupy.front();
    Wybierz({g.nazwa});
    Uruchom();  // first pass fills the group's index
    const auto przed = Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "'")[0][0];
    ASSERT_NE(przed, "0");

    struct Przypadek {
        const char* koncowka;
        const char* tryb;
        const char* koniec;   // finish text logged with line 4889
        bool indeksZachowany; // the group's Indeks rows afterwards
        bool bezWierszy;      // the group ends up with no Indeks rows
    };
    const Przypadek przypadki[] = {
        {"LstIdx_portfele", "brak-end", "Odp ZIP - CRC Error", true, false},
        {"LstIdx_portfele", "http-500", "Odp ZIP - CRC Error", true, false},
        {"LstIdx_portfele", "pusta", "Odp ZIP - CRC Error", true, false},
        {"get_dat", "brak-end", "CRC Error - Pobieranie DAT", true, false},
        {"LstIdx_portfele", "bez-wierszy", "Nie pobrałem wszystkich danych", false, true},
    };
    for (const auto& p : przypadki) {
        // Restore the index and the watched flag between cases.
        host = HostTestowy{};
        Uruchom();
        host = HostTestowy{};
        serwer.Awaria(p.koncowka, p.tryb);
        auto trasy = std::make_shared<TrasyTestowe>(false);
        Uruchom(trasy);
        const std::string opis = std::string(p.koncowka) + "/" + p.tryb;
        EXPECT_TRUE(host.log.Zawiera(std::string("EXCEPT Line 4889: ") + p.koniec)) << opis << "\n" << host.log.Wszystko();
        const bool poIndeksie = std::string(p.koniec) != "Odp ZIP - CRC Error";
        EXPECT_EQ(host.log.Zawiera("<P>PobierzDAT"), poIndeksie) << opis;
        const auto po = Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "'")[0][0];
        if (p.indeksZachowany) {
            EXPECT_EQ(po, przed) << opis;
        }
        if (p.bezWierszy) {
            EXPECT_EQ(po, "0") << opis;
        }
        EXPECT_EQ(Zapytaj("SELECT NP, NZ, OnSRV FROM LstGrp WHERE Name='" + g.nazwa + "'"), (Tabela{{"0", "0", "1"}}))
            << opis;
        EXPECT_TRUE(host.log.Zawiera("Timer: 3600000")) << opis;
    }
}

TEST_F(Przebieg, ShortIndexRowsAreSkippedNotInsertedHalf) {
    const auto& g = SerwerTestowy::Dane().grupy.front();
    Wybierz({g.nazwa});
    Uruchom();
    const int pelne = std::stoi(Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "'")[0][0]);
    host = HostTestowy{};
    serwer.Awaria("LstIdx_portfele", "krotkie-wiersze");
    Uruchom();
    const int krotkie = std::stoi(Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "'")[0][0]);
    // Every third row of the reply was cut to 25 fields.
    EXPECT_EQ(krotkie, pelne - (pelne + 2) / 3);
    EXPECT_EQ(Zapytaj("SELECT COUNT(*) FROM Indeks WHERE GRP='" + g.nazwa + "' AND (ZIP='' AND G7='')")[0][0], "0");
}

TEST_F(Przebieg, ExistingDataDbGivesDownloadListFiguresAndFullRoute) {
    const auto& g = SerwerTestowy::Dane().grupy.front();
    Wybierz({g.nazwa});
    Uruchom();  // index rows for the group

    // A hand-built store whose header knows the first quoted instrument up to an old day.
    const auto& pierwszy = *std::find_if(g.instrumenty.begin(), g.instrumenty.end(),
                                         [](const auto& i) { return i.rodzic == 0; });
    typDataDbHeader h;
    h.wpisy[0] = {pierwszy.lp, 41276, 41277, {}, 1234567, 1250000, 41276, -1000000};
    test::writeFile(dane / "Data" / g.nazwa / "data.db", NaglowekNaBajty(h) + std::string(43828, '\0'));

    host = HostTestowy{};
    auto trasy = std::make_shared<TrasyTestowe>(true);
    const auto wyniki = Uruchom(trasy);
    ASSERT_EQ(wyniki.size(), 1u);
    EXPECT_EQ(wyniki[0].koniec, "pobrałem Full");
    EXPECT_TRUE(wyniki[0].sukces);
    EXPECT_EQ(trasy->wywolania, (std::vector<std::string>{"full/" + g.nazwa + "/1"}));
    const auto& l = host.log;
    EXPECT_TRUE(l.Zawiera("<P>ZapiszIndexNew"));
    EXPECT_TRUE(l.Zawiera("Get.Count : "));
    EXPECT_TRUE(l.Zawiera("Nowa Inwestycja, Nr petli :")) << l.Wszystko();  // instruments the store lacks
    // The group's children, whose G7 names a listed parent, are not downloaded apart.
    ASSERT_TRUE(std::any_of(g.instrumenty.begin(), g.instrumenty.end(), [](const auto& i) { return i.rodzic != 0; }));
    EXPECT_TRUE(l.Zawiera("Jest Rodzic")) << l.Wszystko();
    EXPECT_LT(l.Pozycja("Get.Count : "), l.Pozycja("EXCEPT Line 4889: pobrałem Full"));
    // The previous pass wrote the group back with G7 empty (only Name and G3 are kept),
    // so the figures carry 2 decimals until the next list download.
    EXPECT_EQ(Zapytaj("SELECT R7, R8, R9, R10 FROM Indeks WHERE GRP='" + g.nazwa + "' AND PLK='" +
                      std::to_string(pierwszy.lp) + "'"),
              (Tabela{{"123,46", "-100,00", "2013-01-02", "2013-01-03"}}));
}

}  // namespace
}  // namespace tamrisk
