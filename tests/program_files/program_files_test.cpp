// The program files list against the project's own sample data server (a real process on
// a loopback port). Its list: Fundusze.exe, Licencja.txt, help.chm, przyklad.rzp (MD "0")
// and Instalator.dat (Wersja "1"; its archive also carries install.exe and update.exe).

#include "engine/program_files/program_files.h"
#include "engine/program_files/program_files_archive.h"

#include "common/md5.h"
#include "store/opening.h"
#include "tests/program_files/zip_builder.h"
#include "tests/support/dane_testowe.h"
#include "tests/support/proces_serwera.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "store/data_db.h"

namespace tamrisk {
namespace {
namespace fs = std::filesystem;

// Records what the wizard's download list and installer dialog would be told.
class HostTestowy : public HostPlikowProgramu {
public:
    // Logs the query and answers with maWiersze, so a test can declare that the download list has
    // no row for any archive.
    bool MaWiersz(const std::string& archiwum) override {
        zdarzenia.push_back("wiersz " + archiwum);
        return maWiersze;
    }
    void StatusWiersza(const std::string& archiwum, const std::string& status) override {
        zdarzenia.push_back(archiwum + " " + status);
    }
    // Each outcome is logged as the archive name, "sukces" or "porażka", then "Zakończono". The
    // tests match these strings exactly.
    void KoniecWiersza(const std::string& archiwum, bool sukces) override {
        zdarzenia.push_back(archiwum + (sukces ? " sukces" : " porażka") + " Zakończono");
    }
    // Offered installers are only collected here; nothing is started.
    void InstalatorGotowy(const GotowyInstalator& i) override { instalatory.push_back(i); }

