/*
 * Tests the engine and tray logs. LogSilnika writes lines with a timestamp prefix, tab indentation
 * and a CR LF ending. A line opening with "<P>" raises a nesting level after it is written, and
 * one opening with "</P>" lowers the level before it is written. That level belongs to the process
 * and is shared by every engine log. The fixture resets the level around each test and points the
 * writer at a temporary Log folder, and a fixed clock makes every prefix the same. Further tests
 * cover level limits, appending, swallowed file errors, the error echo, the host seam, LogAkt,
 * file names and the timed OdcinekLogu.
 */
#include "common/log.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrisk {
namespace {

namespace fs = std::filesystem;

const CzasLokalny kChwila{2013, 11, 5, 13, 45, 7, 0};
const char* const kPrzedrostek = "2013-11-05 13:45:07 ";

ZegarLokalny StalyZegar() {
    return [] { return kChwila; };
}

// Splits on CR LF only. A tail with no CR LF is kept with a marker, so a line missing its ending
// shows up as a mismatch instead of vanishing.
std::vector<std::string> Linie(const std::string& tresc) {
    std::vector<std::string> linie;
    std::size_t poczatek = 0;
    while (poczatek < tresc.size()) {
        const std::size_t koniec = tresc.find("\r\n", poczatek);
        if (koniec == std::string::npos) {
            linie.push_back("<no CR LF>" + tresc.substr(poczatek));
            break;
        }
        linie.push_back(tresc.substr(poczatek, koniec - poczatek));
        poczatek = koniec + 2;
    }
    return linie;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The level is static, so it is reset before and after each test to keep one test's
        // nesting out of the next.
        LogSilnika::ustawPoziom(0);
        fs::create_directories(dir_.path() / "Log");
    }
    void TearDown() override { LogSilnika::ustawPoziom(0); }

    fs::path Plik() const { return dir_.path() / "Log" / "Thread_20131105_134507.xml"; }
    // The host seam is left empty, so lines go to the file. czasow enables timing logging, which
    // the echo test shows must be on before the echo receives anything.
    LogSilnika Silnik(bool czasow = false, LogSilnika::EchoBledu echo = {}) {
        return LogSilnika(Plik(), true, czasow, FormatyLokalne::polskie(), StalyZegar(), {}, std::move(echo));
    }

    test::TempDir dir_;
};

TEST_F(LogTest, NestingIndentsOpeningAndClosingAtTheOuterLevel) {
    LogSilnika log = Silnik();
    // Each line gets one tab more than the current level. "<P>" raises the level after its own
    // line and "</P>" lowers it before, so an opening and its closing sit at the same depth.
    for (const char* m : {"<P>A", "x", "<P>B", "y", "</P>B 12ms", "</P>A 30ms"}) log.ZapiszLog(m);
    const std::vector<std::string> oczekiwane = {
        std::string(kPrzedrostek) + "\t<P>A",       std::string(kPrzedrostek) + "\t\tx",
        std::string(kPrzedrostek) + "\t\t<P>B",     std::string(kPrzedrostek) + "\t\t\ty",
        std::string(kPrzedrostek) + "\t\t</P>B 12ms", std::string(kPrzedrostek) + "\t</P>A 30ms",
    };
    EXPECT_EQ(Linie(test::readFile(Plik())), oczekiwane);
    // Balanced openings and closings leave the shared level back at zero.
    EXPECT_EQ(LogSilnika::poziom(), 0);
}

TEST_F(LogTest, UnbalancedClosingLineLowersLaterLinesAndNegativeLevelWritesOneTab) {
    LogSilnika log = Silnik();
    for (const char* m : {"<P>A", "</P>B", "inside A", "</P>A", "after", "<P>C", "inside C"}) log.ZapiszLog(m);
    const std::vector<std::string> oczekiwane = {
        std::string(kPrzedrostek) + "\t<P>A",
        std::string(kPrzedrostek) + "\t</P>B",     // level 1 -> 0 before indenting
        std::string(kPrzedrostek) + "\tinside A",  // one tab less than its true nesting
        std::string(kPrzedrostek) + "\t</P>A",     // level -1: one tab
        std::string(kPrzedrostek) + "\tafter",
        std::string(kPrzedrostek) + "\t<P>C",
        std::string(kPrzedrostek) + "\tinside C",  // back at level 0
    };
    EXPECT_EQ(Linie(test::readFile(Plik())), oczekiwane);
}

