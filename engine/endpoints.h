#pragma once

// The data server's endpoints and their form fields, in the order the server
// expects them; every form ends with the field c = "c".

#include <string>
#include <string_view>

#include "engine/klient_serwera.h"

namespace tamrisk::endpoint {

inline constexpr std::string_view kLstInw = "/Mody/PRO/LstInw_portfele.php";
inline constexpr std::string_view kLstIdx = "/Mody/PRO/LstIdx_portfele.php";
inline constexpr std::string_view kLstFiles = "/Mody/PRO/LstFiles_portfele.php";
inline constexpr std::string_view kGetZip = "/Mody/PRO/get_zip.php";
inline constexpr std::string_view kGetZipDane = "/Mody/PRO/get_zip_dane.php";
inline constexpr std::string_view kGetPrf = "/Mody/PRO/get_prf.php";
inline constexpr std::string_view kGetDat = "/Mody/PRO/get_dat.php";

// Group names and archive names are held as UTF-8 here; the server knows them in
// its own 8-bit encoding, so callers pass the server's bytes (see Utf8NaSerwer).
inline Formularz LstInw() { return {{"NR_ID", "NRID"}, {"c", "c"}}; }
inline Formularz LstIdx(std::string grupa) { return {{"GRP", std::move(grupa)}, {"c", "c"}}; }
inline Formularz LstFiles() { return {{"Beta", "0"}, {"c", "c"}}; }
// `archiwum` is the archive name up to its first ".".
inline Formularz GetZip(std::string archiwum) { return {{"ID", "NRID"}, {"FILE", std::move(archiwum)}, {"c", "c"}}; }
inline Formularz GetZipDane(std::string rodzaj, std::string grupa) {
    return {{"a", "1"}, {"FILE", std::move(rodzaj)}, {"DIR", std::move(grupa)}, {"c", "c"}};
}
// `dzien` as eight digits YYYYMMDD.
inline Formularz GetPrf(std::string grupa, std::string dzien) {
    return {{"KAT", std::move(grupa)}, {"DAY", std::move(dzien)}, {"c", "c"}};
}
inline Formularz GetDat(std::string grupa) { return {{"KAT", std::move(grupa)}, {"FL", "0"}, {"c", "c"}}; }

}  // namespace tamrisk::endpoint
