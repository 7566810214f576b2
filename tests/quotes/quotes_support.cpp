/*
 * Helpers that turn plain test inputs into the bytes the store reads, and read its output back.
 * Archives are built with libzip in a temporary file and returned as bytes, while entry text
 * follows the server's semicolon layout with CR LF line ends. The log runs on a fixed clock and
 * hands each line to a callback, which keeps only the message part in memory, and the store
 * context is wired to that log and to a list of error box texts. Byte readers decode little-endian
 * fields and throw on reads past the end.
 */
#include "tests/quotes/quotes_support.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace tamrisk::test {

std::string ZbudujZip(const std::vector<std::pair<std::string, std::string>>& wpisy) {
    // tmp is deleted on return, after readFile has copied the archive's bytes.
    TempDir tmp;
    const auto plik = tmp / "a.zip";
    int kod = 0;
    zip_t* zip = zip_open(plik.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &kod);
    if (zip == nullptr) throw std::runtime_error("zip_open");
    for (const auto& [nazwa, tresc] : wpisy) {
        // libzip reads the buffer at zip_close: keep a copy it owns.
        void* kopia = std::malloc(tresc.size() + 1);
        std::memcpy(kopia, tresc.data(), tresc.size());
        zip_source_t* zrodlo = zip_source_buffer(zip, kopia, tresc.size(), 1);
        if (zrodlo == nullptr || zip_file_add(zip, nazwa.c_str(), zrodlo, ZIP_FL_ENC_RAW) < 0) {
            throw std::runtime_error("zip_file_add " + nazwa);
        }
    }
    // The archive is written at zip_close, so errors in entry data surface here.
    if (zip_close(zip) != 0) throw std::runtime_error("zip_close");
    return readFile(plik);
}

std::string TekstWpisu(const std::vector<std::pair<std::string, std::string>>& dni) {
    std::string tekst = "Nazwa;Data;Otwarcie;Max;Min;Zamkniecie;Wolumen\r\n";
    for (const auto& [dzien, wartosc] : dni) {
        // Only the date and the closing value vary; every other column is fixed.
        tekst += "FUND;" + dzien + ";1;2;3;" + wartosc + ";0\r\n";
    }
    return tekst;
}

ZapisanyLog::ZapisanyLog(bool szczegolowy, bool czasow) {
    log = std::make_unique<LogSilnika>(
        "/nonexistent/log.xml", szczegolowy, czasow, FormatyLokalne::polskie(),
        [] { return CzasLokalny{2026, 12, 15, 6, 0, 0, 0}; },
        [this](const std::filesystem::path&, const std::string& linia) {
            // "YYYY-MM-DD HH:MM:SS " precedes the message.
            linie.push_back(linia.size() > 20 ? linia.substr(20) : linia);
        });
}

bool ZapisanyLog::Zawiera(const std::string& tekst) const {
    for (const auto& l : linie) {
        if (l.find(tekst) != std::string::npos) return true;
    }
    return false;
}

std::string ZapisanyLog::Wszystko() const {
    std::string s;
    for (const auto& l : linie) s += l + "\n";
    return s;
}

// kontekst is declared last, so katalog and log are already built when it takes them; error box
// texts are appended to komunikaty.
Magazyn::Magazyn(std::filesystem::path katalogDanych, bool szczegolowy)
    : katalog(std::move(katalogDanych)),
      log(szczegolowy, szczegolowy),
      kontekst{*log.log, katalog, FormatyLokalne::polskie(),
               [this](const std::string& tekst) { komunikaty.push_back(tekst); }} {}

namespace {
std::uint64_t czytaj(const std::string& b, std::size_t offset, std::size_t n) {
    // Throws rather than reading past the end, so a short file fails the test loudly.
    if (offset + n > b.size()) throw std::out_of_range("read past the file");
    std::uint64_t v = 0;
    // Bytes are folded from the highest offset down: bytes 01 02 give 0x0201.
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[offset + i]);
    return v;
}
}  // namespace

std::uint32_t U32(const std::string& b, std::size_t o) { return static_cast<std::uint32_t>(czytaj(b, o, 4)); }
std::uint16_t U16(const std::string& b, std::size_t o) { return static_cast<std::uint16_t>(czytaj(b, o, 2)); }
// The cast takes the low 32 bits as two's complement, so a high bit set gives a negative value.
std::int32_t I32(const std::string& b, std::size_t o) { return static_cast<std::int32_t>(czytaj(b, o, 4)); }
std::int64_t I64(const std::string& b, std::size_t o) { return static_cast<std::int64_t>(czytaj(b, o, 8)); }

bool JestPlikZastepczy(const std::filesystem::path& katalogGrupy, std::string_view przedrostek) {
    std::error_code ec;
    // A missing or unreadable folder counts as having no replacement file; an iteration error ends
    // the loop.
    for (std::filesystem::directory_iterator it(katalogGrupy, ec), koniec; !ec && it != koniec; it.increment(ec)) {
        if (it->path().filename().string().rfind(przedrostek, 0) == 0) return true;
    }
    return false;
}

}  // namespace tamrisk::test
