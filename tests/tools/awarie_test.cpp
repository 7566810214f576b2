// Fault modes of the sample server: each one armed for the next request, checked with
// libcurl, and the request after it answered normally again.

#include <gtest/gtest.h>

#include <functional>

#include "common/md5.h"
#include "tests/support/dane_testowe.h"
#include "tests/support/proces_serwera.h"
#include "tests/tools/klient_http.h"

using namespace tamrisk::test;

namespace {

// Fault endpoints are named by their last path segment only; for example Sciezka("get_dat.php")
// gives "/Mody/PRO/get_dat.php".
std::string Sciezka(const std::string& koncowka) { return "/Mody/PRO/" + koncowka; }

// One form per endpoint. The same form goes with the faulted request and with the follow-up that
// must come back normal, so both ask for the same data.
const PolaFormularza kInw{{"NR_ID", "NRID"}, {"c", "c"}};
const PolaFormularza kIdx{{"GRP", "Fundusze"}, {"c", "c"}};
const PolaFormularza kFiles{{"Beta", "0"}, {"c", "c"}};
const PolaFormularza kDat{{"KAT", "Fundusze"}, {"FL", "0"}, {"c", "c"}};
const PolaFormularza kPrf{{"KAT", "Fundusze"}, {"DAY", "20261210"}, {"c", "c"}};
const PolaFormularza kZip{{"ID", "NRID"}, {"FILE", "Fundusze"}, {"c", "c"}};
const PolaFormularza kDane{{"a", "1"}, {"FILE", "full"}, {"DIR", "Fundusze"}, {"c", "c"}};

// A text reply passes only when the transfer finished, the envelope splits, and its digest equals
// the MD5 of its payload.
bool KopertaZgodna(const OdpowiedzHttp& o) {
    const auto k = RozlozKoperte(o.cialo);
    return o.kod == CURLE_OK && k.poprawna && k.skrot == tamrisk::MD5Tekstu(k.tresc);
}

// An empty archive fails here, which keeps the zip-pusty replies from passing as normal.
bool ZipPoprawny(const OdpowiedzHttp& o) {
    std::vector<WpisZip> w;
    return o.kod == CURLE_OK && o.status == 200 && CzytajZip(o.cialo, w) && !w.empty();
}

// rfind at position 0 is a prefix test, so both get_zip.php and get_zip_dane.php are judged as
// archives and everything else as envelopes.
bool Normalna(const std::string& koncowka, const OdpowiedzHttp& o) {
    const bool archiwum = koncowka.rfind("get_zip", 0) == 0;
    return o.status == 200 && (archiwum ? ZipPoprawny(o) : KopertaZgodna(o));
}

// A failed parse is recorded as a failure and an empty entry is returned, so the caller's field
// checks still run and fail.
WpisZip PierwszyWpis(const OdpowiedzHttp& o) {
    std::vector<WpisZip> w;
    EXPECT_TRUE(CzytajZip(o.cialo, w));
    return w.empty() ? WpisZip{} : w.front();
}

// The envelope's digest line and payload, also when "<END>" is missing.
std::pair<std::string, std::string> SkrotITresc(const std::string& cialo) {
    // With the marker gone, the first 32 characters are the digest and two more are skipped. For
    // example, a 40-character body with no marker yields a 32-character digest and a 6-character
    // payload.
    std::string bez = cialo;
    if (bez.size() >= 5 && bez.compare(bez.size() - 5, 5, "<END>") == 0) bez.resize(bez.size() - 5);
    // A body too short for that returns two empty strings, and brakEnd's MD5 comparison then
    // fails.
    if (bez.size() < 34) return {};
    return {bez.substr(0, 32), bez.substr(34)};
}

}  // namespace

