// A portfolio's records read and decoded once must give exactly what reading them afresh
// gives: the same rows for every day (the source selects by day as text), the same rule
// results, the same valuations, and a failed read must not be kept.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "common/day.h"
#include "portfolio/przygotowany_portfel.h"
#include "portfolio/stan_portfela.h"
#include "portfolio/wycena_portfela.h"
#include "store/portfolio_values.h"
#include "tests/portfolio/pomoc.h"
#include "tests/support/temp_dir.h"

namespace tamrisk {
namespace {

using test::Dni;
using test::K;
using test::Op;
using test::Wiersz;

// The in-memory source, counting its reads and failing the first `bledyX` of them.
class ZrodloLiczace : public ZrodloPortfelaPamiec {
public:
    int odczytyOperacji = 0, odczytyZlecen = 0, odczytySzczegolow = 0;
    int bledyOperacji = 0, bledySzczegolow = 0;

    Wynik<WierszeOperacji> Operacje(std::int64_t nr, std::int64_t dzien) override {
        ++odczytyOperacji;
        if (bledyOperacji > 0 && bledyOperacji--) return Blad{"database is locked"};
        return ZrodloPortfelaPamiec::Operacje(nr, dzien);
    }
    Wynik<std::vector<typZlecenieStale>> ZleceniaStale(std::int64_t nr, std::int64_t dzien) override {
        ++odczytyZlecen;
        return ZrodloPortfelaPamiec::ZleceniaStale(nr, dzien);
    }
    Wynik<std::vector<typSzczegolZlecenia>> Szczegoly(std::int64_t nr) override {
        ++odczytySzczegolow;
        if (bledySzczegolow > 0 && bledySzczegolow--) return Blad{"database is locked"};
        return ZrodloPortfelaPamiec::Szczegoly(nr);
    }
};

typZlecenieStale Zlecenie(std::int64_t nr, std::string start, std::string stop, std::string jed = "PLN") {
    typZlecenieStale z;
    z.nrId = nr;
    z.nrPort = "1";
    z.start = std::move(start);
    z.stop = std::move(stop);
    z.freq = "0";
    z.jed = std::move(jed);
    z.wart = "200";
    return z;
}

typSzczegolZlecenia Linia(std::int64_t parent, std::string id, std::string udzial, std::string prow) {
    typSzczegolZlecenia s;
    s.parent = std::to_string(parent);
    s.nazwa = "Fundusz " + id;
    s.id = std::move(id);
    s.udzial = std::move(udzial);
    s.prow = std::move(prow);
    return s;
}

// Every field of a result, one per line, so a difference shows where it is.
std::string Opis(const typWynikPortfela& w) {
    std::ostringstream o;
    const auto k = [](Kwota x) { return std::to_string(x.surowa()) + (x.poprawna() ? "" : "!"); };
    o << "nazwa " << w.nazwa << "\nblad " << w.blad << "\nwartosc " << k(w.wartosc) << "\ngotowka " << k(w.gotowka)
      << "\nzysk " << k(w.zysk) << " " << k(w.zyskProcent) << "\nostatni " << w.ostatniIndeks << " "
      << w.najwczesniejszaOstatniaData << " " << w.najwczesniejszyPoprzedniDzien << " " << w.dzienZadany << "\n";
    for (const typStatsPort& s : w.statystyki) {
        o << s.numer << " " << s.nazwa << " " << s.ostatniaData << " j" << k(s.jednostki) << " c" << k(s.cena)
          << " w" << k(s.wartosc) << " s" << k(s.sredniaCena) << " z" << k(s.zysk) << " " << k(s.zyskProcent)
          << " u" << k(s.udzial) << " " << s.zmiana << " " << s.poprzedniDzien << " " << s.posiadany << "\n";
    }
    return o.str();
}

class PortfelPrzygotowany : public ::testing::Test {
protected:
    PortfelPrzygotowany() : notowania("/nonexistent-tamrisk-root/", indeks) {
        typPortfelLst p;
        p.nrId = 1;
        p.nazwa = "Portfel";
        p.user = "-1";
        zrodlo.portfele.push_back(p);
        kontekst.dzisiaj = DzienZDaty(2026, 12, 15);
    }

