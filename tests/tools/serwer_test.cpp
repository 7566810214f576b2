// The real program on a loopback port, checked with libcurl.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "common/cp1250.h"
#include "common/md5.h"
#include "tests/support/dane_testowe.h"
#include "tests/support/proces_serwera.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/klient_http.h"
#include "tools/dataserver/folder_danych.h"
#include "tools/dataserver/serwer.h"

namespace fs = std::filesystem;
using namespace tamrisk::test;

namespace {

constexpr const char* kDzis = "2026-12-10";  // the sample data's default today

// Every endpoint sits under this path prefix on the server.
std::string Koncowka(const std::string& nazwa) { return "/Mody/PRO/" + nazwa; }

// Sends the request and returns the payload of a well-formed envelope whose digest matches.
std::string Tresc(int port, const std::string& nazwa, const PolaFormularza& pola) {
    const auto o = Wyslij(port, Koncowka(nazwa), pola);
    EXPECT_EQ(o.kod, CURLE_OK) << nazwa;
    EXPECT_EQ(o.status, 200) << nazwa;
    const auto k = RozlozKoperte(o.cialo);
    EXPECT_TRUE(k.poprawna) << nazwa << ": " << o.cialo.substr(0, 200);
    // The digest line must be the MD5 of exactly the payload between the separator and "<END>".
    EXPECT_EQ(k.skrot, tamrisk::MD5Tekstu(k.tresc)) << nazwa;
    return k.tresc;
}

// Archives are returned raw, not enveloped. The announced Content-Length must match the bytes
// received.
std::string Archiwum(int port, const PolaFormularza& pola, const std::string& nazwa = "get_zip_dane.php") {
    const auto o = Wyslij(port, Koncowka(nazwa), pola);
    EXPECT_EQ(o.kod, CURLE_OK);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.zapowiedzianaDlugosc, static_cast<curl_off_t>(o.cialo.size())) << "Content-Length";
    return o.cialo;
}

// Form fields of a get_dat request; Prf and Full below build those of get_prf and of the
// whole-group archive.
PolaFormularza Dat(const std::string& grupa) { return {{"KAT", grupa}, {"FL", "0"}, {"c", "c"}}; }
PolaFormularza Prf(const std::string& grupa, const std::string& dzien) {
    return {{"KAT", grupa}, {"DAY", dzien}, {"c", "c"}};
}
PolaFormularza Full(const std::string& grupa) { return {{"a", "1"}, {"FILE", "full"}, {"DIR", grupa}, {"c", "c"}}; }

// Unlike WierszeTabeli, text after the last ';' is dropped here, not flagged.
std::vector<std::string> Pola(const std::string& linia) {
    std::vector<std::string> p;
    std::size_t s = 0;
    for (std::size_t q; (q = linia.find(';', s)) != std::string::npos; s = q + 1) p.push_back(linia.substr(s, q - s));
    return p;
}

// Archive entry lines by day "YYYYMMDD" -> value text (field 6), read the way the client reads them.
std::map<std::string, std::string> LinieArchiwum(const std::string& tekst) {
    // Keyed by field 2 of each line, the day. Example: "x;20261210;a;b;c;12,34;" stores "20261210"
    // -> "12,34".
    std::map<std::string, std::string> wynik;
    std::string linia;
    bool naglowek = true;
    for (char c : tekst) {
        // LF is ignored and CR alone ends a line, so both LF CR and CR LF endings parse the same
        // way.
        if (c == '\n') continue;
        if (c != '\r') {
            linia.push_back(c);
            continue;
        }
        if (!naglowek && !linia.empty()) {
            const auto p = Pola(linia);
            EXPECT_GE(p.size(), 6u) << linia;
            if (p.size() >= 6) wynik[p[1]] = p[5];
        }
        // The first CR-terminated line is the header and is skipped, whatever it holds.
        naglowek = false;
        linia.clear();
    }
    EXPECT_TRUE(linia.empty()) << "text after the last CR";
    return wynik;
}