// All cases share one server. Each arms a fault, sends one request for its checker, then sends the
// same request again and demands a normal reply, so a fault left armed would show up in the next
// case.
TEST(DataServerFaults, EachFaultDoesWhatItSays) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();

    struct Przypadek {
        std::string koncowka;
        PolaFormularza pola;
        std::string awaria;
        std::function<void(const OdpowiedzHttp&)> sprawdz;
    };
    // brak-end: the end marker is absent, yet the digest still matches the payload.
    const auto brakEnd = [](const OdpowiedzHttp& o) {
        EXPECT_EQ(o.status, 200);
        EXPECT_EQ(o.cialo.find("<END>"), std::string::npos);
        const auto [skrot, tresc] = SkrotITresc(o.cialo);
        EXPECT_EQ(skrot, tamrisk::MD5Tekstu(tresc)) << "only the end marker is missing";
    };
    // The second inequality keeps this fault apart from skrot-bez-2.
    const auto zlySkrot = [](const OdpowiedzHttp& o) {
        const auto k = RozlozKoperte(o.cialo);
        ASSERT_TRUE(k.poprawna);
        EXPECT_NE(k.skrot, tamrisk::MD5Tekstu(k.tresc));
        EXPECT_NE(k.skrot, tamrisk::MD5Tekstu(k.tresc.substr(0, k.tresc.size() - 2)));
    };
    // skrot-bez-2: the digest covers the payload minus its last two characters. The size assertion
    // stops first, because size()-2 would wrap around on a shorter payload.
    const auto skrotBezDwoch = [](const OdpowiedzHttp& o) {
        const auto k = RozlozKoperte(o.cialo);
        ASSERT_TRUE(k.poprawna);
        ASSERT_GE(k.tresc.size(), 2u);
        EXPECT_NE(k.skrot, tamrisk::MD5Tekstu(k.tresc));
        EXPECT_EQ(k.skrot, tamrisk::MD5Tekstu(k.tresc.substr(0, k.tresc.size() - 2)));
    };
    // msg: the text right after the first "\n\r" of a valid payload starts with "MSG", so the
    // message follows the header instead of replacing it.
    const auto msgPoNaglowku = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        const auto tresc = RozlozKoperte(o.cialo).tresc;
        const auto koniecNaglowka = tresc.find("\n\r");
        ASSERT_NE(koniecNaglowka, std::string::npos);
        EXPECT_EQ(tresc.substr(koniecNaglowka + 2, 3), "MSG");
    };
    const auto msg = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        EXPECT_EQ(RozlozKoperte(o.cialo).tresc.substr(0, 3), "MSG");
    };
    // http-500: the body is still a valid envelope, so only the status reveals the fault.
    const auto http500 = [](const OdpowiedzHttp& o) {
        EXPECT_EQ(o.status, 500);
        EXPECT_TRUE(KopertaZgodna(o)) << "the body still looks like an envelope";
    };
    // urwane: the announced length is larger than the bytes received, and libcurl reports a
    // partial transfer.
    const auto urwane = [](const OdpowiedzHttp& o) {
        EXPECT_EQ(o.kod, CURLE_PARTIAL_FILE) << curl_easy_strerror(o.kod);
        EXPECT_GT(o.zapowiedzianaDlugosc, static_cast<curl_off_t>(o.cialo.size()));
    };
    // The zip-pusty cases reuse this checker, so they too must give a complete 200 reply with zero
    // announced bytes.
    const auto pusta = [](const OdpowiedzHttp& o) {
        EXPECT_EQ(o.kod, CURLE_OK);
        EXPECT_EQ(o.status, 200);
        EXPECT_TRUE(o.cialo.empty());
        EXPECT_EQ(o.zapowiedzianaDlugosc, 0);
    };
    const auto zipUszkodzony = [](const OdpowiedzHttp& o) {
        EXPECT_EQ(o.status, 200);
        EXPECT_FALSE(o.cialo.empty());
        std::vector<WpisZip> w;
        EXPECT_FALSE(CzytajZip(o.cialo, w));
    };
    // These three look only at the first entry: a name starting with "../", a name starting with
    // "/", or a link entry whose data is the shown path.
    const auto zipKropki = [](const OdpowiedzHttp& o) { EXPECT_EQ(PierwszyWpis(o).nazwa.substr(0, 3), "../"); };
    const auto zipAbsolutna = [](const OdpowiedzHttp& o) { EXPECT_EQ(PierwszyWpis(o).nazwa.substr(0, 1), "/"); };
    const auto zipDowiazanie = [](const OdpowiedzHttp& o) {
        const auto w = PierwszyWpis(o);
        EXPECT_TRUE(w.dowiazanie);
        EXPECT_EQ(w.dane, "/etc/passwd");
    };
    // On LstInw, bez-wierszy leaves only a header of at least two columns. On LstIdx and LstFiles
    // it leaves an empty payload, and on get_dat it leaves two date lines.
    const auto bezWierszyLista = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        const auto w = WierszeTabeli(RozlozKoperte(o.cialo).tresc);
        ASSERT_EQ(w.size(), 1u) << "the header line alone";
        EXPECT_GE(w[0].size(), 2u);
    };
    const auto bezWierszy = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        EXPECT_TRUE(RozlozKoperte(o.cialo).tresc.empty());
    };
    const auto bezWierszyDat = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        EXPECT_EQ(LinieCrLf(RozlozKoperte(o.cialo).tresc).size(), 2u) << "the two date lines alone";
    };
    // Counting starts at row 1, which skips the header; two Fundusze rows mean the group is listed
    // twice.
    const auto dubelGrupy = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        const auto w = WierszeTabeli(RozlozKoperte(o.cialo).tresc);
        int fundusze = 0;
        for (std::size_t i = 1; i < w.size(); ++i) fundusze += w[i].at(1) == "Fundusze";
        EXPECT_EQ(fundusze, 2);
    };
    // Rows under 30 columns count as short. Both kinds must appear, so only some rows are cut.
    const auto krotkieWiersze = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        int krotkie = 0, pelne = 0;
        for (const auto& w : WierszeTabeli(RozlozKoperte(o.cialo).tresc)) (w.size() < 30 ? krotkie : pelne) += 1;
        EXPECT_GT(krotkie, 0);
        EXPECT_GT(pelne, 0);
    };
    const auto liniaNieczytelna = [](const OdpowiedzHttp& o) {
        ASSERT_TRUE(KopertaZgodna(o));
        const auto linie = LinieCrLf(RozlozKoperte(o.cialo).tresc);
        ASSERT_GT(linie.size(), 4u);
        EXPECT_EQ(linie[3], "???") << "the second instrument line, in its place";
        EXPECT_NE(linie[2].find(";"), std::string::npos);
        EXPECT_NE(linie[4].find(";"), std::string::npos);
    };

    // Cases that fit only particular endpoints; the refusal test below shows a fault that does not
    // fit is rejected.
    std::vector<Przypadek> przypadki = {
        {"LstInw_portfele.php", kInw, "msg", msgPoNaglowku},
        {"LstFiles_portfele.php", kFiles, "msg", msg},
        {"LstInw_portfele.php", kInw, "bez-wierszy", bezWierszyLista},
        {"LstIdx_portfele.php", kIdx, "bez-wierszy", bezWierszy},
        {"LstFiles_portfele.php", kFiles, "bez-wierszy", bezWierszy},
        {"get_dat.php", kDat, "bez-wierszy", bezWierszyDat},
        {"LstInw_portfele.php", kInw, "dubel-grupy", dubelGrupy},
        {"LstIdx_portfele.php", kIdx, "krotkie-wiersze", krotkieWiersze},
        {"get_dat.php", kDat, "linia-nieczytelna", liniaNieczytelna},
        {"get_zip.php", kZip, "zip-pusty", pusta},
        {"get_zip_dane.php", kDane, "zip-pusty", pusta},
    };
    // Faults shared by the five text endpoints. The chained conditional picks each endpoint's
    // form, and anything unmatched falls through to kPrf for get_prf.php.
    for (const char* k : {"LstInw_portfele.php", "LstIdx_portfele.php", "LstFiles_portfele.php", "get_dat.php",
                          "get_prf.php"}) {
        const std::string s = k;
        const auto& pola = s == "LstInw_portfele.php"   ? kInw
                           : s == "LstIdx_portfele.php" ? kIdx
                           : s == "LstFiles_portfele.php" ? kFiles
                           : s == "get_dat.php"         ? kDat
                                                        : kPrf;
        przypadki.push_back({s, pola, "brak-end", brakEnd});
        przypadki.push_back({s, pola, "zly-skrot", zlySkrot});
        przypadki.push_back({s, pola, "skrot-bez-2", skrotBezDwoch});
        przypadki.push_back({s, pola, "http-500", http500});
        przypadki.push_back({s, pola, "urwane", urwane});
        przypadki.push_back({s, pola, "pusta", pusta});
    }
    for (const auto& [k, pola] : {std::pair{std::string("get_zip.php"), kZip}, std::pair{std::string("get_zip_dane.php"), kDane}}) {
        przypadki.push_back({k, pola, "http-500", http500});
        przypadki.push_back({k, pola, "urwane", urwane});
        przypadki.push_back({k, pola, "pusta", pusta});
        przypadki.push_back({k, pola, "zip-uszkodzony", zipUszkodzony});
        przypadki.push_back({k, pola, "zip-kropki", zipKropki});
        przypadki.push_back({k, pola, "zip-absolutna", zipAbsolutna});
        przypadki.push_back({k, pola, "zip-dowiazanie", zipDowiazanie});
    }

    for (const auto& p : przypadki) {
        SCOPED_TRACE(p.koncowka + " / " + p.awaria);
        // ASSERT returns from the whole test, because later cases would otherwise check an unarmed
        // server.
        const auto uzbrojenie = Steruj(port, "/control/fault", "endpoint=" + p.koncowka + "&mode=" + p.awaria);
        ASSERT_EQ(uzbrojenie.status, 200) << uzbrojenie.cialo;
        p.sprawdz(Wyslij(port, Sciezka(p.koncowka), p.pola));
        EXPECT_TRUE(Normalna(p.koncowka, Wyslij(port, Sciezka(p.koncowka), p.pola)))
            << "the fault was for one request only";
    }
}

