// Server text is Windows-1250: names become UTF-8 in the database, go back to the
// server in its own encoding, and digests are taken over the bytes as received.

#include <gtest/gtest.h>

#include "common/cp1250.h"
#include "common/md5.h"
#include "engine/index_sync.h"
#include "engine/investment_list.h"
#include "raw_http_server.h"
#include "tests/support/srodowisko_silnika.h"

namespace tamrisk {
namespace {

// Wraps data the way the server does: the MD5 of the data, LF CR, the data, then <END>, all inside
// a 200 reply that closes the connection.
std::string Koperta(const std::string& dane) {
    const std::string cialo = MD5Tekstu(dane) + "\n\r" + dane + "<END>";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cialo.size()) + "\r\nConnection: close\r\n\r\n" +
           cialo;
}

TEST(KodowanieSerwera, NamesStoredAsUtf8AndSentBackAsWindows1250) {
    const std::string nazwa = "Fundusze Zamknięte";  // UTF-8 here
    const std::string nazwaSerwera = Utf8NaCp1250(nazwa);
    // The name holds Polish letters, so its Windows-1250 bytes differ from the UTF-8 text.
    ASSERT_NE(nazwa, nazwaSerwera);

    // Holds one list row for one group. Its Windows-1250 "Zamknięte" field must arrive in G3 as
    // UTF-8.
    std::string lista = "NR;NAZWA;\n\r1;" + nazwaSerwera + ";2013-01-01;18:00:00;2013-01-01;18:30:00;5;1;F;" +
                        Utf8NaCp1250("Zamknięte") + ";;;;0;x;\n\r";
    std::string indeks = "1;" + nazwaSerwera + ";1;" + Utf8NaCp1250("Fundusz Łódź") + ";T;f.zip;2010-01-01;2013-01-01";
    // The row starts with 8 fields. The loop adds 22 separators and one more follows before the LF
    // CR row end.
    for (int i = 8; i < 30; ++i) indeks += ";";
    indeks += ";\n\r";
    // The replies are served in order: the list first, then the index.
    test::SurowySerwer s({Koperta(lista), Koperta(indeks)});

    test::SrodowiskoSilnika srodowisko(s.host());
    HakiListyInwestycji haki;
    ASSERT_TRUE(PobierzListeInwestycji(*srodowisko.baza, *srodowisko.klient, srodowisko.dane, haki));
    EXPECT_EQ(test::Wiersze(*srodowisko.baza, "SELECT Name, G3 FROM LstGrp"),
              (std::vector<std::vector<std::string>>{{nazwa, "Zamknięte"}}));

    std::vector<std::string> linie;
    ASSERT_TRUE(PobierzIdxFull(*srodowisko.k, nazwa, linie));
    EXPECT_EQ(test::Wiersze(*srodowisko.baza, "SELECT GRP, FN FROM Indeks"),
              (std::vector<std::vector<std::string>>{{nazwa, "Fundusz Łódź"}}));
    EXPECT_EQ(linie, (std::vector<std::string>{"1;2013-01-01;f.zip;2010-01-01;;"}));
    const auto z = s.zapytania();
    ASSERT_EQ(z.size(), 2u);
    // The group name goes back to the server as Windows-1250 bytes, not as the UTF-8 stored in the
    // database.
    EXPECT_NE(z[1].find("name=\"GRP\"\r\n\r\n" + nazwaSerwera + "\r\n"), std::string::npos) << z[1];
    // The digest is checked over the bytes as received, before conversion, and it passes.
    EXPECT_TRUE(srodowisko.pamiec.Zawiera("PobierzIdxFull - MD5 OK"));
    EXPECT_FALSE(srodowisko.pamiec.Zawiera("CRC ERROR")) << srodowisko.pamiec.Wszystko();
}

}  // namespace
}  // namespace tamrisk