    bool maWiersze = true;
    std::vector<std::string> zdarzenia;
    std::vector<GotowyInstalator> instalatory;
};

// A fixed clock, so the Data and Godz columns written to FileVer and Pobrane are always 2026-12-15
// and 13:45:07.
CzasLokalny StalyCzas() { return CzasLokalny{2026, 12, 15, 13, 45, 7, 0}; }

class PlikiProgramuTest : public ::testing::Test {
protected:
    // Each call starts a fresh server process with the given arguments, such as --fault options,
    // and points a new client at its loopback port. It then opens settings.db under the data
    // folder and builds the context from the database, client, host, folders, Polish formats,
    // fixed clock and a log sink.
    void Uruchom(const std::vector<std::string>& argumenty = {}) {
        serwer_ = std::make_unique<test::ProcesSerwera>(test::FolderDanych(), argumenty);
        // A port of 0 means the server process never came up listening.
        ASSERT_NE(serwer_->port(), 0);
        KonfiguracjaPolaczenia konf;
        konf.hostSerwera = "127.0.0.1:" + std::to_string(serwer_->port());
        klient_ = std::make_unique<KlientSerwera>(konf);
        auto baza = OtworzUstawieniaInstalatora(dane() / "Settings" / "settings.db", {});
        ASSERT_TRUE(baza.ok()) << baza.error();
        baza_ = std::make_unique<Baza>(std::move(*baza));
        k_ = std::make_unique<KontekstPlikowProgramu>(KontekstPlikowProgramu{
            *baza_, *klient_, host_, dane(), program(), FormatyLokalne::polskie(), StalyCzas,
            [this](const std::string& l) { log_.push_back(l); }, {}});
    }
    fs::path dane() const { return tmp_.path() / "dane/"; }
    fs::path program() const { return tmp_.path() / "program/"; }
    // Counts requests in the server's log by searching for "/Mody/PRO/" plus the script name plus
    // a space. The trailing space keeps a name from also matching longer names that start with it.
    // Moving past each hit by one avoids counting the same occurrence twice.
    long Zadania(const std::string& koncowka) const {
        const std::string log = serwer_->Log();
        long n = 0;
        for (std::size_t at = 0; (at = log.find("/Mody/PRO/" + koncowka + " ", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // Every row with all its columns as text, in column order, so whole tables can be compared in
    // one expectation.
    std::vector<std::vector<std::string>> Wiersze(const std::string& sql) {
        auto t = baza_->Zapytanie(sql);
        EXPECT_TRUE(t.ok()) << t.error();
        std::vector<std::vector<std::string>> out;
        for (t->Pierwszy(); !t->Eof(); t->Nastepny()) {
            std::vector<std::string> w;
            for (const auto& kol : t->Kolumny()) w.push_back(t->Pole(kol));
            out.push_back(w);
        }
        return out;
    }
    // The list as stored, then every needed archive downloaded.
    void PobierzWszystko() {
        ASSERT_TRUE(PobierzListePlikow(*k_));
        ASSERT_TRUE(PobierzPlikiProgramu(*k_));
    }

    // Declared first so the temporary folder outlives the server process and the database opened
    // inside it.
    test::TempDir tmp_;
    std::unique_ptr<test::ProcesSerwera> serwer_;
    std::unique_ptr<KlientSerwera> klient_;
    std::unique_ptr<Baza> baza_;
    HostTestowy host_;
    std::vector<std::string> log_;
    // Declared last so the context is destroyed before the database, client and host it was built
    // from.
    std::unique_ptr<KontekstPlikowProgramu> k_;
};

TEST_F(PlikiProgramuTest, ListIsStoredAndReportNamesNeededArchivesWithoutDownloading) {
    Uruchom();
    // A stale row of a listed file is replaced, an unlisted one stays.
    ASSERT_TRUE(baza_->Wykonaj("INSERT INTO FileVer (Nazwa, MD, ZIP, Wersja) VALUES ('help.chm', 'x', 'y', 'z'), "
                               "('stary.txt', 'a', 'b', 'c')")
                    .ok());
    ASSERT_TRUE(PobierzListePlikow(*k_));
    // Wersja = '1' comes back as "1" or "0". length(MD) is 32 for a hex MD5 digest and 1 for the
    // MD "0" row.
    const auto wiersze = Wiersze("SELECT Nazwa, ZIP, Wersja = '1', length(MD), Data, Godz FROM FileVer ORDER BY NRId");
    // The stale help.chm row is gone and its place taken by the listed one, appended after the
    // unlisted stary.txt, which keeps its first row.
    const std::vector<std::vector<std::string>> oczekiwane{
        {"stary.txt", "b", "0", "1", "", ""},
        {"Fundusze.exe", "Fundusze.zip", "0", "32", "2026-12-15", "13:45:07"},
        {"Licencja.txt", "Licencja.zip", "0", "32", "2026-12-15", "13:45:07"},
        {"help.chm", "Pomoc.zip", "0", "32", "2026-12-15", "13:45:07"},
        {"przyklad.rzp", "Przyklady.zip", "0", "1", "2026-12-15", "13:45:07"},
        {"Instalator.dat", "Instalator.zip", "1", "32", "2026-12-15", "13:45:07"},
    };
    EXPECT_EQ(wiersze, oczekiwane);

    std::vector<std::string> raport;
    // Raport mode only names the archives that would be needed. stary.txt is absent on disk, so
    // its ZIP value "b" is included, and przyklad.rzp with MD "0" is left out.
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Raport, &raport));
    // "stary.txt" is missing too: its archive is reported like any other.
    EXPECT_EQ(raport, (std::vector<std::string>{"b", "Fundusze.zip", "Licencja.zip", "Pomoc.zip", "Instalator.zip"}));
    // Reporting makes no archive request and no download-list call.
    EXPECT_EQ(Zadania("get_zip.php"), 0);
    EXPECT_TRUE(host_.zdarzenia.empty());
}

TEST_F(PlikiProgramuTest, DownloadPutsFilesInTheirFoldersKeepsCopiesAndOffersTheInstaller) {
    Uruchom();
    PobierzWszystko();

    // Target folders: ".exe" and "licencja" go to the program folder, the rest to the data root.
    EXPECT_TRUE(fs::is_regular_file(program() / "Fundusze.exe"));
    EXPECT_TRUE(fs::is_regular_file(program() / "Licencja.txt"));
    EXPECT_TRUE(fs::is_regular_file(dane() / "help.chm"));
    EXPECT_FALSE(fs::exists(program() / "help.chm"));
    EXPECT_TRUE(fs::is_regular_file(dane() / "Instalator.dat"));
    // MD "0": never downloaded.
    EXPECT_FALSE(fs::exists(dane() / "przyklad.rzp"));
    // Five files are listed, and przyklad.rzp with MD "0" is skipped, so four archives are
    // fetched.
    EXPECT_EQ(Zadania("get_zip.php"), 4);

    for (const auto& w : Wiersze("SELECT Nazwa, MD, ZIP, Wersja FROM FileVer WHERE MD <> '0'")) {
        SCOPED_TRACE(w[0]);
        // The same folder choice the download used, so each installed file is found where it was
        // placed.
        const fs::path plik = (DoKataloguProgramu(w[0]) ? program() : dane()) / w[0];
        EXPECT_EQ(MD5Pliku(plik), w[1]);
        // The downloaded archive is gone from the data root; its copy is kept under its digest.
        EXPECT_FALSE(fs::exists(dane() / w[2]));
        // For rows other than Wersja "1", Wersja names the kept copy in Pobrane/, and that copy's
        // digest equals its name.
        if (w[3] != "1") {
            EXPECT_EQ(MD5Pliku(dane() / "Pobrane" / w[3]), w[3]);
        }
    }
    EXPECT_EQ(Wiersze("SELECT Plik, Data, Godz FROM Pobrane ORDER BY Plik"),
              (std::vector<std::vector<std::string>>{{"Fundusze.zip", "2026-12-15", "13:45:07"},
                                                     {"Instalator.zip", "2026-12-15", "13:45:07"},
                                                     {"Licencja.zip", "2026-12-15", "13:45:07"},
                                                     {"Pomoc.zip", "2026-12-15", "13:45:07"}}));
    // These four events must appear consecutively and in this order somewhere in the host's log.
    const std::vector<std::string> fundusze{"wiersz Fundusze.zip", "Fundusze.zip Pobieram...", "Fundusze.zip Dekompresja...",
                                            "Fundusze.zip sukces Zakończono"};
    EXPECT_TRUE(std::search(host_.zdarzenia.begin(), host_.zdarzenia.end(), fundusze.begin(), fundusze.end()) !=
                host_.zdarzenia.end());

    // The installer row reached the hook: install.exe (its file was missing), named with
    // its digest and its argument, and not started (it is not even executable).
    ASSERT_EQ(host_.instalatory.size(), 1u);
    const GotowyInstalator& i = host_.instalatory[0];
    EXPECT_EQ(i.plik, dane() / "install.exe");
    EXPECT_FALSE(i.aktualizacja);
    EXPECT_EQ(i.md5, MD5Pliku(dane() / "install.exe"));
    EXPECT_TRUE(i.md5ZListy.empty());
    // The installer's argument is the data folder path in double quotes.
    EXPECT_EQ(i.parametr, "\"" + dane().string() + "\"");
    struct stat st {};
    ASSERT_EQ(::stat(i.plik.c_str(), &st), 0);
    // No execute bit is set for owner, group or others.
    EXPECT_EQ(st.st_mode & 0111, 0u);
}

TEST_F(PlikiProgramuTest, MatchingFilesCauseNoRequestAndMissingOnesComeFromTheKeptCopy) {
    Uruchom();
    PobierzWszystko();
    const long przed = Zadania("get_zip.php");
    host_.zdarzenia.clear();
    host_.instalatory.clear();

    // Everything matches: nothing to do.
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    // A missing file and a damaged one whose archives' copies are kept in Pobrane/.
    fs::remove(program() / "Fundusze.exe");
    test::writeFile(program() / "Licencja.txt", "zmieniona");
    std::vector<std::string> raport;
    // The missing and the damaged file are restored from the kept copies in Pobrane/. That leaves
    // nothing for the report to name, and the server is not contacted.
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Raport, &raport));
    EXPECT_TRUE(raport.empty());
    EXPECT_TRUE(fs::exists(program() / "Fundusze.exe"));
    EXPECT_NE(test::readFile(program() / "Licencja.txt"), "zmieniona");

