#include "engine/envelope.h"

#include <algorithm>
#include <cctype>

#include "common/md5.h"

namespace tamrisk {

std::string UtnijDoEND(std::string_view odpowiedz) {
    const auto koniec = odpowiedz.find("<END>");
    if (koniec == std::string_view::npos) return {};
    return std::string(odpowiedz.substr(0, koniec));
}

std::string UsunLinieSkrotu(std::string_view odpowiedz) {
    const auto cr = odpowiedz.find('\r');
    if (cr == std::string_view::npos) return std::string(odpowiedz);
    return std::string(odpowiedz.substr(cr + 1));
}

namespace {

bool RowneBezWielkosciLiter(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string WycinekDoLogu(std::string_view tekst) {
    if (tekst.size() <= kMaksWycinkaLogu) return std::string(tekst);
    return std::string(tekst.substr(0, kMaksWycinkaLogu)) + "... (" + std::to_string(tekst.size()) + " bajtów)";
}

bool SprawdzMD5(std::string_view odpowiedz, int numer, const LogSkrotu& log) {
    if (odpowiedz.empty()) return false;

    // The digest line ends with LF CR: the text before the first CR, less its LF.
    // A reply without any CR has no digest line: the remote digest is empty and the
    // whole reply is the payload.
    const auto cr = odpowiedz.find('\r');
    std::string_view zdalna;
    std::string_view dane = odpowiedz;
    if (cr != std::string_view::npos) {
        zdalna = odpowiedz.substr(0, cr == 0 ? 0 : cr - 1);
        dane = odpowiedz.substr(cr + 1);
    }

    if (log) log("CRC Length=" + std::to_string(dane.size()) + " Nr: " + std::to_string(numer));

    std::string lokalna = MD5Tekstu(dane);
    if (RowneBezWielkosciLiter(lokalna, zdalna)) return true;

    dane = dane.substr(0, dane.size() >= 2 ? dane.size() - 2 : 0);
    lokalna = MD5Tekstu(dane);
    if (RowneBezWielkosciLiter(lokalna, zdalna)) return true;

    if (log) {
        log("CRC ERROR !! Length=" + std::to_string(dane.size()) + " Nr: " + std::to_string(numer));
        std::string linia = "MD5 Err : \r";
        linia.append(WycinekDoLogu(dane));
        linia.append("\rZdalna :").append(zdalna).append("#\rLokalna :").append(lokalna);
        log(linia);
    }
    return true;
}

WynikRozbicia RozbijOdpowiedz(std::string_view tekst) {
    WynikRozbicia wynik;
    wynik.tabela.emplace_back();
    std::string bufor;
    bool wierszZamkniety = false;
    std::size_t pola = 0;
    auto zaDuzo = [&wynik] {
        wynik = WynikRozbicia{};
        wynik.zaDuzo = true;
        return wynik;
    };

    for (std::size_t i = 0; i < tekst.size(); ++i) {
        const char znak = tekst[i];
        // Any character after a row's end opens the next row, even one that is
        // skipped below; so "LF CR" at the very end leaves no trailing empty row.
        if (wierszZamkniety) {
            if (wynik.tabela.size() >= kMaksWierszyOdpowiedzi) return zaDuzo();
            wynik.tabela.emplace_back();
            wierszZamkniety = false;
        }
        if (znak == ';') {
            if (++pola > kMaksPolOdpowiedzi) return zaDuzo();
            wynik.tabela.back().push_back(std::move(bufor));
            bufor.clear();
        } else if (znak == '\r' && i > 0 && tekst[i - 1] == '\n') {
            if (!wynik.tabela.back().empty()) wynik.saPola = true;
            bufor.clear();  // text after the last ";" is never a field
            wierszZamkniety = true;
        } else if (znak == '\r' || znak == '\n') {
            // a lone CR or any LF is not part of a field
        } else {
            bufor.push_back(znak);
        }
    }
    return wynik;
}

}  // namespace tamrisk