// Drops the dashes: "2026-12-10" becomes "20261210", the key format LinieArchiwum uses.
std::string Dzien8(const std::string& tekst) { return tekst.substr(0, 4) + tekst.substr(5, 2) + tekst.substr(8, 2); }

}  // namespace

TEST(DataServer, EveryEndpointAnswersInItsFormat) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();

    struct Przypadek {
        std::string koncowka;
        PolaFormularza pola;
        // Every row of a table payload must have exactly this many ';'-terminated fields.
        std::size_t polaWiersza;  // table payloads: fields of every row; 0 = line payload
    };
    const Przypadek tabele[] = {
        {"LstInw_portfele.php", {{"NR_ID", "NRID"}, {"c", "c"}}, 15},
        {"LstIdx_portfele.php", {{"GRP", "Fundusze"}, {"c", "c"}}, 30},
        {"LstIdx_portfele.php", {{"GRP", "Waluty"}, {"c", "c"}}, 30},
        {"LstFiles_portfele.php", {{"Beta", "0"}, {"c", "c"}}, 4},
    };
    for (const auto& p : tabele) {
        SCOPED_TRACE(p.koncowka + " " + p.pola.front().second);
        const std::string tresc = Tresc(port, p.koncowka, p.pola);
        ASSERT_GE(tresc.size(), 2u);
        EXPECT_EQ(tresc.substr(tresc.size() - 2), "\n\r") << "rows end with LF CR";
        const auto wiersze = WierszeTabeli(tresc);
        // At least two rows, so the row separator is exercised between rows and not only at the
        // end.
        ASSERT_GE(wiersze.size(), 2u);
        for (const auto& w : wiersze) EXPECT_EQ(w.size(), p.polaWiersza) << (w.empty() ? "" : w.front());
    }

    const auto dat = LinieCrLf(Tresc(port, "get_dat.php", Dat("Fundusze")));
    ASSERT_GE(dat.size(), 3u);
    EXPECT_EQ(dat[1], kDzis);
    EXPECT_EQ(dat[0], "2026-11-10");
    for (std::size_t i = 2; i < dat.size(); ++i) {
        const auto p = Pola(dat[i]);
        ASSERT_GE(p.size(), 2u) << dat[i];
        EXPECT_NE(p[0].find('.'), std::string::npos) << dat[i];
        EXPECT_EQ(p[1].size(), 10u) << dat[i];
    }
    const auto prf = Tresc(port, "get_prf.php", Prf("Fundusze", "20261210"));
    EXPECT_EQ(prf.substr(prf.size() - 2), "\r\n");
    // Two header lines in get_dat precede the instruments, so get_prf must give one line fewer per
    // header line.
    EXPECT_EQ(LinieCrLf(prf).size(), dat.size() - 2) << "one get_prf line per get_dat instrument";

    const std::string full = Archiwum(port, Full("Fundusze"));
    std::vector<WpisZip> wpisy;
    ASSERT_TRUE(CzytajZip(full, wpisy));
    // The full archive holds one entry per instrument listed by get_dat.
    EXPECT_EQ(wpisy.size(), dat.size() - 2);
    EXPECT_EQ(full, readFile(FolderDanych() / "archiwa" / "Fundusze" / "full.zip"))
        << "the served archive equals the one the generator wrote for the default today";
    // The program-files archive is fetched through the other archive endpoint; it only has to
    // parse as a zip.
    const std::string zip = Archiwum(port, {{"ID", "NRID"}, {"FILE", "Fundusze"}, {"c", "c"}}, "get_zip.php");
    ASSERT_TRUE(CzytajZip(zip, wpisy));
    EXPECT_EQ(serwer.Zatrzymaj(), 0) << "SIGTERM ends the server cleanly";
}