    EXPECT_EQ(Zadania("get_zip.php"), przed);
    EXPECT_TRUE(host_.zdarzenia.empty());
    EXPECT_TRUE(host_.instalatory.empty());
}

TEST_F(PlikiProgramuTest, RowWithMdZeroIsNeverComparedOrDownloaded) {
    Uruchom();
    ASSERT_TRUE(PobierzListePlikow(*k_));
    test::writeFile(dane() / "przyklad.rzp", "moja wersja");
    // Only the MD "0" row remains, and it must be skipped by both modes even though a user-made
    // file sits at its path.
    ASSERT_TRUE(baza_->Wykonaj("DELETE FROM FileVer WHERE MD <> '0'").ok());
    std::vector<std::string> raport;
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Raport, &raport));
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    EXPECT_TRUE(raport.empty());
    EXPECT_EQ(test::readFile(dane() / "przyklad.rzp"), "moja wersja");
    EXPECT_EQ(Zadania("get_zip.php"), 0);
}

TEST_F(PlikiProgramuTest, InstallerRowAlwaysDownloadsAndOffersUpdateExe) {
    Uruchom();
    PobierzWszystko();
    host_.instalatory.clear();
    const long przed = Zadania("get_zip.php");
    // Wersja "1" names no kept copy, so a changed file is downloaded again.
    test::writeFile(dane() / "Instalator.dat", "zmieniony");
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    EXPECT_EQ(Zadania("get_zip.php"), przed + 1);
    ASSERT_EQ(host_.instalatory.size(), 1u);
    EXPECT_TRUE(host_.instalatory[0].aktualizacja);
    // Once the installer is already present, the offered file is update.exe marked as an update
    // rather than install.exe.
    EXPECT_EQ(host_.instalatory[0].plik, dane() / "update.exe");

    // When the list names the installer itself, a digest that differs is not offered.
    host_.instalatory.clear();
    // A listed digest for update.exe that differs from the one in the archive. The installer is
    // then withheld and PorownajPliki reports failure.
    ASSERT_TRUE(baza_->Wykonaj("INSERT INTO FileVer (Nazwa, MD, ZIP, Wersja) VALUES ('update.exe', "
                               "'00000000000000000000000000000000', 'Instalator.zip', '1')")
                    .ok());
    test::writeFile(dane() / "Instalator.dat", "zmieniony");
    EXPECT_FALSE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    EXPECT_TRUE(host_.instalatory.empty());
}

