#pragma once

// The command lines the tray program sends to the service, and the one rule every
// sent text obeys: 7-bit ASCII only.

#include <string>
#include <string_view>

namespace tamrisk::tray::polecenie {

inline constexpr std::string_view kDebug = "DEBUG";
inline constexpr std::string_view kPobierz = "POBIERZ";
inline constexpr std::string_view kPobierzMax = "POBIERZMAX";
inline constexpr std::string_view kCofnij1 = "COFNIJ 1";
inline constexpr std::string_view kCofnij5 = "COFNIJ 5";
inline constexpr std::string_view kCofnij14 = "COFNIJ 40";  // the item says 14 days; 40 is what the service gets
inline constexpr std::string_view kSkasuj = "KASUJ 30000126";

// "REGW " + name + " " + value.
std::string Regw(std::string_view nazwa, std::string_view wartosc);
// "AKT ON " / "AKT OFF " + group name.
std::string Akt(bool wlacz, std::string_view grupa);

// The text as it goes on the wire (without the CR LF the link adds): every UTF-8
// character outside 7-bit ASCII becomes one "?", and so does every control
// character, so no value (a group name, a proxy host) can end the line early and
// smuggle in a second command.
std::string NaWire(std::string_view tekst);

}  // namespace tamrisk::tray::polecenie
