#include "platform/build_settings.h"

namespace tamrisk {

std::string UstawienieKompilacji(const InterfejsRejestru& rejestr, std::string_view nazwa) {
    return rejestr.czytaj(Korzen::Maszyna, kKluczProduktu, nazwa);
}
std::string SerwerDanych(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieSerwerDanych); }
std::string SerwerDns(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieSerwerDns); }
std::string StronaWww(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieStronaWww); }
std::string HasloBazy(const InterfejsRejestru& r) { return UstawienieKompilacji(r, kUstawienieHasloBazy); }

}  // namespace tamrisk