TEST(DataServer, IndexRowsCarryWhatTheClientReads) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    std::map<std::string, std::vector<std::string>> wiersze;  // by Lp
    std::map<std::string, std::string> g7Grup;
    for (const auto& w : WierszeTabeli(Tresc(serwer.port(), "LstInw_portfele.php", {{"NR_ID", "NRID"}, {"c", "c"}}))) {
        // Field 2 of each group row is its name and field 14 is the G7 flag, "1" or "0".
        g7Grup[w.at(1)] = w.at(13);
    }
    EXPECT_EQ(g7Grup.at("FunduszeZagr"), "1");
    EXPECT_EQ(g7Grup.at("Waluty"), "1");
    EXPECT_EQ(g7Grup.at("Fundusze"), "0");
    EXPECT_EQ(g7Grup.at("FunduszeSpec"), "0");
    for (const std::string grupa : {"Fundusze", "FunduszeZagr", "Akcje", "Indeksy", "Waluty", "FunduszeSpec"}) {
        for (auto& w : WierszeTabeli(Tresc(serwer.port(), "LstIdx_portfele.php", {{"GRP", grupa}, {"c", "c"}}))) {
            ASSERT_EQ(w.size(), 30u);
            EXPECT_EQ(w[1], grupa);
            // R7 carries 4 decimals exactly in the groups whose G7 says so.
            if (!w[26].empty()) {
                const auto przecinek = w[26].find(',');
                ASSERT_NE(przecinek, std::string::npos) << w[26];
                // G7 "1" means four decimals after the comma and "0" means two; for example
                // "12,3456" versus "12,34".
                EXPECT_EQ(w[26].size() - przecinek - 1, g7Grup.at(grupa) == "1" ? 4u : 2u) << w[0];
            }
            if (grupa == "Indeksy") {
                EXPECT_EQ(w[25], "pkt");
            }
            // Eight-digit funds come priced in PLN (FunduszeSpec) and abroad (FunduszeZagr).
            if (grupa == "FunduszeSpec") {
                EXPECT_EQ(w[25], "PLN") << w[0];
            }
            if (grupa == "FunduszeZagr") {
                EXPECT_TRUE(w[25] == "EUR" || w[25] == "USD") << w[0] << " " << w[25];
            }
            // Moved only after all checks on the row; rows are then keyed by Lp (field 1) across
            // all groups.
            wiersze[w[0]] = std::move(w);
        }
    }
    int dzieci = 0;
    for (const auto& [lp, w] : wiersze) {
        EXPECT_EQ(w[2], lp) << "Lp equals PLK";
        // Field 15 names a parent Lp; empty or "0" marks a row with its own archive.
        if (w[14].empty() || w[14] == "0") {
            EXPECT_EQ(w[5], lp + ".zip");
            // For a row with its own archive, field 8 (DO) must equal the last field (30), and it
            // may not lie after the sample's today.
            EXPECT_EQ(w[7], w[29]) << lp << ": DO is the last day";
            EXPECT_LE(w[7], std::string(kDzis)) << lp;
        } else {
            ++dzieci;
            ASSERT_TRUE(wiersze.count(w[14])) << lp << " names a parent that is not in the index";
            EXPECT_EQ(wiersze.at(w[14])[1], w[1]);
            EXPECT_EQ(w[26], wiersze.at(w[14])[26]) << "a child shows its parent's last value";
        }
    }
    // The sample data holds exactly three child rows.
    EXPECT_EQ(dzieci, 3);
    for (const char* lp : {"1001", "1020", "10000001", "10000008", "30000001", "30000008", "50000008", "50000022", "3001",
                           "4001"}) {
        EXPECT_TRUE(wiersze.count(lp)) << lp;
    }
    // 1021 appears only from a later today, which MovingTodayAddsExactlyOneDay checks after moving
    // the date.
    EXPECT_FALSE(wiersze.count("1021")) << "the new fund is not quoted yet on the default today";
}

