#pragma once

// Settings of the build: values under the product key of the machine root,
// each with a compiled-in default used when the value is missing or empty.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tamrisk {

// Data-server host, "host" or "host:port". The default is the local test and
// demo server; an installation sets the real one.
inline constexpr std::string_view kUstawienieSerwerDanych = "DataServer";
inline constexpr std::string_view kDomyslnySerwerDanych = "127.0.0.1:8080";

// Public DNS server of the reachability test, "address" or "address:port".
inline constexpr std::string_view kUstawienieSerwerDns = "DnsServer";
inline constexpr std::string_view kDomyslnySerwerDns = "8.8.8.8";

// The maker's web address.
inline constexpr std::string_view kUstawienieStronaWww = "WebPage";
inline constexpr std::string_view kDomyslnaStronaWww = "https://www.harvenco.pl/";

// The tray program's addresses beside the web page: the web site's name in the menu
// caption "Strona <name>", the on-line manual (also the FAQ), the support e-mail
// address of "Zgłoś błąd" (a "mailto:" address), and the maker's reference folder
// that "Przywroc oryginalne bazy" copies from.
inline constexpr std::string_view kUstawienieNazwaStrony = "WebSiteName";
inline constexpr std::string_view kDomyslnaNazwaStrony = "www.harvenco.pl";
inline constexpr std::string_view kUstawienieInstrukcja = "ManualPage";
inline constexpr std::string_view kDomyslnaInstrukcja = "https://www.harvenco.pl/instrukcja_portfele";
inline constexpr std::string_view kUstawienieAdresPomocy = "SupportMail";
inline constexpr std::string_view kDomyslnyAdresPomocy = "mailto:pomoc@harvenco.pl";
inline constexpr std::string_view kUstawienieKatalogWzorcow = "ReferenceFolder";
inline constexpr std::string_view kDomyslnyKatalogWzorcow = "/usr/share/tamrisk/wzorce/";

// The database pass phrase (its default lives with the database code).
inline constexpr std::string_view kUstawienieHasloBazy = "DbPassPhrase";

// The largest text reply accepted from the data server, in MiB (1 to 1024); the
// real endpoints stay far below the default.
inline constexpr std::string_view kUstawienieLimitTekstu = "MaxTextReplyMB";
inline constexpr std::string_view kDomyslnyLimitTekstu = "16";

// The machine-root value `nazwa` of the product key, or its default when missing
// or empty. Names without a compiled-in default give the stored value as it is.
std::string UstawienieKompilacji(const InterfejsRejestru& rejestr, std::string_view nazwa);

std::string SerwerDanych(const InterfejsRejestru& rejestr);
std::string SerwerDns(const InterfejsRejestru& rejestr);
std::string StronaWww(const InterfejsRejestru& rejestr);
std::string HasloBazy(const InterfejsRejestru& rejestr);
// kUstawienieLimitTekstu in bytes; a value that is not a whole number from 1 to 1024
// gives the default.
std::uint64_t LimitOdpowiedziTekstowej(const InterfejsRejestru& rejestr);
std::string NazwaStrony(const InterfejsRejestru& rejestr);
std::string StronaInstrukcji(const InterfejsRejestru& rejestr);
std::string AdresPomocy(const InterfejsRejestru& rejestr);
std::string KatalogWzorcow(const InterfejsRejestru& rejestr);

}  // namespace tamrisk