TEST_F(PlikiProgramuTest, ArchiveWithoutDownloadListRowIsNotRequested) {
    Uruchom();
    ASSERT_TRUE(PobierzListePlikow(*k_));
    // With no list row for any archive, nothing is requested and nothing is installed.
    host_.maWiersze = false;
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    EXPECT_EQ(Zadania("get_zip.php"), 0);
    EXPECT_FALSE(fs::exists(program() / "Fundusze.exe"));
}

TEST_F(PlikiProgramuTest, HostileNamesInTheListAreNotUsedAsPaths) {
    Uruchom();
    const std::string md(32, 'A');
    // Names containing path parts, and ZIP values that are not plain archive names: the service's
    // pid file and settings.db, which live in the data root where archives are written.
    ASSERT_TRUE(baza_->Wykonaj("INSERT INTO FileVer (Nazwa, MD, ZIP, Wersja) VALUES "
                               "('../zlo.exe', ?, 'Fundusze.zip', ?), ('ok.txt', ?, '../zlo.zip', ?), "
                               "('ok2.txt', ?, 'a/b.zip', ?), ('ok3.txt', ?, 'TamUpd_SVC.pid', ?), "
                               "('ok4.txt', ?, 'settings.db', ?)",
                               {md, md, md, md, md, md, md, md, md, md})
                    .ok());
    // The service's own files in the data root, where archives are written.
    test::writeFile(dane() / "TamUpd_SVC.pid", "4242");
    test::writeFile(dane() / "settings.db", "ustawienia");
    // A snapshot of the whole temporary tree. Afterwards no file may have been created, changed or
    // removed.
    const auto przed = test::Obraz(tmp_.path());
    EXPECT_TRUE(PorownajPliki(*k_, TrybPorownania::Pobieranie));
    EXPECT_EQ(Zadania("get_zip.php"), 0);
    EXPECT_EQ(test::Obraz(tmp_.path()), przed);
}