TEST(DataServer, PolishNamesTravelAsWindows1250) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const auto idx = Tresc(serwer.port(), "LstIdx_portfele.php", {{"GRP", "Fundusze"}, {"c", "c"}});
    EXPECT_NE(idx.find("\xA3\xEAgi Asset"), std::string::npos) << "Łęgi in Windows-1250";
    EXPECT_EQ(idx.find("\xC5\x81"), std::string::npos) << "no UTF-8 Ł on the wire";
    // Converting back to UTF-8 shows that whole multi-letter names survive, not just the one
    // probed byte sequence.
    EXPECT_NE(tamrisk::Cp1250NaUtf8(idx).find("Sokół Kapitał Stabilnego Wzrostu"), std::string::npos);
    const auto inw = Tresc(serwer.port(), "LstInw_portfele.php", {{"NR_ID", "NRID"}, {"c", "c"}});
    EXPECT_NE(tamrisk::Cp1250NaUtf8(inw).find("Indeksy giełdowe"), std::string::npos);
}

TEST(DataServer, DailyDataAgreesWithTheArchives) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    for (const std::string grupa : {"Fundusze", "FunduszeZagr", "Waluty"}) {
        SCOPED_TRACE(grupa);
        std::vector<WpisZip> wpisy;
        ASSERT_TRUE(CzytajZip(Archiwum(port, Full(grupa)), wpisy));
        std::map<std::string, std::map<std::string, std::string>> archiwum;  // number -> day -> value
        for (const auto& w : wpisy) {
            // Entry names carry a folder before '/'; the instrument number is the part of the base
            // name before the first '.'.
            const auto nazwa = w.nazwa.substr(w.nazwa.find('/') + 1);
            archiwum[nazwa.substr(0, nazwa.find('.'))] = LinieArchiwum(w.dane);
        }
        const auto dat = LinieCrLf(Tresc(port, "get_dat.php", Dat(grupa)));
        // get_dat lists exactly the instruments in the archive, plus its two header lines.
        ASSERT_EQ(dat.size(), archiwum.size() + 2);
        std::vector<std::string> numery;
        for (std::size_t i = 2; i < dat.size(); ++i) {
            const auto p = Pola(dat[i]);
            const std::string nr = p[0].substr(0, p[0].find('.'));
            numery.push_back(nr);
            ASSERT_TRUE(archiwum.count(nr)) << nr;
            // The map is sorted and YYYYMMDD keys sort by date, so rbegin() is the latest archived
            // day.
            EXPECT_EQ(Dzien8(p[1]), archiwum[nr].rbegin()->first) << nr << ": last day = last archive line";
            // The instrument archive named in the index holds the same lines as the full one.
            std::vector<WpisZip> jeden;
            // The per-instrument archive is named "<number>.zip" under the same group folder.
            ASSERT_TRUE(CzytajZip(Archiwum(port, {{"a", "1"}, {"FILE", nr + ".zip"}, {"DIR", grupa}, {"c", "c"}}), jeden));
            ASSERT_EQ(jeden.size(), 1u);
            EXPECT_EQ(LinieArchiwum(jeden[0].dane), archiwum[nr]);
        }
        // The first two days must have at least one value and the last two none, as checked below.
        for (const std::string dzien : {"20261210", "20261204", "20261111", "20261128"}) {
            const auto prf = LinieCrLf(Tresc(port, "get_prf.php", Prf(grupa, dzien)));
            ASSERT_EQ(prf.size(), numery.size()) << dzien;
            int wartosci = 0;
            for (std::size_t i = 0; i < prf.size(); ++i) {
                const auto& linie = archiwum[numery[i]];
                const auto it = linie.find(dzien);
                if (it == linie.end()) {
                    // "E" stands in a get_prf line for an instrument with no archive line on that
                    // day; lines follow get_dat's instrument order.
                    EXPECT_EQ(prf[i], "E") << numery[i] << " " << dzien;
                } else {
                    ++wartosci;
                    EXPECT_EQ(Pola(prf[i]).at(0), it->second) << numery[i] << " " << dzien;
                }
            }
            if (dzien == "20261210" || dzien == "20261204") {
                EXPECT_GT(wartosci, 0) << dzien;
            }
            if (dzien == "20261111" || dzien == "20261128") {
                EXPECT_EQ(wartosci, 0) << dzien << " is no session day";
            }
        }
    }
}