// The fault answers 307 to the same path under "/przekierowane" on the loopback address. Following
// it must give the same body as an unfaulted request.
TEST(DataServerFaults, RedirectLeadsToTheSameAnswer) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    for (const auto& [koncowka, pola] : {std::pair{std::string("get_dat.php"), kDat},
                                         std::pair{std::string("get_zip_dane.php"), kDane}}) {
        SCOPED_TRACE(koncowka);
        ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=" + koncowka + "&mode=przekierowanie").status, 200);
        const auto o = Wyslij(port, Sciezka(koncowka), pola);
        EXPECT_EQ(o.status, 307);
        EXPECT_EQ(o.lokalizacja, "http://127.0.0.1:" + std::to_string(port) + "/przekierowane" + Sciezka(koncowka));
        // Armed again because the first request used it up; this time libcurl follows the
        // redirect.
        ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=" + koncowka + "&mode=przekierowanie").status, 200);
        const auto poPrzekierowaniu = Wyslij(port, Sciezka(koncowka), pola, {.przekierowania = true});
        EXPECT_TRUE(Normalna(koncowka, poPrzekierowaniu));
        EXPECT_EQ(poPrzekierowaniu.cialo, Wyslij(port, Sciezka(koncowka), pola).cialo);
    }
}

TEST(DataServerFaults, StandingFaultFromTheCommandLineHitsEveryRequest) {
    // Faults given with --fault stay in force. The short name LstIdx is given here, while the
    // checks use LstIdx_portfele.php.
    ProcesSerwera serwer(FolderDanych(), {"--fault", "get_dat.php=brak-end", "--fault", "LstIdx=przekierowanie"});
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    for (int i = 0; i < 3; ++i) {
        const auto o = Wyslij(port, Sciezka("get_dat.php"), kDat);
        EXPECT_EQ(o.status, 200);
        EXPECT_EQ(o.cialo.find("<END>"), std::string::npos);
        // Followed redirects end at the path that never fails.
        EXPECT_TRUE(Normalna("LstIdx_portfele.php", Wyslij(port, Sciezka("LstIdx_portfele.php"), kIdx, {.przekierowania = true})));
    }
    EXPECT_TRUE(Normalna("get_prf.php", Wyslij(port, Sciezka("get_prf.php"), kPrf)));
    // A fault armed for the next request goes first; then the standing one again.
    ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=get_dat&mode=pusta&count=2").status, 200);
    // count=2 makes the armed fault cover two requests. The third falls back to the standing
    // brak-end.
    EXPECT_TRUE(Wyslij(port, Sciezka("get_dat.php"), kDat).cialo.empty());
    EXPECT_TRUE(Wyslij(port, Sciezka("get_dat.php"), kDat).cialo.empty());
    EXPECT_EQ(Wyslij(port, Sciezka("get_dat.php"), kDat).cialo.find("<END>"), std::string::npos);
    // The state report lists standing faults with the prefix "stala" and the full endpoint name.
    const auto stan = Steruj(port, "/control/state");
    EXPECT_NE(stan.cialo.find("stala get_dat.php=brak-end"), std::string::npos) << stan.cialo;
}