TEST_F(LogTest, LevelIsSharedByEveryEngineLogOfTheProcess) {
    LogSilnika pierwszy = Silnik();
    // The second writer targets another file but inherits the level raised by the first, so
    // "group" gets two tabs.
    LogSilnika drugi(dir_.path() / "Log" / "inny.xml", false, false, FormatyLokalne::polskie(), StalyZegar());
    pierwszy.ZapiszLog("<P>Pass");
    drugi.ZapiszLog("group");
    EXPECT_EQ(test::readFile(dir_.path() / "Log" / "inny.xml"), std::string(kPrzedrostek) + "\t\tgroup\r\n");
}

TEST_F(LogTest, LevelStopsAtItsLimitsInsteadOfWrapping) {
    // At the int16 maximum, an opening writes 32768 tabs and the level stays put. At the minimum,
    // a closing writes a single tab and the level stays put too.
    std::int16_t poziom = 32767;
    EXPECT_EQ(WcietyKomunikat(poziom, "<P>x").size(), 32768u + 4u);
    EXPECT_EQ(poziom, 32767);
    poziom = -32768;
    EXPECT_EQ(WcietyKomunikat(poziom, "</P>x"), "\t</P>x");
    EXPECT_EQ(poziom, -32768);
}

TEST_F(LogTest, AppendsWithCrLfAndNeverTruncates) {
    // Earlier content is kept, and a second writer on the same file appends after the first
    // writer's line.
    test::writeFile(Plik(), "earlier line\r\n");
    LogSilnika log = Silnik();
    log.ZapiszLog("one");
    Silnik().ZapiszLog("two");
    EXPECT_EQ(test::readFile(Plik()), "earlier line\r\n" + std::string(kPrzedrostek) + "\tone\r\n" +
                                          std::string(kPrzedrostek) + "\ttwo\r\n");
}

TEST_F(LogTest, MissingLogFolderChangesNothing) {
    // With the Log folder gone, neither writer recreates it. The level still moves and the echo
    // still fires.
    fs::remove_all(dir_.path() / "Log");
    std::vector<std::string> echo;
    LogSilnika log = Silnik(true, [&](const std::string& l) { echo.push_back(l); });
    log.ZapiszLog("<P>A");
    log.ZapiszLog("EXCEPT Line 4932: boom");
    EXPECT_FALSE(fs::exists(dir_.path() / "Log"));
    EXPECT_TRUE(fs::is_empty(dir_.path()));
    EXPECT_EQ(LogSilnika::poziom(), 1);  // the nesting still counts
    EXPECT_EQ(echo, std::vector<std::string>{"EXCEPT Line 4932: boom"});

    LogAkt akt(dir_.path() / "Log" / "Akt_x.xml", FormatyLokalne::polskie(), StalyZegar());
    akt.ZapiszLogAkt("start", 1);
    EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_F(LogTest, FileThatCannotBeWrittenIsSwallowed) {
    // A directory in the file's place makes opening the file fail. The failure must neither throw
    // nor leave any file behind.
    fs::create_directories(Plik());  // a folder where the file should be
    LogSilnika log = Silnik();
    log.ZapiszLog("<P>lost");
    // An empty path for the line writer fails just as quietly.
    DopiszLinieLogu("", "lost");
    // Nothing was written into or beside the folder, and the nesting still counts.
    EXPECT_TRUE(fs::is_directory(Plik()));
    EXPECT_TRUE(fs::is_empty(Plik()));
    std::size_t wpisy = 0;
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir_.path())) ++wpisy;
    EXPECT_EQ(wpisy, 2u) << "Log/ and the folder in the file's place";
    EXPECT_EQ(LogSilnika::poziom(), 1);
    // The writer stays usable: once the file can be written, the next line lands.
    fs::remove(Plik());
    log.ZapiszLog("kept");
    const auto linie = Linie(test::readFile(Plik()));
    ASSERT_EQ(linie.size(), 1u);
    // Only the last four characters are compared, so the prefix and indentation do not matter
    // here.
    EXPECT_EQ(linie[0].substr(linie[0].size() - 4), "kept");
}

TEST_F(LogTest, ErrorEchoGetsTheTrimmedLineOnlyWithTimingLogging) {
    std::vector<std::string> echo;
    // Lines that start, after leading blanks, with an "EXCEPT Line" marker reach the echo trimmed
    // of surrounding blanks and tabs. "no failure here" does not reach it.
    LogSilnika zCzasami = Silnik(true, [&](const std::string& l) { echo.push_back(l); });
    zCzasami.ZapiszLog("<P>PobierzLstInw");
    zCzasami.ZapiszLog("EXCEPT Line 1012: timeout \t ");
    zCzasami.ZapiszLog("  EXCEPT Line 2293: brak");
    zCzasami.ZapiszLog("no failure here");
    EXPECT_EQ(echo, (std::vector<std::string>{"EXCEPT Line 1012: timeout", "EXCEPT Line 2293: brak"}));
    // The file keeps the line as it was indented.
    EXPECT_EQ(Linie(test::readFile(Plik())).at(1), std::string(kPrzedrostek) + "\t\tEXCEPT Line 1012: timeout \t ");

    echo.clear();
    LogSilnika bezCzasow = Silnik(false, [&](const std::string& l) { echo.push_back(l); });
    bezCzasow.ZapiszLog("EXCEPT Line 1012: timeout");
    EXPECT_TRUE(echo.empty());
}