TEST(DataServer, MovingTodayAddsExactlyOneDay) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    const auto przed = LinieCrLf(Tresc(port, "get_dat.php", Dat("Fundusze")));
    const auto prfPrzed = LinieCrLf(Tresc(port, "get_prf.php", Prf("Fundusze", "20261211")));
    // Before the move, every get_prf line for the next day must be "E".
    for (const auto& l : prfPrzed) EXPECT_EQ(l, "E") << "tomorrow is not served before it comes";
    const auto archPrzed = Archiwum(port, Full("Fundusze"));

    const auto sterowanie = Steruj(port, "/control/advance-day");
    EXPECT_EQ(sterowanie.status, 200);
    // The control reply is the new date followed by a newline.
    EXPECT_EQ(sterowanie.cialo, "2026-12-11\n");

    const auto po = LinieCrLf(Tresc(port, "get_dat.php", Dat("Fundusze")));
    ASSERT_EQ(po.size(), przed.size());
    // Both the window start and today move forward by one day.
    EXPECT_EQ(po[0], "2026-11-11");
    EXPECT_EQ(po[1], "2026-12-11");
    int nowych = 0;
    for (std::size_t i = 2; i < po.size(); ++i) {
        const auto a = Pola(przed[i]);
        const auto b = Pola(po[i]);
        EXPECT_EQ(a[0], b[0]) << "same instruments in the same order";
        // An instrument whose last date changed must now end on the new day; the others had no
        // quote that day.
        if (a[1] != b[1]) {
            ++nowych;
            EXPECT_EQ(b[1], "2026-12-11");
        }
    }
    EXPECT_GT(nowych, 0);
    const auto prfPo = LinieCrLf(Tresc(port, "get_prf.php", Prf("Fundusze", "20261211")));
    ASSERT_EQ(prfPo.size(), prfPrzed.size());
    // The get_prf lines for the new day that carry a value are exactly the instruments whose date
    // moved.
    EXPECT_EQ(std::count_if(prfPo.begin(), prfPo.end(), [](const std::string& l) { return l != "E"; }), nowych);

    // The archive grows by that day only: every old entry is a prefix of the new one.
    std::vector<WpisZip> a, b;
    ASSERT_TRUE(CzytajZip(archPrzed, a));
    ASSERT_TRUE(CzytajZip(Archiwum(port, Full("Fundusze")), b));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The old bytes must be a prefix of the new ones, so nothing earlier was rewritten.
        EXPECT_EQ(b[i].dane.compare(0, a[i].dane.size(), a[i].dane), 0) << a[i].nazwa;
        const auto nowe = LinieArchiwum(b[i].dane);
        EXPECT_LE(nowe.size(), LinieArchiwum(a[i].dane).size() + 1);
    }

    EXPECT_EQ(Steruj(port, "/control/today", "date=2026-12-17").cialo, "2026-12-17\n");
    const auto idx = Tresc(port, "LstIdx_portfele.php", {{"GRP", "Fundusze"}, {"c", "c"}});
    // The leading LF CR means that 1021 must follow another row and is not the first row of the
    // table.
    EXPECT_NE(idx.find("\n\r1021;Fundusze;1021;"), std::string::npos) << "the new fund appears once quoted";
    // A zero-day advance and a month 13 are both rejected with 400.
    EXPECT_EQ(Steruj(port, "/control/advance-day", "days=0").status, 400);
    EXPECT_EQ(Steruj(port, "/control/today", "date=2026-13-01").status, 400);
}