TEST(NazwaArchiwumZip, OnlyPlainZipNamesMayNameALocalFile) {
    // Per these cases, a name passes when it has a non-empty stem, ends in ".zip" in any letter
    // case, and has no slash or backslash.
    for (const char* dobra : {"Fundusze.zip", "1001.ZIP", "a.Zip"}) EXPECT_TRUE(NazwaArchiwumZip(dobra)) << dobra;
    for (const char* zla : {"", ".zip", "TamUpd_SVC.pid", "settings.db", "full", "a.zip.pid", "../a.zip", "a/b.zip",
                            "a\\b.zip", "zip"}) {
        EXPECT_FALSE(NazwaArchiwumZip(zla)) << zla;
    }
    // Six bytes with an embedded NUL. A check that stopped at the NUL would see only "a".
    EXPECT_FALSE(NazwaArchiwumZip(std::string("a\0.zip", 6)));
}

TEST_F(PlikiProgramuTest, ListFailuresLeaveFileVerUnchanged) {
    // Each fault makes the list script misbehave differently. In every case the single old row
    // must survive untouched.
    for (const char* awaria : {"msg", "brak-end", "http-500", "pusta", "bez-wierszy"}) {
        SCOPED_TRACE(awaria);
        Uruchom({"--fault", std::string("LstFiles_portfele.php=") + awaria});
        ASSERT_TRUE(baza_->Wykonaj("DELETE FROM FileVer").ok());
        ASSERT_TRUE(baza_->Wykonaj("INSERT INTO FileVer (Nazwa, MD) VALUES ('stary', '1')").ok());
        EXPECT_FALSE(PobierzListePlikow(*k_));
        EXPECT_EQ(Wiersze("SELECT Nazwa FROM FileVer"), (std::vector<std::vector<std::string>>{{"stary"}}));
    }
}

