#include "service/kontrola_bazy.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <string>
#include <thread>
#include <sqlcipher/sqlite3.h>

#include "store/opening.h"

namespace tamrisk {

namespace fs = std::filesystem;

namespace {

QString NaQString(const fs::path& p) { return QString::fromStdString(p.string()); }

// Streams `zrodlo` into a QSaveFile for `cel`: the file appears complete or not at all.
WynikOperacji ZapiszKopie(QFile& zrodlo, const fs::path& cel) {
    QSaveFile wynik(NaQString(cel));
    if (!wynik.open(QIODevice::WriteOnly)) return Blad{"nie mogę utworzyć " + cel.string() + ": " + wynik.errorString().toStdString()};
    char blok[65536];
    for (;;) {
        const qint64 n = zrodlo.read(blok, sizeof blok);
        if (n < 0) {
            wynik.cancelWriting();
            return Blad{"błąd odczytu " + zrodlo.fileName().toStdString()};
        }
        if (n == 0) break;
        if (wynik.write(blok, n) != n) {
            wynik.cancelWriting();
            return Blad{"błąd zapisu " + cel.string()};
        }
    }
    if (!wynik.commit()) return Blad{"nie mogę zapisać " + cel.string() + ": " + wynik.errorString().toStdString()};
    return Sukces();
}

// Moves a file; across file systems by copy and removal.
bool Przenies(const fs::path& z, const fs::path& do_) {
    std::error_code ec;
    fs::rename(z, do_, ec);
    if (!ec) return true;
    fs::copy_file(z, do_, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    fs::remove(z, ec);
    return true;
}

// The library's own texts for a file that is not a database and for a corrupt one;
// every other opening failure says nothing about the file's contents.
bool OznakaUszkodzenia(const std::string& blad) {
    return blad.find(sqlite3_errstr(SQLITE_NOTADB)) != std::string::npos ||
           blad.find(sqlite3_errstr(SQLITE_CORRUPT)) != std::string::npos;
}

void Loguj(const UstawieniaKontroli& u, std::string_view linia) {
    if (u.log) u.log(linia);
}

}  // namespace

WynikSprawdzenia SprawdzIntegralnosc(Baza& baza, std::string* odpowiedz) {
    if (!baza.Otwarta()) return WynikSprawdzenia::NieWykonano;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(baza.Uchwyt(), "PRAGMA integrity_check;", -1, &st, nullptr);
    std::string tekst;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            tekst = t ? reinterpret_cast<const char*>(t) : "";
        }
    }
    const int kod = rc == SQLITE_ROW ? SQLITE_ROW : sqlite3_extended_errcode(baza.Uchwyt()) & 0xff;
    if (rc != SQLITE_ROW) tekst = sqlite3_errmsg(baza.Uchwyt());
    sqlite3_finalize(st);
    if (odpowiedz) *odpowiedz = tekst;
    if (kod == SQLITE_ROW) return tekst == "ok" ? WynikSprawdzenia::Ok : WynikSprawdzenia::Uszkodzona;
    // A file the library calls corrupt or not a database is damaged even though the
    // check could not produce its answer; a busy or locked file says nothing.
    if (kod == SQLITE_CORRUPT || kod == SQLITE_NOTADB) return WynikSprawdzenia::Uszkodzona;
    return WynikSprawdzenia::NieWykonano;
}

WynikOperacji KopiaMigawkowa(Baza& baza, const fs::path& cel) {
    auto tr = Transakcja::Rozpocznij(baza);
    if (!tr) return Blad{tr.error()};
    // The first read takes the shared lock; from here until the end of the
    // transaction no other connection can commit into the file.
    if (auto w = baza.Wartosc("SELECT count(*) FROM sqlite_master;"); !w) return Blad{w.error()};
    QFile zrodlo(NaQString(baza.Sciezka()));
    if (!zrodlo.open(QIODevice::ReadOnly)) return Blad{"nie mogę otworzyć " + baza.Sciezka().string()};
    auto w = ZapiszKopie(zrodlo, cel);
    tr->Wycofaj();
    return w;
}

WynikOperacji KopiujPrzezPlikTymczasowy(const fs::path& zrodlo, const fs::path& cel) {
    QFile z(NaQString(zrodlo));
    if (!z.open(QIODevice::ReadOnly)) return Blad{"nie mogę otworzyć " + zrodlo.string()};
    return ZapiszKopie(z, cel);
}