TEST(DataServer, ProgramFilesListMatchesItsArchives) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const auto wiersze = WierszeTabeli(Tresc(serwer.port(), "LstFiles_portfele.php", {{"Beta", "0"}, {"c", "c"}}));
    // Each flag must be set by at least one row, so the listing covers every kind of entry.
    bool exe = false, licencja = false, katalogDanych = false, bezSprawdzania = false, instalator = false;
    for (const auto& w : wiersze) {
        ASSERT_EQ(w.size(), 4u);
        const std::string& nazwa = w[0];
        SCOPED_TRACE(nazwa);
        exe |= nazwa.find(".exe") != std::string::npos;
        licencja |= nazwa.find("Licencja") != std::string::npos;
        katalogDanych |= nazwa == "help.chm";
        bezSprawdzania |= w[1] == "0";
        instalator |= w[3] == "1";
        // Field 3 names the archive; the part before '.' goes into FILE.
        const std::string plik = w[2].substr(0, w[2].find('.'));
        const std::string zip = Archiwum(serwer.port(), {{"ID", "NRID"}, {"FILE", plik}, {"c", "c"}}, "get_zip.php");
        // Wersja "1" marks the installer row; any other value must be the MD5 of the whole
        // archive.
        if (w[3] != "1") {
            EXPECT_EQ(tamrisk::MD5Tekstu(zip), w[3]) << "Wersja is the archive's digest";
        }
        std::vector<WpisZip> wpisy;
        ASSERT_TRUE(CzytajZip(zip, wpisy));
        const auto it = std::find_if(wpisy.begin(), wpisy.end(), [&](const WpisZip& e) { return e.nazwa == nazwa; });
        ASSERT_NE(it, wpisy.end()) << "the archive holds the listed file";
        // MD "0" means there is no digest to check; any other value is the MD5 of the listed file
        // inside the archive.
        if (w[1] != "0") {
            EXPECT_EQ(tamrisk::MD5Tekstu(it->dane), w[1]) << "MD is the file's digest";
        }
        if (w[3] == "1") {
            std::set<std::string> nazwy;
            for (const auto& e : wpisy) nazwy.insert(e.nazwa);
            EXPECT_TRUE(nazwy.count("install.exe") && nazwy.count("update.exe"));
        }
    }
    EXPECT_TRUE(exe && licencja && katalogDanych && bezSprawdzania && instalator);
}

TEST(DataServer, SameSeedGivesSameBytesThroughTheProgram) {
    TempDir tmp;
    // Two runs with seed 11 must produce identical trees, and seed 12 must produce a different
    // Akcje archive.
    ASSERT_EQ(UruchomProgram({"generate", "--out", (tmp / "a").string(), "--seed", "11"}), 0);
    ASSERT_EQ(UruchomProgram({"generate", "--out", (tmp / "b").string(), "--seed", "11"}), 0);
    ASSERT_EQ(UruchomProgram({"generate", "--out", (tmp / "c").string(), "--seed", "12"}), 0);
    std::size_t pliki = 0;
    for (const auto& e : fs::recursive_directory_iterator(tmp / "a")) {
        if (!e.is_regular_file()) continue;
        ++pliki;
        const auto wzgledna = fs::relative(e.path(), tmp / "a");
        // Every file of tree a must also exist in tree b with equal bytes.
        EXPECT_EQ(readFile(e.path()), readFile(tmp / "b" / wzgledna)) << wzgledna;
    }
    // Guards against both trees being nearly empty, which would make the comparison pass
    // trivially.
    EXPECT_GT(pliki, 50u);
    EXPECT_NE(readFile(tmp / "a" / "archiwa" / "Akcje" / "full.zip"), readFile(tmp / "c" / "archiwa" / "Akcje" / "full.zip"));
    // Bad command lines fail without writing anything.
    EXPECT_EQ(UruchomProgram({"generate", "--out", (tmp / "d").string(), "--from", "1989-12-31"}), 2);
    EXPECT_EQ(UruchomProgram({"generate", "--out", (tmp / "d").string(), "--size", "huge"}), 2);
    EXPECT_EQ(UruchomProgram({"serve", "--data", (tmp / "nie-ma").string()}), 2);
    // Neither failed generate run may have left the output folder behind.
    EXPECT_FALSE(fs::exists(tmp / "d"));
}