TEST_F(LogTest, HostSeamReceivesEveryLineInsteadOfTheFile) {
    std::vector<std::pair<fs::path, std::string>> zapisy;
    // With a host seam, every formatted line is handed over together with the target path, and the
    // file itself is never created.
    LogSilnika log(Plik(), true, true, FormatyLokalne::polskie(), StalyZegar(),
                   [&](const fs::path& p, const std::string& l) { zapisy.emplace_back(p, l); });
    log.ZapiszLog("<P>A");
    log.ZapiszLog("x");
    ASSERT_EQ(zapisy.size(), 2u);
    EXPECT_EQ(zapisy[0].first, Plik());
    EXPECT_EQ(zapisy[1].second, std::string(kPrzedrostek) + "\t\tx");
    EXPECT_FALSE(fs::exists(Plik()));
}

TEST_F(LogTest, TrayLogWritesCategoryAndHasItsOwnLevel) {
    // The engine level is set to 5 beforehand and must be unchanged afterwards. The tray lines
    // still start at one tab, so LogAkt keeps its own level. The category number precedes the
    // indentation.
    LogSilnika::ustawPoziom(5);
    const fs::path plik = dir_.path() / "Log" / "Akt_20131105_134507.xml";
    LogAkt akt(plik, FormatyLokalne::polskie(), StalyZegar());
    akt.ZapiszLogAkt("<P>AfterUpdate", 1);
    akt.ZapiszLogAkt("portfel", 7);
    akt.ZapiszLogAkt("</P>AfterUpdate", 2);
    const std::vector<std::string> oczekiwane = {
        std::string(kPrzedrostek) + "1: \t<P>AfterUpdate",
        std::string(kPrzedrostek) + "7: \t\tportfel",
        std::string(kPrzedrostek) + "2: \t</P>AfterUpdate",
    };
    EXPECT_EQ(Linie(test::readFile(plik)), oczekiwane);
    EXPECT_EQ(LogSilnika::poziom(), 5);
}

TEST_F(LogTest, FileNamesFromTheStartTime) {
    const FormatyLokalne pl = FormatyLokalne::polskie();
    // The name uses year-month-day digits whatever the short date pattern is. Colons and dashes
    // are dropped from the time pattern's output, while a 12-hour pattern keeps its AM/PM marker,
    // space included.
    EXPECT_EQ(PlikLoguSilnika("/data/", kChwila, pl), fs::path("/data/Log/Thread_20131105_134507.xml"));
    EXPECT_EQ(PlikLoguAkt("/home/u/.local/share/Tamrisk/", kChwila, pl),
              fs::path("/home/u/.local/share/Tamrisk/Log/Akt_20131105_134507.xml"));
    const FormatyLokalne us{".", "%I:%M:%S %p", "%m/%d/%y"};
    EXPECT_EQ(PlikLoguSilnika("/d/", kChwila, us), fs::path("/d/Log/Thread_20131105_014507 PM.xml"));
    const FormatyLokalne myslniki{",", "%H-%M-%S", "%d.%m.%Y"};
    EXPECT_EQ(PlikLoguSilnika("/d/", kChwila, myslniki), fs::path("/d/Log/Thread_20131105_134507.xml"));
}

TEST_F(LogTest, TimedStretchWritesOpeningAndClosingWithMilliseconds) {
    std::int64_t tiki = 1000;
    LogSilnika log = Silnik();
    {
        // Construction writes the opening line with the extra text. Destruction writes the closing
        // line with the elapsed ticks as milliseconds: 1042 - 1000 gives 42ms.
        OdcinekLogu odcinek(log, "PobierzIdxFull", "FIO", true, [&] { return tiki; });
        log.ZapiszLog("inside");
        tiki += 42;
    }
    {
        // A disabled stretch writes neither line.
        OdcinekLogu wylaczony(log, "Cisza", {}, false, [&] { return tiki; });
    }
    const std::vector<std::string> oczekiwane = {
        std::string(kPrzedrostek) + "\t<P>PobierzIdxFull FIO",
        std::string(kPrzedrostek) + "\t\tinside",
        std::string(kPrzedrostek) + "\t</P>PobierzIdxFull 42ms",
    };
    EXPECT_EQ(Linie(test::readFile(Plik())), oczekiwane);
}

}  // namespace
}  // namespace tamrisk