fs::path NazwaUszkodzonej(const fs::path& katalog, const CzasLokalny& c) {
    char stempel[64];
    std::snprintf(stempel, sizeof stempel, "Err_%04d-%02d-%02d_%02d%02d%02d", c.rok, c.miesiac, c.dzien, c.godzina,
                  c.minuta, c.sekunda);
    fs::path p = katalog / (std::string(stempel) + ".db");
    for (int i = 2; fs::exists(p) && i < 1000; ++i) p = katalog / (std::string(stempel) + "_" + std::to_string(i) + ".db");
    return p;
}

Wynik<BazaPoKontroli> OtworzZKontrola(const UstawieniaKontroli& u) {
    const fs::path plik = SciezkaBazyUstawien(u.katalogDanych);
    const fs::path kopia = u.katalogDanych / "Backup" / "settings.db";
    std::error_code ec;

    // The file attribute: a read-only file is made writable again.
    if (fs::exists(plik, ec)) fs::permissions(plik, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);

    auto otworz = [&]() { return OtworzUstawieniaSilnika(plik, u.haslo, u.szyfruj); };

    auto baza = otworz();
    // Busy after both probes, cannot open, an I/O error: nothing is known about the
    // file's contents, so it is tried again and then left where it is.
    for (int proba = 1; !baza && !OznakaUszkodzenia(baza.error()) && proba < u.probyOtwarcia; ++proba) {
        Loguj(u, "Nie otworzylem bazy ustawien (proba " + std::to_string(proba) + "): " + baza.error());
        std::this_thread::sleep_for(u.przerwaMiedzyProbami);
        baza = otworz();
    }
    std::string odpowiedz;
    WynikSprawdzenia werdykt;
    if (baza) {
        werdykt = SprawdzIntegralnosc(*baza, &odpowiedz);
    } else if (fs::exists(plik, ec) && OznakaUszkodzenia(baza.error())) {
        // Not a database, or a corrupt one, with and without the key: damaged.
        odpowiedz = baza.error();
        werdykt = WynikSprawdzenia::Uszkodzona;
    } else {
        Loguj(u, "Baza ustawien zajeta lub nieczytelna, zostawiona na miejscu: " + baza.error());
        return Blad{"baza ustawień zajęta lub nieczytelna (" + baza.error() + "), zostawiona na miejscu: " +
                    plik.string()};
    }

    if (werdykt == WynikSprawdzenia::Ok) {
        if (auto w = KopiaMigawkowa(*baza, kopia); !w) Loguj(u, "Kopia bazy ustawien nieudana: " + w.error());
        return BazaPoKontroli{std::move(*baza), StanKontroli::Zdrowa};
    }
    if (werdykt == WynikSprawdzenia::NieWykonano) {
        if (!baza) return Blad{odpowiedz};
        Loguj(u, "Nie sprawdzilem bazy ustawien: " + odpowiedz);
        return BazaPoKontroli{std::move(*baza), StanKontroli::Nieznany};
    }

    // Damaged: keep it aside with its journal, which belongs to it and must not be
    // played into the file that replaces it.
    Loguj(u, "Uszkodzona baza ustawien: " + odpowiedz);
    if (baza) baza->Zamknij();
    fs::create_directories(kopia.parent_path(), ec);
    const fs::path odlozona = NazwaUszkodzonej(kopia.parent_path(), u.zegar());
    if (!Przenies(plik, odlozona)) return Blad{"nie mogę odłożyć uszkodzonej bazy " + plik.string()};
    for (const char* dodatek : {"-journal", "-wal", "-shm"}) {
        const fs::path obok = plik.string() + dodatek;
        if (fs::exists(obok, ec)) Przenies(obok, odlozona.string() + dodatek);
    }
    Loguj(u, "Odlozylem uszkodzona baze jako " + odlozona.string());

    if (fs::exists(kopia, ec)) {
        if (auto w = KopiujPrzezPlikTymczasowy(kopia, plik); w) {
            auto odtworzona = otworz();
            if (odtworzona && SprawdzIntegralnosc(*odtworzona) == WynikSprawdzenia::Ok) {
                Loguj(u, "Odtworzylem baze ustawien z kopii");
                return BazaPoKontroli{std::move(*odtworzona), StanKontroli::Odtworzona};
            }
            Loguj(u, "Kopia bazy ustawien tez jest uszkodzona");
            if (odtworzona) odtworzona->Zamknij();
            fs::remove(plik, ec);
        } else {
            Loguj(u, "Nie odtworzylem bazy ustawien: " + w.error());
        }
    }
    auto nowa = otworz();
    if (!nowa) return Blad{nowa.error()};
    Loguj(u, "Utworzylem nowa baze ustawien");
    return BazaPoKontroli{std::move(*nowa), StanKontroli::Nowa};
}

}  // namespace tamrisk
