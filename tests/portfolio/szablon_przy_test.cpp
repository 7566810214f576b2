// The summary on a data root made the way a user's is: the sample data server, an
// update pass of tamrisk-update, and the setup program's default portfolio template
// PRZY. The menu entry and the alert show what tamrisk-portfel prints, and the new
// quotation day pops the alert once.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "common/day.h"
#include "platform/build_settings.h"
#include "platform/registry.h"
#include "portfolio/obliczportfele.h"
#include "store/opening.h"
#include "store/portfolio_db.h"
#include "tests/support/serwer_testowy.h"
#include "tests/support/temp_dir.h"
#include "tests/support/uruchom_tamrisk_update.h"
#include "tools/portfel/portfel_cli.h"

namespace tamrisk {
namespace {

std::string Dopasuj(const std::string& tekst, const std::string& wzor) {
    std::smatch m;
    if (!std::regex_search(tekst, m, std::regex(wzor))) return "(brak: " + wzor + ")";
    return m[1];
}

bool MaEtykiete(const UkladAlertu& u, const std::string& tekst) {
    for (const auto& e : u.etykiety) {
        if (e.tekst == tekst) return true;
    }
    return false;
}

TEST(SzablonPrzy, PodsumowanieJakTamriskPortfelIAlertRaz) {
    test::SerwerTestowy serwer;
    test::TempDir d;
    const std::filesystem::path root = d.path() / "dane";
    const std::string wspolne = "--root '" + root.string() + "' --server " + serwer.host();
    auto w = test::UruchomTamriskUpdate(d, wspolne + " --list --watch Fundusze");
    ASSERT_EQ(w.kod, 0) << w.wyjscie;
    w = test::UruchomTamriskUpdate(d, wspolne);
    ASSERT_EQ(w.kod, 0) << w.wyjscie;

    const std::string haslo = HasloBazy(
        RejestrSystemu(d.path() / "etc/xdg/Harvenco/Tamrisk.conf", d.path() / "cfg/Harvenco/Tamrisk.conf"));
    const std::filesystem::path plikPortfeli = d.path() / "portfele.db";
    std::filesystem::copy_file(TAMRISK_SZABLON_PRZY, plikPortfeli);
    const int dzisiaj = DzienZDaty(2026, 12, 15);

    SrodowiskoPortfela srodowisko{root / "", plikPortfeli, haslo, dzisiaj};
    std::string blad;
    std::ostringstream tekst, bledy;
    ASSERT_EQ(WycenPortfele(*CzytajOpcje({"1"}, blad), srodowisko, tekst, bledy), 0) << bledy.str();
    const std::string t = tekst.str();
    const std::string wartosc = Dopasuj(t, "Wartość: (\\S+) PLN");
    const std::string gotowka = Dopasuj(t, "Gotówka: (\\S+) PLN");
    const std::string zysk = Dopasuj(t, "Zysk: (\\S+) PLN");
    const std::string zyskProcent = Dopasuj(t, "Zysk: \\S+ PLN \\((\\S+)%\\)");
    const std::string zmiana = Dopasuj(t, "Zmiana: (\\S+)%");
    const std::string dzien = Dopasuj(t, "Dzień danych: (\\S+)");

    auto ustawienia = OtworzUstawieniaZasobnika(SciezkaBazyUstawien(root / ""), haslo);
    ASSERT_TRUE(ustawienia) << ustawienia.error();
    auto portfele = OtworzPlikPortfeli(plikPortfeli, KluczBazy(haslo));
    ASSERT_TRUE(portfele) << portfele.error();
    KontekstPodsumowania k;
    k.katalogDanych = root / "";
    k.dzisiaj = dzisiaj;
    k.formaty = FormatyLokalne::polskie();

    const PodsumowaniePortfeli p = Obliczportfele(*ustawienia, *portfele, k);
    ASSERT_EQ(p.wpisy.size(), 1u) << t;  // portfolio 2 has R1 "0"
    EXPECT_EQ(p.wpisy[0].napis, "Przykładowy - " + wartosc + " PLN (" + zmiana + "%) [" + dzien + "]") << t;
    EXPECT_EQ(p.wpisy[0].trend, zmiana[0] == '-' ? Trend::Spadek : Trend::Wzrost);

    // R5 0 with the last alert in 2012: due on the new data day, written as R10.
    ASSERT_EQ(p.alerty.size(), 1u);
    const UkladAlertu& u = p.alerty[0].uklad;
    EXPECT_EQ(u.naglowek, "Tamrisk - Przykładowy [" + dzien + "]");
    EXPECT_TRUE(MaEtykiete(u, wartosc + " PLN")) << wartosc;
    EXPECT_TRUE(MaEtykiete(u, gotowka + " PLN")) << gotowka;
    EXPECT_TRUE(MaEtykiete(u, zyskProcent + " % (" + zysk + " PLN)")) << zysk;
    EXPECT_EQ(u.czasMs, 10000);
    EXPECT_EQ(u.wysokosc, 130 + 15 * 2);  // two funds held
    EXPECT_EQ(*portfele->Wartosc("SELECT R10 FROM API_PORTFEL_LST WHERE NRId = 1"),
              std::to_string(TekstNaDzien(dzien)));

    // Once: the next summary on the same data day lists it and shows nothing.
    const PodsumowaniePortfeli drugie = Obliczportfele(*ustawienia, *portfele, k);
    EXPECT_TRUE(drugie.alerty.empty());
    ASSERT_EQ(drugie.wpisy.size(), 1u);
    EXPECT_EQ(drugie.wpisy[0].napis, p.wpisy[0].napis);
}

}  // namespace
}  // namespace tamrisk
