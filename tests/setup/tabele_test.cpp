// The setup program's rules as tables: the command line, the privileges rule, the proxy
// detection, the folder choice, the registry values, the desktop entries, the window's
// gradient and the two list models.

#include <gtest/gtest.h>

#include <map>

#include "pomoc_instalatora.h"
#include "setup/gradient_okna.h"
#include "setup/lista_pobierania.h"
#include "setup/opcje_instalatora.h"
#include "setup/proxy_systemu.h"
#include "setup/szablon_portfeli.h"
#include "setup/uprawnienia.h"
#include "setup/wpisy_pulpitu.h"
#include "setup/wpisy_rejestru.h"

namespace tamrisk {
namespace {

// Each row feeds one argument list to CzytajOpcjeInstalatora and checks the mode and repair flag
// it yields. The rows show that "UNINSTALL" and "/Repair" match only in exact letter case, and
// that without "--unattended" only the first argument is looked at.
TEST(InstalatorOpcje, CommandLineTable) {
    // One row: the arguments, the expected mode and the expected repair flag.
    struct P {
        std::vector<std::string> a;
        TrybInstalatora tryb;
        bool naprawa;
    };
    // Once "--unattended" leads, later arguments count: "UNINSTALL" in second place gives the
    // windowless uninstall, and "/Repair" in third place sets the repair flag.
    const std::vector<P> tabela = {
        {{}, TrybInstalatora::Kreator, false},
        {{"UNINSTALL"}, TrybInstalatora::Deinstalacja, false},
        {{"uninstall"}, TrybInstalatora::Kreator, false},  // letter case counts
        {{"/Repair"}, TrybInstalatora::Kreator, true},
        {{"/repair"}, TrybInstalatora::Kreator, false},
        {{"x", "UNINSTALL"}, TrybInstalatora::Kreator, false},  // only the first argument
        {{"--unattended", "UNINSTALL"}, TrybInstalatora::DeinstalacjaBezOkna, false},
        {{"--unattended", "--accept-licence", "/Repair"}, TrybInstalatora::BezOkna, true},
    };
    for (const auto& p : tabela) {
        const auto w = CzytajOpcjeInstalatora(p.a);
        // ASSERT stops the test at the first row that fails to parse, printing the parser's own
        // error text from w.blad.
        ASSERT_TRUE(w.opcje) << w.blad;
        // The first argument labels a failing row; the empty row prints "(none)" so that p.a[0] is
        // never read from an empty vector.
        EXPECT_EQ(w.opcje->tryb, p.tryb) << (p.a.empty() ? "(none)" : p.a[0]);
        EXPECT_EQ(w.opcje->naprawa, p.naprawa) << (p.a.empty() ? "(none)" : p.a[0]);
    }

    // Every valued option in one call, each value taken from the argument that follows its option.
    const auto w = CzytajOpcjeInstalatora({"--unattended", "--accept-licence", "--groups", "Akcje,Waluty", "--folder",
                                           "/srv/apps", "--proxy", "10.0.0.1:3128", "--no-shortcuts", "--no-start"});
    ASSERT_TRUE(w.opcje) << w.blad;
    EXPECT_TRUE(w.opcje->akceptujeUmowe);
    // The "--groups" value is split on commas and kept in order.
    EXPECT_EQ(w.opcje->grupy, (std::vector<std::string>{"Akcje", "Waluty"}));
    EXPECT_EQ(w.opcje->katalog, "/srv/apps");
    EXPECT_EQ(w.opcje->proxy, "10.0.0.1:3128");
    EXPECT_TRUE(w.opcje->bezSkrotow);
    EXPECT_TRUE(w.opcje->bezUruchamiania);
    // The word "all" after "--groups" yields an empty group list, not a one-element list holding
    // "all".
    EXPECT_TRUE(CzytajOpcjeInstalatora({"--unattended", "--groups", "all"}).opcje->grupy.empty());

    // Three lines that must be refused: "--groups" with nothing after it, "--folder" followed by
    // another option instead of a value, and an unknown option. The last argument labels a
    // failure.
    for (const auto& zle : std::vector<std::vector<std::string>>{
             {"--unattended", "--groups"}, {"--unattended", "--folder", "--no-start"}, {"--unattended", "--bogus"}}) {
        EXPECT_FALSE(CzytajOpcjeInstalatora(zle).opcje) << zle.back();
    }
}

// OkreslUprawnienia decides the kind of installation from whether the process runs as root, an
// environment lookup and an account lookup.
TEST(InstalatorUprawnienia, WhoTheInstallationIsFor) {
    // The account lookup knows only uids 1000 and 1001. Any other uid returns nullopt, which is
    // what the "unknown account" row relies on.
    const auto konta = [](std::uint32_t uid) -> std::optional<KontoUzytkownika> {
        if (uid == 1000) return KontoUzytkownika{1000, 100, "/home/ala"};
        if (uid == 1001) return KontoUzytkownika{1001, 100, "/home/ola"};
        return std::nullopt;
    };
    struct P {
        const char* opis;
        bool root;
        std::map<std::string, std::string> env;
        RodzajInstalacji rodzaj;
        std::optional<std::uint32_t> uid;
    };
    // PKEXEC_UID wins over SUDO_UID. A SUDO_UID of 0 keeps a system installation with no user. A
    // uid the account lookup cannot find is refused. A non-root run is allowed only as portable,
    // with TAMRISK_ROOT set to something other than "/".
    const std::vector<P> tabela = {
        {"root alone", true, {}, RodzajInstalacji::Systemowa, std::nullopt},
        {"sudo", true, {{"SUDO_UID", "1000"}}, RodzajInstalacji::Systemowa, 1000},
        {"pkexec first", true, {{"SUDO_UID", "1000"}, {"PKEXEC_UID", "1001"}}, RodzajInstalacji::Systemowa, 1001},
        {"sudo from root", true, {{"SUDO_UID", "0"}}, RodzajInstalacji::Systemowa, std::nullopt},
        {"unknown account", true, {{"SUDO_UID", "4242"}}, RodzajInstalacji::Odmowa, std::nullopt},
        {"portable", false, {{"TAMRISK_ROOT", "/tmp/x"}}, RodzajInstalacji::Przenosna, std::nullopt},
        {"root folder is no portable root", false, {{"TAMRISK_ROOT", "/"}}, RodzajInstalacji::Odmowa, std::nullopt},
        {"ordinary user", false, {}, RodzajInstalacji::Odmowa, std::nullopt},
    };
    for (const auto& p : tabela) {
        // The environment lookup reads from this row's map, so any name absent from the map reads
        // as unset.
        const auto z = [&p](std::string_view n) -> std::optional<std::string> {
            auto it = p.env.find(std::string(n));
            if (it == p.env.end()) return std::nullopt;
            return it->second;
        };
        const auto d = OkreslUprawnienia(p.root, z, konta);
        EXPECT_EQ(d.rodzaj, p.rodzaj) << p.opis;
        // Only the uid of the chosen account is compared. No account maps to nullopt, so both
        // sides are optional values.
        EXPECT_EQ(d.uzytkownik ? std::optional<std::uint32_t>(d.uzytkownik->uid) : std::nullopt, p.uid) << p.opis;
        // Every refusal must carry a message for the user.
        if (d.rodzaj == RodzajInstalacji::Odmowa) {
            EXPECT_FALSE(d.komunikat.empty()) << p.opis;
        }
    }
    // An ordinary user with an empty environment is refused, and the text names both ways out:
    // running under sudo and setting TAMRISK_ROOT.
    const auto zwykly = OkreslUprawnienia(false, [](std::string_view) { return std::nullopt; }, konta);
    EXPECT_NE(zwykly.komunikat.find("sudo Tamrisk_Install"), std::string::npos);
    EXPECT_NE(zwykly.komunikat.find("TAMRISK_ROOT"), std::string::npos);

    // The per-user parts of a sudo installation follow the user's HOME, not root's XDG folders.
    const auto z = ZmienneUzytkownika(KontoUzytkownika{1000, 100, "/home/ala"}, [](std::string_view n) {
        // Every variable other than TAMRISK_ROOT reads as a path under /root, so any result rooted
        // at /home/ala shows those values were ignored.
        return std::optional<std::string>(n == "TAMRISK_ROOT" ? "" : "/root/.x");
    });
    // The data folder is built under the account's home in .local/share, and the registry file
    // under its .config.
    EXPECT_EQ(KatalogUzytkownika(z), "/home/ala/.local/share/Tamrisk/");
    EXPECT_EQ(PlikRejestruUzytkownika(z), "/home/ala/.config/Harvenco/Tamrisk.conf");
}

// WykryjProxy turns an HTTP proxy setting into a found flag, a host and a port.
TEST(InstalatorProxy, DetectionFromHttpProxy) {
    struct P {
        std::optional<std::string> tekst;
        bool jest;
        std::string host;
        int port;
    };
    const std::vector<P> tabela = {
        {std::nullopt, false, "", 0},
        {"", false, "", 0},
        {"http://192.168.17.5:8000", true, "192.168.17.5", 8000},
        {"http://proxy.firma.pl:3128/", true, "proxy.firma.pl", 3128},
        {"proxy.firma.pl", true, "proxy.firma.pl", 8080},
        {"proxy.firma.pl:abc", true, "proxy.firma.pl", 8080},
        {"http://http://10.0.0.1:81", true, "10.0.0.1", 81},
    };
    for (const auto& p : tabela) {
        const auto w = WykryjProxy(p.tekst);
        // The label for a failing row, with "(unset)" for the nullopt row.
        const std::string opis = p.tekst.value_or("(unset)");
        EXPECT_EQ(w.jest, p.jest) << opis;
        EXPECT_EQ(w.host, p.host) << opis;
        EXPECT_EQ(w.port, p.port) << opis;
    }
}

TEST(InstalatorFoldery, ChosenFolderGetsTamrisk) {
    // KatalogProgramuZWyboru appends "Tamrisk/" once, whether or not the chosen folder ends in a
    // slash. The root folder gives "/Tamrisk/" rather than a doubled slash.
    EXPECT_EQ(KatalogProgramuZWyboru("/"), "/Tamrisk/");
    EXPECT_EQ(KatalogProgramuZWyboru("/srv/apps"), "/srv/apps/Tamrisk/");
    EXPECT_EQ(KatalogProgramuZWyboru("/srv/apps/"), "/srv/apps/Tamrisk/");

    // One lookup serves both lookup arguments of UstalFoldery. It knows only TAMRISK_ROOT and
    // HOME.
    const auto z = [](std::string_view n) -> std::optional<std::string> {
        if (n == "TAMRISK_ROOT") return "/r/";
        if (n == "HOME") return "/home/ala";
        return std::nullopt;
    };
    // With true, the machine-wide folders take the TAMRISK_ROOT prefix, so "/r/" plus
    // "opt/Harvenco/Tamrisk/" gives the program default. The menu, autostart and desktop folders
    // hang under HOME.
    const auto s = UstalFoldery(true, z, z);
    EXPECT_EQ(s.programDomyslny, "/r/opt/Harvenco/Tamrisk/");
    EXPECT_EQ(s.dane, "/r/var/lib/Tamrisk/");
    EXPECT_EQ(s.menuStart, "/home/ala/.local/share/applications/");
    EXPECT_EQ(s.grupaProgramu, "/home/ala/.local/share/applications/Tamrisk/");
    EXPECT_EQ(s.autostart, "/home/ala/.config/autostart/");
    EXPECT_EQ(s.pulpit, "/home/ala/Desktop/");
    EXPECT_EQ(s.wspolne, "/r/usr/local/share/");
    // With false, the shared folder moves from /r/usr/local/share/ to the user's own
    // .local/share/.
    EXPECT_EQ(UstalFoldery(false, z, z).wspolne, "/home/ala/.local/share/");
}

// Checks the registry entries written with and without a proxy, then the choice of portfolio
// template.
TEST(InstalatorRejestr, ValuesWithAndWithoutProxy) {
    // The fields are the program folder (holding a space), the data folder, the web address and an
    // empty proxy.
    DaneWpisow d{"/opt/My Apps/Tamrisk/", "/var/lib/Tamrisk/", "https://www.harvenco.pl/", {}};
    // Returns the value of the first entry with the given root and name, or nullopt, so a missing
    // entry differs from one holding an empty value.
    auto wartosc = [](const std::vector<WpisRejestru>& w, Korzen k, const std::string& n) -> std::optional<std::string> {
        for (const auto& e : w)
            if (e.korzen == k && e.nazwa == n) return e.wartosc;
        return std::nullopt;
    };
    // The main entries and the proxy entries are built separately and must agree on the proxy
    // flag: "Proxy" and "PE" are both "0".
    const auto bez = WpisyRejestru(d);
    const auto bezProxy = WpisyProxy(d.proxy);
    EXPECT_EQ(wartosc(bezProxy, Korzen::Maszyna, "Proxy"), "0");
    EXPECT_EQ(wartosc(bez, Korzen::Maszyna, "PE"), "0");
    // Without a proxy, neither list holds address or port entries at all.
    for (const auto* w : {&bez, &bezProxy}) {
        EXPECT_FALSE(wartosc(*w, Korzen::Maszyna, "PA"));
        EXPECT_FALSE(wartosc(*w, Korzen::Maszyna, "PP"));
    }
    EXPECT_EQ(wartosc(bez, Korzen::Maszyna, "Wersja"), "75");
    // The program folder goes under the machine root and the data folder under the user root under
    // the same name "Katalog".
    EXPECT_EQ(wartosc(bez, Korzen::Maszyna, "Katalog"), "/opt/My Apps/Tamrisk/");
    EXPECT_EQ(wartosc(bez, Korzen::Uzytkownik, "Katalog"), "/var/lib/Tamrisk/");
    // The uninstall command quotes the Backup copy in the data folder, so a path with spaces stays
    // one word. It then passes "UNINSTALL", which the command-line table maps to uninstall mode.
    EXPECT_EQ(wartosc(bez, Korzen::Maszyna, "UninstallString"), "\"/var/lib/Tamrisk/Backup/Tamrisk_Install\" UNINSTALL");
    // DisplayName must be the first entry in the list.
    EXPECT_EQ(bez.front().nazwa, "DisplayName");

    // A proxy with an address and a port that is not a number.
    d.proxy = {true, "10.1.1.1", "x"};
    const auto z = WpisyRejestru(d);
    EXPECT_EQ(wartosc(WpisyProxy(d.proxy), Korzen::Maszyna, "Proxy"), "1");
    EXPECT_EQ(wartosc(z, Korzen::Maszyna, "PE"), "1");
    EXPECT_EQ(wartosc(z, Korzen::Maszyna, "PA"), "10.1.1.1");
    EXPECT_EQ(wartosc(z, Korzen::Maszyna, "PP"), "x");  // as typed

    // Only an exact, case-sensitive "Nordea" selects "PRZN". An empty name and a lower-case one
    // fall back to "PRZY".
    EXPECT_EQ(SzablonPortfeli("Nordea"), "PRZN");
    EXPECT_EQ(SzablonPortfeli(""), "PRZY");
    EXPECT_EQ(SzablonPortfeli("nordea"), "PRZY");
    // The template chosen for "Axa" is reported as not available.
    EXPECT_FALSE(SzablonDostepny(SzablonPortfeli("Axa")));
}

TEST(InstalatorPulpit, ExecLinesSurviveBlanksAndSpecialCharacters) {
    const auto z = [](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return "/home/ala";
        return std::nullopt;
    };
    // Per-user folders, with the data folder swapped for one holding a space, a dollar sign and
    // double quotes.
    FolderyInstalacji f = UstalFoldery(false, z, z);
    f.dane = "/var/lib/Dane z $ i \"cudzysłowem\"/";
    // Three program folders: a plain one, one with a space, and one with %, backslash, backtick
    // and dollar, all of which need escaping in a desktop entry's Exec line.
    for (const std::string program : {"/opt/Harvenco/Tamrisk/", "/opt/My Apps/Tamrisk/", "/opt/a%b\\c`d$e/Tamrisk/"}) {
        const auto a = WpisAutostartu(f, program);
        // Takes the Exec value, from five characters past "Exec=" up to the next newline; the
        // length is the newline position minus that start. SlowaExec splits it into argument
        // words.
        const auto slowa = test::SlowaExec(a.tresc.substr(a.tresc.find("Exec=") + 5,
                                                           a.tresc.find('\n', a.tresc.find("Exec=")) -
                                                               a.tresc.find("Exec=") - 5));
        // The autostart entry runs the updater from the program folder with the single argument
        // SLEEP, as exactly two words.
        EXPECT_EQ(slowa, (std::vector<std::string>{program + "Aktualizator", "SLEEP"})) << program;
        const auto u = WpisDeinstalacji(f, program, "https://x/");
        const auto exec = u.tresc.substr(u.tresc.find("Exec=") + 5,
                                         u.tresc.find('\n', u.tresc.find("Exec=")) - u.tresc.find("Exec=") - 5);
        // The uninstall entry runs the Backup copy in the data folder with UNINSTALL, and the
        // quotes and dollar sign in f.dane come back intact.
        EXPECT_EQ(test::SlowaExec(exec), (std::vector<std::string>{f.dane.string() + "Backup/Tamrisk_Install", "UNINSTALL"}));
    }
}

// Checks which desktop files the shortcut table yields for each combination of the three choices.
TEST(InstalatorPulpit, ShortcutTableFollowsTheChoices) {
    const auto z = [](std::string_view n) -> std::optional<std::string> {
        if (n == "HOME") return "/home/ala";
        return std::nullopt;
    };
    const FolderyInstalacji f = UstalFoldery(false, z, z);
    // Collects the files of every shortcut in kSkroty order for the program folder "/opt/T/". A
    // shortcut may contribute several files or none.
    auto nazwy = [&](const WyborSkrotow& w) {
        std::vector<std::string> n;
        for (const auto& s : kSkroty)
            for (const auto& p : PlikiSkrotu(s, w, f, "/opt/T/")) n.push_back(p.plik.string());
        return n;
    };
    // With all three ticked, five files appear: three in the program group, one on the desktop and
    // one in the menu root.
    EXPECT_EQ(nazwy({true, true, true}),
              (std::vector<std::string>{"/home/ala/.local/share/applications/Tamrisk/Aktualizator Danych.desktop",
                                        "/home/ala/Desktop/Tamrisk.desktop",
                                        "/home/ala/.local/share/applications/Tamrisk.desktop",
                                        "/home/ala/.local/share/applications/Tamrisk/Tamrisk.desktop",
                                        "/home/ala/.local/share/applications/Tamrisk/Licencja.desktop"}));
    // "w menu start" unticked: no menu entry and no program group, for every target.
    EXPECT_EQ(nazwy({true, false, false}), (std::vector<std::string>{"/home/ala/Desktop/Tamrisk.desktop"}));
    // With nothing ticked, no shortcut writes any file.
    EXPECT_TRUE(nazwy({false, false, false}).empty());
}

TEST(InstalatorOkno, GradientBandsAndRowAnimation) {
    // The first band's blue is 50 and band 299's is 254.
    EXPECT_EQ(NiebieskiPasma(0), 50);
    EXPECT_EQ(NiebieskiPasma(299), 254);
    EXPECT_EQ(NiebieskiPasma(30), 70);    // 70.5 rounds to even
    EXPECT_EQ(NiebieskiPasma(90), 112);   // 111.5 rounds to even
    EXPECT_EQ(NiebieskiPasma(1), 51);     // 50.68
    // Holds the bottom edge of the previous band, starting at 0.
    int dol = 0;
    // Blue never decreases from band to band. Each band starts exactly where the previous one
    // ended and is at least one pixel tall, so no band vanishes at a height of 325.
    for (int i = 0; i < kPasmaGradientu; ++i) {
        if (i > 0) {
            EXPECT_GE(NiebieskiPasma(i), NiebieskiPasma(i - 1));
        }
        const auto p = Pasmo(i, 325);
        EXPECT_EQ(p.gora, dol) << i;
        EXPECT_GE(p.dol - p.gora, 1) << i;
        dol = p.dol;
    }
    // The last band ends exactly at 325, so the bands cover the whole height without gap or
    // overlap.
    EXPECT_EQ(dol, 325);

    struct K {
        int z, na;
    };
    // Frames 3 to 24 advance by one and 25 wraps to 3. Any value outside 3..25, such as 0, 1, 2,
    // -1 or 26, restarts at 3.
    for (const K k : {K{3, 4}, K{24, 25}, K{25, 3}, K{0, 3}, K{1, 3}, K{2, 3}, K{-1, 3}, K{26, 3}})
        EXPECT_EQ(NastepnaKlatka(k.z), k.na) << k.z;
}

TEST(InstalatorListy, DownloadRowsAndInvestmentChoice) {
    // Rows are added in order, and each new row waits with the status "Oczekuję...".
    ListaPobierania l;
    l.Dodaj("Fundusze.zip");
    l.Dodaj("Akcje");
    EXPECT_EQ(l.Wiersze()[1].status, "Oczekuję...");
    // Status finds the row ignoring letter case ("AKCJE" matches "Akcje") and returns its index 1;
    // that row becomes the animated one.
    EXPECT_EQ(l.Status("AKCJE", "Pobieram..."), 1u);
    EXPECT_EQ(l.Animowany(), 1u);
    // Animuj moves the animated row to its next frame and returns its index; the frame is then 3.
    EXPECT_EQ(l.Animuj(), 1u);
    EXPECT_EQ(l.Wiersze()[1].obraz, 3);
    // A name not in the list gives an empty result.
    EXPECT_FALSE(l.Status("Waluty", "Pobieram..."));
    // Koniec with false ends the animation, shows the error image and sets the status
    // "Zakończono". It returns the row's index.
    EXPECT_EQ(l.Koniec("akcje", false), 1u);
    EXPECT_FALSE(l.Animowany());
    EXPECT_EQ(l.Wiersze()[1].obraz, kObrazBlad);
    EXPECT_EQ(l.Wiersze()[1].status, "Zakończono");
    // Koniec on an unknown name gives an empty result. The failed Akcje row makes WszystkieUdane
    // false.
    EXPECT_FALSE(l.Koniec("Waluty", true));
    EXPECT_FALSE(l.WszystkieUdane());

    // Rows begin ticked, so the first toggle unticks row 0.
    ListaWyboru w;
    w.Ustaw({{"Akcje", "Akcje GPW"}, {"Waluty", "Kursy walut"}});
    w.Przelacz(0);
    EXPECT_FALSE(w.Pozycje()[0].zaznaczona);
    w.Przelacz(7);  // no such row
    // ZaznaczWszystkie ticks every row again, including row 0.
    w.ZaznaczWszystkie();
    EXPECT_TRUE(w.Pozycje()[0].zaznaczona && w.Pozycje()[1].zaznaczona);
}

}  // namespace
}  // namespace tamrisk
