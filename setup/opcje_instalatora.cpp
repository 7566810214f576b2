/*
 * Turns the setup program's argument list into an OpcjeInstalatora or an error text, and holds the
 * usage text printed for help. CzytajOpcjeInstalatora first searches the whole list for
 * --unattended. Without it, only the first argument picks the mode and nothing is rejected. With
 * it, every argument is walked in order, and an unknown option, or a value option with no value,
 * ends the parse with an error. Later arguments overwrite earlier ones, both for the mode and for
 * a repeated value option.
 */
#include "setup/opcje_instalatora.h"

#include <algorithm>

namespace tamrisk {

const char* PomocInstalatora() {
    return "Użycie: Tamrisk_Install                     kreator instalacji\n"
           "        Tamrisk_Install /Repair             kreator; kopia instalatora w Backup zostaje\n"
           "        Tamrisk_Install UNINSTALL           usuwa program (po potwierdzeniu)\n"
           "        Tamrisk_Install --unattended --accept-licence [opcje]   instalacja bez okna\n"
           "        Tamrisk_Install --unattended UNINSTALL                   usuwa program bez pytania\n"
           "Opcje instalacji bez okna:\n"
           "  --accept-licence       akceptuję umowę licencyjną (bez tej opcji: wyświetla umowę)\n"
           "  --groups all|NAZWA,... grupy inwestycji do pobrania (domyślnie wszystkie)\n"
           "  --folder KATALOG       katalog, w którym powstanie podkatalog Tamrisk/ z programem\n"
           "  --proxy HOST:PORT      serwer proxy\n"
           "  --server HOST[:PORT]   serwer danych (ustawienie DataServer)\n"
           "  --no-shortcuts         bez skrótów na pulpicie i w menu\n"
           "  --no-start             nie uruchamia usługi ani programu Aktualizator\n"
           "  /Repair                kopia instalatora w Backup zostaje\n";
}

WynikOpcji CzytajOpcjeInstalatora(const std::vector<std::string>& a) {
    OpcjeInstalatora o;
    // --unattended may sit anywhere in the list, so it is searched for before any argument is
    // read; e.g. {"UNINSTALL", "--unattended"} removes the program without a question.
    const bool bezOkna = std::find(a.begin(), a.end(), "--unattended") != a.end();
    if (!bezOkna) {
        if (!a.empty() && (a[0] == "--help" || a[0] == "-h")) {
            o.tryb = TrybInstalatora::Pomoc;
        } else if (!a.empty() && a[0] == "UNINSTALL") {
            o.tryb = TrybInstalatora::Deinstalacja;
        } else {
            o.naprawa = !a.empty() && a[0] == "/Repair";
        }
        // In window mode any further arguments are ignored, so this path never returns an error;
        // an empty list gives the wizard with naprawa false.
        return {o, {}};
    }

    o.tryb = TrybInstalatora::BezOkna;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& s = a[i];
        // Takes the next argument as this option's value and moves i past it. An argument starting
        // with "--" is left to be read as an option, so "--folder --no-start" reports a missing
        // value instead of taking "--no-start" as the folder.
        auto wartosc = [&]() -> std::optional<std::string> {
            if (i + 1 >= a.size() || a[i + 1].rfind("--", 0) == 0) return std::nullopt;
            return a[++i];
        };
        if (s == "--unattended") continue;
        if (s == "UNINSTALL") {
            o.tryb = TrybInstalatora::DeinstalacjaBezOkna;
        } else if (s == "/Repair") {
            o.naprawa = true;
        } else if (s == "--accept-licence") {
            o.akceptujeUmowe = true;
        } else if (s == "--no-shortcuts") {
            o.bezSkrotow = true;
        } else if (s == "--no-start") {
            o.bezUruchamiania = true;
        } else if (s == "--help" || s == "-h") {
            o.tryb = TrybInstalatora::Pomoc;
        } else if (s == "--groups" || s == "--folder" || s == "--proxy" || s == "--server") {
            auto v = wartosc();
            // An empty value, such as an empty quoted argument, is rejected like a missing one.
            if (!v || v->empty()) return {std::nullopt, s + " wymaga wartości"};
            if (s == "--folder") o.katalog = *v;
            if (s == "--proxy") o.proxy = *v;
            if (s == "--server") o.serwer = *v;
            if (s == "--groups") {
                o.grupy.clear();
                std::size_t poczatek = 0;
                // Splits on commas and drops empty names: "a,,b," gives {"a", "b"}. The <= bound
                // lets a start just past a trailing comma reach substr, which returns an empty
                // string at size().
                while (poczatek <= v->size()) {
                    const auto przecinek = v->find(',', poczatek);
                    const auto nazwa = v->substr(poczatek, przecinek == std::string::npos ? std::string::npos
                                                                                          : przecinek - poczatek);
                    if (!nazwa.empty()) o.grupy.push_back(nazwa);
                    if (przecinek == std::string::npos) break;
                    poczatek = przecinek + 1;
                }
                // A value made only of commas, such as ",", leaves no name and is an error.
                if (o.grupy.empty()) return {std::nullopt, "--groups wymaga \"all\" lub nazw grup"};
                // "all" among other names, e.g. "x,all", still clears the list, and an empty list
                // means every group.
                if (std::find(o.grupy.begin(), o.grupy.end(), "all") != o.grupy.end()) o.grupy.clear();
            }
        } else {
            return {std::nullopt, "nieznana opcja " + s};
        }
    }
    return {o, {}};
}

}  // namespace tamrisk