// The control path answers 400 for a mode that does not fit the endpoint, an unknown endpoint or
// mode, and count=0. On the command line, a misfit or a --fault without "=mode" gives exit status
// 2.
TEST(DataServerFaults, FaultsThatDoNotFitAreRefused) {
    ProcesSerwera serwer(FolderDanych());
    ASSERT_GT(serwer.port(), 0);
    for (const char* zle : {"endpoint=get_dat.php&mode=zip-pusty", "endpoint=get_zip.php&mode=brak-end",
                            "endpoint=LstIdx_portfele.php&mode=dubel-grupy", "endpoint=nie_ma.php&mode=pusta",
                            "endpoint=get_dat.php&mode=nie-ma", "endpoint=get_dat.php&mode=pusta&count=0"}) {
        EXPECT_EQ(Steruj(serwer.port(), "/control/fault", zle).status, 400) << zle;
    }
    EXPECT_EQ(UruchomProgram({"serve", "--data", FolderDanych().string(), "--fault", "get_dat.php=zip-pusty"}), 2);
    EXPECT_EQ(UruchomProgram({"serve", "--data", FolderDanych().string(), "--fault", "get_dat.php"}), 2);
}

// "cisza" keeps silent for the stall time (12 s by default, shortened here), then answers.
TEST(DataServerFaults, SilentReplyKeepsQuietThenAnswers) {
    ProcesSerwera serwer(FolderDanych(), {"--stall-ms", "3000"});
    ASSERT_GT(serwer.port(), 0);
    const int port = serwer.port();
    ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=get_prf.php&mode=cisza").status, 200);
    // A 500 ms client limit is well inside the 3 s stall, so the request must time out empty.
    const auto o = Wyslij(port, Sciezka("get_prf.php"), kPrf, {.limitMs = 500});
    EXPECT_EQ(o.kod, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(o.cialo.empty()) << "not a byte before the stall ends";

    // Without a limit, the client waits out the stall and then gets the normal archive.
    ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=get_zip_dane.php&mode=cisza").status, 200);
    EXPECT_TRUE(Normalna("get_zip_dane.php", Wyslij(port, Sciezka("get_zip_dane.php"), kDane)))
        << "after the stall the normal reply follows";
    // A stalled reply does not hold up the server's stop.
    ASSERT_EQ(Steruj(port, "/control/fault", "endpoint=get_dat.php&mode=cisza").status, 200);
    // The server is stopped while a cisza fault is still armed, and Zatrzymaj must still return 0.
    EXPECT_EQ(serwer.Zatrzymaj(), 0);
}