    // A portfolio with purchases and sales in PLN and EUR, rows the rule skips, and two
    // monthly standing orders (one in EUR) executing between the operations.
    void WypelnijPortfel() {
        const int eur = NumerWaluty("EUR");
        indeks.Wczytaj({Wiersz("1", "G", "PLN", DzienNaTekst(w + 99)), Wiersz("2", "G", "EUR", DzienNaTekst(w + 99)),
                        Wiersz("3", "G", "PLN", DzienNaTekst(w + 80))});
        std::vector<std::uint32_t> c1, c2, c3, kurs;
        for (int d = 0; d < 100; ++d) {
            const bool weekend = d % 7 == 5 || d % 7 == 6;
            c1.push_back(weekend ? 0 : static_cast<std::uint32_t>(100000 + d * 731 % 9000));
            c2.push_back(weekend ? 0 : static_cast<std::uint32_t>(250000 + d * 377 % 7000));
            c3.push_back(d > 80 || weekend ? 0 : static_cast<std::uint32_t>(50000 + d * 113 % 3000));
            kurs.push_back(weekend ? 0 : static_cast<std::uint32_t>(42000 + d * 17 % 900));
        }
        notowania.DodajSerie(1, w, c1);
        notowania.DodajSerie(2, w, c2);
        notowania.DodajSerie(3, w, c3);
        notowania.DodajSerie(eur, w, kurs);
        zrodlo.operacje = {Op(1, w, "1", "0", "100", "1000,50", "5"),
                           Op(2, w + 3, "2", "0", "10", "250.25", "1", "EUR"),
                           Op(3, w + 10, "1", "1", "30", "350"),
                           Op(4, w + 10, "3", "0", "abc", "10"),  // skipped: units not a number
                           Op(5, w + 20, "2", "1", "4", "110", "0", "USD"),
                           Op(6, w + 33, "x3", "0", "1", "10"),  // skipped: instrument not a number
                           Op(7, w + 40, "3", "0", "7,5", "400", ""),  // skipped: empty commission
                           Op(8, w + 41, "3", "0", "7,5", "400", "2"),
                           Op(9, w + 60, "1", "1", "70", "800", "3"),
                           Op(10, w + 90, "2", "1", "1", "27")};
        zrodlo.zlecenia = {Zlecenie(1, std::to_string(w + 2), std::to_string(w + 95)),
                           Zlecenie(2, std::to_string(w + 5), std::to_string(w + 70), "EUR")};
        zrodlo.szczegoly = {Linia(1, "1", "50", "0.5"), Linia(1, "3", "50.00", "0"), Linia(2, "2", "100", "1")};
    }

    typWynikPortfela Afresh(int dzien) {
        typWynikPortfela wynik;
        ObliczStanPortfela(notowania, zrodlo, "PLN", 1, dzien, wynik, kontekst);
        return wynik;
    }

