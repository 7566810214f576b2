// The reply envelope: cutting at "<END>", the digest check and the row splitter.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/md5.h"
#include "engine/envelope.h"

namespace tamrisk {
namespace {

// Each byte is cast to unsigned char first, because std::tolower on a negative char value is
// undefined.
std::string MaleLitery(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lays a reply out as the server sends it: the digest, then LF CR, then the payload.
std::string Koperta(const std::string& skrot, const std::string& dane) { return skrot + "\n\r" + dane; }

// Only an empty reply and an error text cut to nothing are refused; a digest mismatch is logged
// but still accepted. The digest compares without regard to case. A digest over the payload less
// its last two characters also matches. On a mismatch the second line gives that shortened length:
// 12 - 2 = 10, and for "abc", which has no CR and is all payload, 3 - 2 = 1. Nr is the number
// passed as 7.
TEST(SprawdzMD5, AcceptsEveryNonEmptyReplyAndLogsOnlyRealMismatches) {
    const std::string dane = "a;b;\n\rc;d;\n\r";
    const std::string bezDwoch = dane.substr(0, dane.size() - 2);
    struct Przypadek {
        const char* nazwa;
        std::string odpowiedz;
        bool wynik;
        std::vector<std::string> linie;  // prefixes of the expected log lines
    };
    const std::vector<Przypadek> przypadki = {
        {"empty reply", "", false, {}},
        {"matching digest", Koperta(MD5Tekstu(dane), dane), true, {"CRC Length=12 Nr: 7"}},
        {"lower-case digest", Koperta(MaleLitery(MD5Tekstu(dane)), dane), true, {"CRC Length=12 Nr: 7"}},
        {"digest of payload less two characters", Koperta(MD5Tekstu(bezDwoch), dane), true, {"CRC Length=12 Nr: 7"}},
        {"mismatch still accepted", Koperta("0123456789ABCDEF0123456789ABCDEF", dane), true,
         {"CRC Length=12 Nr: 7", "CRC ERROR !! Length=10 Nr: 7",
          "MD5 Err : \r" + bezDwoch + "\rZdalna :0123456789ABCDEF0123456789ABCDEF#\rLokalna :" + MD5Tekstu(bezDwoch)}},
        {"no CR at all: whole text is payload", "abc", true,
         {"CRC Length=3 Nr: 7", "CRC ERROR !! Length=1 Nr: 7", "MD5 Err : \ra\rZdalna :#"}},
        {"error text of a failed request is refused once cut", UtnijDoEND("ERR : Read timed out."), false, {}},
    };
    for (const auto& p : przypadki) {
        std::vector<std::string> log;
        const bool wynik = SprawdzMD5(p.odpowiedz, 7, [&](const std::string& l) { log.push_back(l); });
        EXPECT_EQ(wynik, p.wynik) << p.nazwa;
        ASSERT_EQ(log.size(), p.linie.size()) << p.nazwa;
        // rfind(prefix, 0) == 0 checks that each log line starts with the expected prefix, in
        // order.
        for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].rfind(p.linie[i], 0), 0u) << p.nazwa << ": " << log[i];
        // Without a log the verdict is the same.
        EXPECT_EQ(SprawdzMD5(p.odpowiedz, 7), p.wynik) << p.nazwa;
    }
}

// UtnijDoEND keeps only what comes before the first "<END>". Without a marker it gives empty text,
// so a failed request's "ERR : ..." string becomes empty. UsunLinieSkrotu drops everything up to
// and including the first LF CR, and leaves text without one unchanged.
TEST(UtnijDoEND, CutsAtTheFirstMarkerOnly) {
    EXPECT_EQ(UtnijDoEND("abc<END>def<END>"), "abc");
    EXPECT_EQ(UtnijDoEND("<END>"), "");
    EXPECT_EQ(UtnijDoEND("abc"), "");
    EXPECT_EQ(UtnijDoEND("ERR : Connection refused"), "");
    EXPECT_EQ(UsunLinieSkrotu("D\n\rpayload\r"), "payload\r");
    EXPECT_EQ(UsunLinieSkrotu("no line end"), "no line end");
}

// Only LF followed by CR ends a row, and ";" ends a field; text after the last ";" is dropped, and
// lone CR or LF inside fields are skipped. In every case here saPola is true exactly when some row
// closed by LF CR holds at least one field. An unterminated last row can fill the table without
// counting.
TEST(RozbijOdpowiedz, RowsEndOnlyAtLfCr) {
    using T = TabelaOdpowiedzi;
    struct Przypadek {
        const char* nazwa;
        std::string tekst;
        T tabela;
        bool pola;
    };
    const std::vector<Przypadek> przypadki = {
        {"empty text", "", T{{}}, false},
        {"two rows, third value after last ; dropped", "a;b;\n\rc;d;e\n\r", T{{"a", "b"}, {"c", "d"}}, true},
        {"CR LF does not end a row", "a;b;\r\nc;d;\r\n", T{{"a", "b", "c", "d"}}, false},
        {"empty line between two row ends", "a;\n\r\n\rb;\n\r", T{{"a"}, {}, {"b"}}, true},
        {"no trailing empty row after final LF CR", "a;\n\r", T{{"a"}}, true},
        {"unterminated last row has fields but does not count", "x\n\ra;b;", T{{}, {"a", "b"}}, false},
        {"character after row end opens a row even if skipped", "a;\n\r\n", T{{"a"}, {}}, true},
        {"lone CR and LF are skipped inside fields", "a\rb\nc;\n\r", T{{"abc"}}, true},
        {"CR at the very start does not end a row", "\ra;\n\r", T{{"a"}}, true},
        {"empty fields are fields", ";;\n\r", T{{"", ""}}, true},
        {"digest line becomes a row without fields", "ABC\n\r1;2;\n\r", T{{}, {"1", "2"}}, true},
    };
    for (const auto& p : przypadki) {
        const auto w = RozbijOdpowiedz(p.tekst);
        EXPECT_EQ(w.tabela, p.tabela) << p.nazwa;
        EXPECT_EQ(w.saPola, p.pola) << p.nazwa;
    }
}

}  // namespace
}  // namespace tamrisk