TEST(DataServer, BadRequestsAndOneLogLinePerRequest) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    struct Przypadek {
        std::string koncowka;
        PolaFormularza pola;
        long status;
    };
    // The last case sends a 100000-byte field to trigger the size limit (413).
    const Przypadek przypadki[] = {
        {"LstIdx_portfele.php", {{"c", "c"}}, 400},
        {"get_prf.php", Prf("Fundusze", "2019-12-03"), 400},
        {"get_prf.php", Prf("Fundusze", "20191232"), 400},
        {"get_zip_dane.php", Full("NieMa"), 404},
        {"get_zip_dane.php", {{"a", "1"}, {"FILE", "9999.zip"}, {"DIR", "Fundusze"}, {"c", "c"}}, 404},
        {"get_zip.php", {{"ID", "NRID"}, {"FILE", "../pliki/Fundusze"}, {"c", "c"}}, 404},
        {"nie_ma.php", {{"c", "c"}}, 404},
        {"LstIdx_portfele.php", {{"GRP", std::string(100000, 'x')}, {"c", "c"}}, 413},
    };
    for (const auto& p : przypadki) {
        const auto o = Wyslij(port, Koncowka(p.koncowka), p.pola);
        EXPECT_EQ(o.status, p.status) << p.koncowka;
    }
    // An unknown group in a text request is an empty table, not an error.
    EXPECT_EQ(Tresc(port, "LstIdx_portfele.php", {{"GRP", "NieMa"}, {"c", "c"}}), "");
    // Stopping first makes sure that every log line is written before Log() is read.
    serwer.Zatrzymaj();
    const std::string log = serwer.Log();
    std::size_t linie = 0;
    for (char c : log) linie += c == '\n';
    // One start line, one line per bad request, and one for the empty-index request.
    EXPECT_EQ(linie, 1 + std::size(przypadki) + 1) << log;  // start line, the requests, the empty index
    EXPECT_NE(log.find("POST /Mody/PRO/get_prf.php KAT=Fundusze DAY=20191232 c=c -> 400"), std::string::npos) << log;
    EXPECT_NE(log.find("POST /Mody/PRO/LstIdx_portfele.php GRP=NieMa c=c -> 200"), std::string::npos) << log;
}

// Other tests run the server inside their own process; it must start and stop on demand,
// also when the stop comes before its accept loop has started.
TEST(DataServer, InProcessServerStartsAndStops) {
    auto dane = tamrisk::dataserver::WczytajFolder(FolderDanych());
    ASSERT_TRUE(dane.ok()) << dane.error();
    for (int runda = 0; runda < 3; ++runda) {
        SCOPED_TRACE(runda);
        tamrisk::dataserver::OpcjeSerwera opcje;
        opcje.dzisiaj = 43790;  // 2019-11-21
        tamrisk::dataserver::SerwerDanych serwer(*dane, opcje);
        // Binding to port 0 lets the operating system pick a free port, which Zwiaz returns.
        const auto port = serwer.Zwiaz(0);
        ASSERT_TRUE(port.ok()) << port.error();
        // Sluchaj blocks until Zatrzymaj, so it runs on its own thread while the test thread sends
        // requests.
        std::thread watek([&serwer] { EXPECT_TRUE(serwer.Sluchaj().ok()); });
        // Round 0 sends nothing, so Zatrzymaj can arrive while the thread may not have reached
        // Sluchaj yet.
        if (runda > 0) {
            const auto dat = LinieCrLf(Tresc(*port, "get_dat.php", Dat("Akcje")));
            ASSERT_GE(dat.size(), 2u);
            EXPECT_EQ(dat[1], "2019-11-21");
        }
        serwer.Zatrzymaj();
        // Joined before the server object goes out of scope, because the thread holds a reference
        // to it.
        watek.join();
    }
}
