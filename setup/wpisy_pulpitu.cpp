/*
 * Builds the paths and text of freedesktop files: shortcuts, the program's menu group, autostart,
 * the uninstall entry and the file-type association. The functions only return path and content
 * pairs and write nothing. WartoscPulpitu escapes any value placed in an entry, and SlowoExec
 * quotes a single Exec argument before escaping it. The program folder is joined to file names by
 * plain string concatenation, so it must end with a separator.
 */
#include "setup/wpisy_pulpitu.h"

#include <QUrl>

namespace tamrisk {

namespace fs = std::filesystem;

// Only backslash, newline, tab and carriage return are escaped; for example, a\b becomes a\\b.
// Every other character, ';' included, passes through unchanged.
std::string WartoscPulpitu(const std::string& tekst) {
    std::string w;
    for (char c : tekst) {
        switch (c) {
            case '\\': w += "\\\\"; break;
            case '\n': w += "\\n"; break;
            case '\t': w += "\\t"; break;
            case '\r': w += "\\r"; break;
            default: w += c;
        }
    }
    return w;
}

std::string SlowoExec(const std::string& slowo) {
    std::string q = "\"";
    for (char c : slowo) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
        if (c == '%') q += '%';
        q += c;
    }
    q += '"';
    return WartoscPulpitu(q);
}

namespace {

std::string Wpis(const std::string& nazwa, const std::string& reszta) {
    return "[Desktop Entry]\nVersion=1.0\nName=" + WartoscPulpitu(nazwa) + "\n" + reszta;
}

// s.cel names a file inside the program folder. Licencja.txt becomes a Link entry whose URL is the
// fully encoded file URL; every other target becomes an Application entry that starts in the
// program folder.
std::string TrescSkrotu(const Skrot& s, const std::string& program, bool wGrupie) {
    const std::string cel = program + s.cel;
    // Copies for the program group carry the X-Tamrisk category, which the menu file from
    // PlikiGrupyProgramu pulls into its submenu.
    const std::string kategorie = wGrupie ? "X-Tamrisk;" : "Office;Finance;";
    if (std::string_view(s.cel) == "Licencja.txt") {
        return Wpis(s.nazwa, "Type=Link\nURL=" + WartoscPulpitu(QUrl::fromLocalFile(QString::fromStdString(cel))
                                                                    .toString(QUrl::FullyEncoded)
                                                                    .toStdString()) +
                                 "\nIcon=text-x-generic\nCategories=" + kategorie + "\n");
    }
    return Wpis(s.nazwa, "Type=Application\nExec=" + SlowoExec(cel) + "\nPath=" + WartoscPulpitu(program) +
                             "\nTerminal=false\nCategories=" + kategorie + "\n");
}

}  // namespace

std::vector<PlikPulpitu> PlikiSkrotu(const Skrot& s, const WyborSkrotow& w, const FolderyInstalacji& f,
                                     const std::string& program) {
    std::vector<PlikPulpitu> pliki;
    const std::string plik = std::string(s.nazwa) + ".desktop";
    // Only the main shortcut goes on the desktop and into the top menu. When the menu is chosen,
    // every shortcut also gets a copy in the program group.
    if (s.glowny) {
        // Desktop and quick launch are one folder here: one file.
        if (w.pulpit || w.szybkieUruchamianie) pliki.push_back({f.pulpit / plik, TrescSkrotu(s, program, false)});
        if (w.menuStart) pliki.push_back({f.menuStart / plik, TrescSkrotu(s, program, false)});
    }
    if (w.menuStart) pliki.push_back({f.grupaProgramu / plik, TrescSkrotu(s, program, true)});
    return pliki;
}

// The menu file adds a Tamrisk submenu that takes in entries of category X-Tamrisk, and the
// directory file gives that submenu its name.
std::vector<PlikPulpitu> PlikiGrupyProgramu(const FolderyInstalacji& f) {
    return {
        // No DOCTYPE: menu readers do not validate against one.
        {f.menuScalone / "tamrisk.menu",
         "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>Tamrisk</Name>\n"
         "    <Directory>Tamrisk.directory</Directory>\n"
         "    <Include><Category>X-Tamrisk</Category></Include>\n  </Menu>\n</Menu>\n"},
        {f.katalogiMenu / "Tamrisk.directory", "[Desktop Entry]\nVersion=1.0\nType=Directory\nName=Tamrisk\n"},
    };
}

PlikPulpitu WpisAutostartu(const FolderyInstalacji& f, const std::string& program) {
    return {f.autostart / "AktTamrisk.desktop",
            Wpis("Aktualizator Tamrisk", "Type=Application\nExec=" + SlowoExec(program + "Aktualizator") +
                                             " SLEEP\nPath=" + WartoscPulpitu(program) +
                                             "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n")};
}

PlikPulpitu WpisDeinstalacji(const FolderyInstalacji& f, const std::string& program, const std::string& www) {
    return {f.wspolne / "applications" / "tamrisk-uninstall.desktop",
            Wpis("Usuń Tamrisk",
                 "Type=Application\nExec=" + SlowoExec(f.dane.string() + "Backup/Tamrisk_Install") +
                     " UNINSTALL\nTerminal=false\nCategories=X-Tamrisk;\nX-Tamrisk-DisplayName=Tamrisk\n"
                     "X-Tamrisk-Publisher=Quorvex\nX-Tamrisk-URLInfoAbout=" +
                     WartoscPulpitu(www) + "\nX-Tamrisk-InstallLocation=" + WartoscPulpitu(program) + "\n")};
}

// The MIME package maps *.rzp to kTypPortfela. The hidden entry opens such files with %f, placed
// outside the quotes so it stays a field code.
std::vector<PlikPulpitu> PlikiSkojarzenia(const FolderyInstalacji& f, const std::string& program) {
    return {
        {f.wspolne / "mime" / "packages" / "tamrisk-rzp.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                     "  <mime-type type=\"") +
             kTypPortfela +
             "\">\n    <comment>Velmora Portfel</comment>\n    <glob pattern=\"*.rzp\"/>\n  </mime-type>\n"
             "</mime-info>\n"},
        {f.wspolne / "applications" / "Velmora_Portfel.desktop",
         Wpis("Velmora Portfel", "Type=Application\nExec=" + SlowoExec(program + "Fundusze.exe") +
                                     " %f\nPath=" + WartoscPulpitu(program) + "\nMimeType=" + kTypPortfela +
                                     ";\nNoDisplay=true\nTerminal=false\n")},
    };
}

// Collects the main shortcut on the desktop and in the menu, one group file for each name in
// kSkrotyGrupy, and the two menu group files.
std::vector<fs::path> PlikiDoUsuniecia(const FolderyInstalacji& f) {
    std::vector<fs::path> p{f.pulpit / "Tamrisk.desktop", f.menuStart / "Tamrisk.desktop"};
    for (const char* n : kSkrotyGrupy) p.push_back(f.grupaProgramu / (std::string(n) + ".desktop"));
    for (const auto& g : PlikiGrupyProgramu(f)) p.push_back(g.plik);
    return p;
}

}  // namespace tamrisk