// A broken or hostile archive from the server changes nothing in the target; the
// digest-named copy of what arrived stays in Pobrane/ and the row ends with the failure icon.
TEST_F(PlikiProgramuTest, BrokenOrHostileArchiveChangesNothingAndKeepsItsCopy) {
    for (const char* awaria : {"zip-uszkodzony", "zip-kropki", "zip-absolutna", "zip-dowiazanie"}) {
        SCOPED_TRACE(awaria);
        // Each round starts from empty data and program folders and a fresh server with its own
        // fault.
        fs::remove_all(tmp_.path() / "dane");
        fs::remove_all(program());
        host_.zdarzenia.clear();
        // The outside file may already exist before this run, so its absence is checked only when
        // it was absent before.
        const bool bylPozaFolderem = fs::exists("/tmp/tamrisk_poza_folderem.txt");
        Uruchom({"--fault", std::string("get_zip.php=") + awaria});
        ASSERT_TRUE(PobierzListePlikow(*k_));
        test::writeFile(program() / "Fundusze.exe", "stara wersja");
        fs::create_directories(dane() / "Pobrane");  // made by the installation steps
        const auto przed = test::Obraz(tmp_.path());

        EXPECT_FALSE(PobierzArchiwum(*k_, program(), "Fundusze.zip"));

        EXPECT_EQ(test::readFile(program() / "Fundusze.exe"), "stara wersja");
        EXPECT_EQ(test::Obraz(program()).size(), 1u);
        EXPECT_FALSE(fs::exists(dane() / "Fundusze.zip"));
        EXPECT_FALSE(fs::exists(tmp_.path() / "poza_folderem.txt"));
        EXPECT_FALSE(fs::exists(dane() / "poza_folderem.txt"));
        if (!bylPozaFolderem) {
            EXPECT_FALSE(fs::exists("/tmp/tamrisk_poza_folderem.txt"));
        }
        // Only the kept copy is new.
        auto po = test::Obraz(tmp_.path());
        std::vector<std::string> nowe;
        for (const auto& [sciezka, zawartosc] : po) {
            if (!przed.count(sciezka)) nowe.push_back(sciezka);
        }
        ASSERT_EQ(nowe.size(), 1u) << testing::PrintToString(nowe);
        EXPECT_EQ(nowe[0].rfind("dane/Pobrane/", 0), 0u) << nowe[0];
        // The kept copy's name after the 13-character "dane/Pobrane/" prefix must equal the MD5 of
        // the content as Obraz records it from its third character on.
        EXPECT_EQ(MD5Tekstu(po[nowe[0]].substr(2)), nowe[0].substr(13));
        EXPECT_EQ(host_.zdarzenia.back(), "Fundusze.zip porażka Zakończono");
        // A failed archive is not recorded in the Pobrane table, even though its copy is kept on
        // disk.
        EXPECT_TRUE(Wiersze("SELECT Plik FROM Pobrane").empty());
    }
}

TEST_F(PlikiProgramuTest, ThreeMoreRoundsWhileFunduszeExeIsMissing) {
    // Every archive the server sends is empty, so Fundusze.exe can never appear.
    Uruchom({"--fault", "get_zip.php=zip-pusty"});
    ASSERT_TRUE(PobierzListePlikow(*k_));
    PobierzPlikiProgramu(*k_);
    // One list request for the first round, plus three more rounds tried while Fundusze.exe is
    // still missing.
    EXPECT_EQ(Zadania("LstFiles_portfele.php"), 1 + 3);
    EXPECT_FALSE(fs::exists(program() / "Fundusze.exe"));
}

TEST_F(PlikiProgramuTest, NoExtraRoundWhenFunduszeExeIsThere) {
    Uruchom();
    PobierzWszystko();
    // Once Fundusze.exe is in place after the first round, no further rounds are run.
    EXPECT_EQ(Zadania("LstFiles_portfele.php"), 1);
}

TEST(KatalogDocelowy, ExeAndLicencjaGoToTheProgramFolder) {
    // Per these cases, a name goes to the program folder when it contains ".exe" or "licencja" in
    // any letter case. "exe" alone lacks the dot, so it stays in the data root.
    const std::vector<std::pair<std::string, bool>> przypadki{
        {"Fundusze.exe", true}, {"FUNDUSZE.EXE", true},   {"Licencja.txt", true}, {"LICENCJA.TXT", true},
        {"help.chm", false},    {"przyklad.rzp", false},  {"stary.exe.bak", true}, {"exe", false},
        {"mojalicencja", true}, {"Instalator.dat", false},
    };
    for (const auto& [nazwa, doProgramu] : przypadki) EXPECT_EQ(DoKataloguProgramu(nazwa), doProgramu) << nazwa;
}

}  // namespace
}  // namespace tamrisk