    const int w = 40000;
    IndeksInstrumentow indeks;
    DostepNotowan notowania;
    ZrodloLiczace zrodlo;
    KontekstWyceny kontekst;
};

TEST_F(PortfelPrzygotowany, WynikiJakPrzyCzytaniuZaKazdymRazem) {
    WypelnijPortfel();
    // One prepared portfolio over a run of days in an order that forces re-reads (9999
    // sorts after every five-digit day) and reuses (every smaller five-digit day).
    PrzygotowanyPortfel portfel(zrodlo, 1);
    for (const int dzien : {w + 99, w + 50, w + 95, w + 3, w, 9999, w + 60, w - 1, 0, w + 70}) {
        typWynikPortfela przygotowany;
        ObliczStanPortfela(notowania, portfel, "PLN", dzien, przygotowany, kontekst);
        const typWynikPortfela oczekiwany = Afresh(dzien);
        EXPECT_EQ(Opis(przygotowany), Opis(oczekiwany)) << "day " << dzien;
    }
}

TEST_F(PortfelPrzygotowany, WycenaCzytaPortfelRaz) {
    WypelnijPortfel();
    // The three computations as the summary runs them, each reading afresh (first: the
    // valuation empties the quote cache, hand-made series included).
    const typWynikPortfela dzis = Afresh(kontekst.dzisiaj);
    const typWynikPortfela naDzienDanych = Afresh(dzis.najwczesniejszaOstatniaData);
    const typWynikPortfela poprzedni = Afresh(naDzienDanych.najwczesniejszyPoprzedniDzien);
    EXPECT_EQ(zrodlo.odczytyOperacji, 3);

    zrodlo.odczytyOperacji = zrodlo.odczytyZlecen = zrodlo.odczytySzczegolow = 0;
    const WycenaPortfela wycena = WycenPortfel(notowania, zrodlo, 1, kontekst);
    EXPECT_EQ(zrodlo.odczytyOperacji, 1);
    EXPECT_EQ(zrodlo.odczytyZlecen, 1);
    EXPECT_EQ(zrodlo.odczytySzczegolow, 2);  // once per order
    EXPECT_EQ(wycena.dzienDanych, dzis.najwczesniejszaOstatniaData);
    EXPECT_EQ(Opis(wycena.biezacy), Opis(naDzienDanych));
    EXPECT_EQ(Opis(wycena.poprzedni), Opis(poprzedni));
    EXPECT_FALSE(wycena.biezacy.statystyki.empty());
}

// Computations share replays: one asking for a day whose operations and executions are
// those of an earlier replay, or those cut short after its last execution, takes the
// state that replay kept. Every result must still be the one a fresh replay gives: days
// with operations after the last execution (several a day, beyond the states kept), an
// execution between two days asked, later days after earlier ones, and an operation
// whose Data is no number, which fails every replay reaching an execution past it.
TEST_F(PortfelPrzygotowany, WspolneOdtworzeniaJakSwieze) {
    const struct {
        const char* nazwa;
        bool nieczytelnaData;
    } warianty[] = {{"operations after the executions", false}, {"an unreadable Data first", true}};
    for (const auto& wariant : warianty) {
        zrodlo.operacje.clear();
        WypelnijPortfel();
        // The orders end on w + 95 and w + 70; from w + 74 on, every day has operations,
        // more days than a replay keeps states for.
        std::int64_t nr = 100;
        for (int d = w + 74; d <= w + 99; ++d) {
            zrodlo.operacje.push_back(Op(nr++, d, "1", "0", "1", "10,5", "1"));
            if (d % 3 == 0) zrodlo.operacje.push_back(Op(nr++, d, "2", d % 2 ? "1" : "0", "0,5", "99", "0", "EUR"));
            if (d % 4 == 0) zrodlo.operacje.push_back(Op(nr++, d, "3", "1", "2", "120"));
        }
        if (wariant.nieczytelnaData) {
            zrodlo.operacje.push_back(Op(nr++, w, "1", "0", "1", "1"));
            zrodlo.operacje.back().data = "";
        }
        PrzygotowanyPortfel portfel(zrodlo, 1);
        for (const int dzien : {kontekst.dzisiaj, w + 99, w + 98, w + 97, w + 99, w + 96, w + 90, w + 80, w + 75,
                                w + 99, w + 94, w + 95, w + 96, w + 70, w + 69, w + 71, w + 99, w + 1, w + 99}) {
            typWynikPortfela wspolny;
            ObliczStanPortfela(notowania, portfel, "PLN", dzien, wspolny, kontekst);
            EXPECT_EQ(Opis(wspolny), Opis(Afresh(dzien))) << wariant.nazwa << ", day " << dzien;
            if (!wariant.nieczytelnaData && dzien > w + 2) {
                EXPECT_EQ(wspolny.blad, "") << dzien;
            }
        }
    }
}

// A kept replay holds indexes into the quote cache; once the cache is emptied and the
// series come back in another order, those indexes name other series, so the replay
// must be made again.
TEST(PortfelPrzygotowanyNaPlikach, OproznionaPamiecNotowanNieDajeStarychPozycji) {
    test::TempDir katalog;
    const int d = DzienZDaty(2019, 12, 2);
    const int eur = NumerWaluty("EUR");
    test::writeFile(katalog / "Data/G/data.db",
                    test::PlikDanych({test::Slot(1, {{d, 100000}, {d + 1, 110000}}),
                                      test::Slot(2, {{d, 200000}, {d + 1, 210000}})}));
    test::writeFile(katalog / "Data/WAL/data.db", test::PlikDanych({test::Slot(eur, {{d, 40000}, {d + 1, 45000}})}));
    IndeksInstrumentow indeks;
    indeks.Wczytaj({Wiersz("1", "G", "PLN", DzienNaTekst(d + 1)), Wiersz("2", "G", "EUR", DzienNaTekst(d + 1)),
                    Wiersz(std::to_string(eur), "WAL", "PLN", DzienNaTekst(d + 1))});
    ZrodloPortfelaPamiec zrodlo;
    typPortfelLst p;
    p.nrId = 1;
    p.nazwa = "Portfel";
    p.user = "-1";
    zrodlo.portfele.push_back(p);
    zrodlo.operacje = {Op(1, d, "2", "0", "10", "1000", "0", "EUR"), Op(2, d, "1", "0", "5", "500")};
    KontekstWyceny kontekst;
    kontekst.dzisiaj = DzienZDaty(2026, 12, 15);

    DostepNotowan notowania(katalog.path() / "", indeks);
    PrzygotowanyPortfel portfel(zrodlo, 1);
    typWynikPortfela pierwszy, drugi;
    ObliczStanPortfela(notowania, portfel, "PLN", d + 1, pierwszy, kontekst);
    ASSERT_EQ(pierwszy.blad, "");
    notowania.OproznijPamiec();
    notowania.ZnajdzNotowania(1);
    notowania.ZnajdzNotowania(2);
    ObliczStanPortfela(notowania, portfel, "PLN", d + 1, drugi, kontekst);

    DostepNotowan swieze(katalog.path() / "", indeks);
    typWynikPortfela oczekiwany;
    ObliczStanPortfela(swieze, zrodlo, "PLN", 1, d + 1, oczekiwany, kontekst);
    EXPECT_EQ(Opis(pierwszy), Opis(oczekiwany));
    EXPECT_EQ(Opis(drugi), Opis(oczekiwany));
}

TEST_F(PortfelPrzygotowany, WierszeJakZeZrodlaDlaKazdegoDnia) {
    // Data and Start compared as text: "5000" sorts after "40000", "39999" before it.
    zrodlo.operacje = {Op(1, 39999, "1", "0", "1", "1"), Op(2, 40000, "1", "0", "1", "1"),
                       Op(3, 40001, "1", "0", "1", "1"), Op(4, 5000, "1", "0", "1", "1"),
                       Op(5, 100000, "1", "0", "1", "1")};
    zrodlo.operacje[0].data = "";
    zrodlo.zlecenia = {Zlecenie(1, "40000", "50000"), Zlecenie(2, "5000", "50000"), Zlecenie(3, "39000", "50000")};
    PrzygotowanyPortfel portfel(zrodlo, 1);
    for (const int dzien : {40000, 39999, 40001, 5000, 4999, 9999, 100000, 1000000, 0, -1, 40000}) {
        std::vector<std::int64_t> oczekiwane, przygotowane;
        const auto operacje = zrodlo.ZrodloPortfelaPamiec::Operacje(1, dzien);
        for (const typOperacjaPortfela& o : *operacje) oczekiwane.push_back(o.nrId);
        for (const OperacjaPrzygotowana* o : portfel.Operacje(dzien)) przygotowane.push_back(o->wiersz->nrId);
        EXPECT_EQ(przygotowane, oczekiwane) << "operations, day " << dzien;

        oczekiwane.clear();
        przygotowane.clear();
        const auto zlecenia = zrodlo.ZrodloPortfelaPamiec::ZleceniaStale(1, dzien);
        for (const typZlecenieStale& z : *zlecenia) oczekiwane.push_back(z.nrId);
        for (const ZleceniePrzygotowane* z : portfel.ZleceniaStale(dzien)) przygotowane.push_back(z->wiersz.nrId);
        EXPECT_EQ(przygotowane, oczekiwane) << "standing orders, day " << dzien;
    }
}

TEST_F(PortfelPrzygotowany, RegulaJakNaWierszu) {
    indeks.Wczytaj({Wiersz("1", "G")});
    notowania.DodajSerie(1, 40000, Dni({10}));
    const struct {
        const char* nazwa;
        typOperacjaPortfela op;
    } przypadki[] = {
        {"purchase", Op(1, 40000, "1", "0", "1,5", " 150.25 ", "1")},
        {"sale", Op(1, 40000, "1", "1", "2", "30")},
        {"units empty", Op(1, 40000, "1", "0", "", "10")},
        {"amount not a number", Op(1, 40000, "1", "0", "1", "1.2.3")},
        {"commission empty", Op(1, 40000, "1", "0", "1", "10", "")},
        {"instrument outside 32 bits", Op(1, 40000, "4294967297", "0", "1", "10")},
        {"zero units", Op(1, 40000, "1", "0", "0", "10")},
        {"EUR without a rate series", Op(1, 40000, "1", "0", "1", "922337203685477", "0", "EUR")},
    };
    for (const auto& p : przypadki) {
        for (const char* data : {"40000", "abc", "99999999999", ""}) {
            typOperacjaPortfela wiersz = p.op;
            wiersz.data = data;
            Pozycje naWierszu(notowania), przygotowane(notowania);
            // A first purchase so the case meets an existing position too.
            naWierszu.Zastosuj(Op(0, 40000, "1", "0", "10", "100"));
            przygotowane.Zastosuj(Op(0, 40000, "1", "0", "10", "100"));
            const bool a = naWierszu.Zastosuj(wiersz);
            const bool b = OperacjaPrzygotowana::Z(wiersz).Zastosuj(przygotowane);
            EXPECT_EQ(a, b) << p.nazwa << " / " << data;
            ASSERT_EQ(naWierszu.Lista().size(), przygotowane.Lista().size()) << p.nazwa << " / " << data;
            for (std::size_t i = 0; i < naWierszu.Lista().size(); ++i) {
                const typPortfel& x = naWierszu.Lista()[i];
                const typPortfel& y = przygotowane.Lista()[i];
                EXPECT_EQ(x.jednostki, y.jednostki) << p.nazwa << " / " << data;
                EXPECT_EQ(x.naklad, y.naklad) << p.nazwa << " / " << data;
                EXPECT_EQ(x.zainwestowane, y.zainwestowane) << p.nazwa << " / " << data;
                EXPECT_EQ(x.sredniaCena, y.sredniaCena) << p.nazwa << " / " << data;
                EXPECT_EQ(x.waluta, y.waluta) << p.nazwa << " / " << data;
            }
            EXPECT_EQ(naWierszu.Gotowka(), przygotowane.Gotowka()) << p.nazwa << " / " << data;
        }
    }
}

TEST_F(PortfelPrzygotowany, NieudanyOdczytNieZostaje) {
    WypelnijPortfel();
    zrodlo.bledyOperacji = 1;
    PrzygotowanyPortfel portfel(zrodlo, 1);
    typWynikPortfela pierwszy, drugi;
    ObliczStanPortfela(notowania, portfel, "PLN", w + 50, pierwszy, kontekst);
    EXPECT_EQ(pierwszy.blad, "database is locked");
    EXPECT_EQ(pierwszy.nazwa, "Portfel");
    ObliczStanPortfela(notowania, portfel, "PLN", w + 50, drugi, kontekst);
    EXPECT_EQ(drugi.blad, "");
    EXPECT_EQ(Opis(drugi), Opis(Afresh(w + 50)));
}

TEST_F(PortfelPrzygotowany, NieudanyOdczytLiniiKonczyTylkoJednoWykonanie) {
    indeks.Wczytaj({Wiersz("10", "G")});
    notowania.DodajSerie(10, w, Dni({10, 10}));
    zrodlo.szczegoly = {Linia(1, "10", "100", "0")};
    zrodlo.bledySzczegolow = 1;
    PrzygotowanyPortfel portfel(zrodlo, 1);
    Pozycje pozycje(notowania);
    WykonawcaZlecen wykonawca(notowania, portfel.Szczegoly(), pozycje);
    wykonawca.Wykonaj(1, "PLN", w, K("200"));
    EXPECT_TRUE(pozycje.Lista().empty());
    wykonawca.Wykonaj(1, "PLN", w + 1, K("200"));
    ASSERT_EQ(pozycje.Lista().size(), 1u);
    EXPECT_EQ(pozycje.Lista()[0].jednostki, K("20"));
    EXPECT_EQ(zrodlo.odczytySzczegolow, 2);
}

// The purchases of a standing order go over as numbers because the text they are
// written as reads back to the same amount, at the edges of the range too.
TEST(PortfelTekstIlosci, CzytaSieZPowrotemBezZmiany) {
    for (const std::int64_t surowa : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{198020},
                                      std::int64_t{-5000}, std::int64_t{123456789012345678},
                                      std::numeric_limits<std::int64_t>::max(),
                                      std::numeric_limits<std::int64_t>::min()}) {
        const std::string tekst = WykonawcaZlecen::TekstIlosci(Kwota::zSurowej(surowa));
        EXPECT_EQ(KwotaZTekstu(tekst), surowa) << tekst;
    }
}

}  // namespace
}  // namespace tamrisk
