#pragma once

// The download list of the download page as plain data: one row per program archive and
// per chosen investment group, its status text and its mark. The wizard renders it; the
// engine's and the program-file work's notifications change it.

#include <optional>
#include <string>
#include <vector>

namespace tamrisk {

inline constexpr const char* kOczekuje = "Oczekuję...";
inline constexpr const char* kZakonczono = "Zakończono";

// Images of the list's image set: 1 success, 2 failure, 3..25 the busy animation.
inline constexpr int kObrazSukces = 1;
inline constexpr int kObrazBlad = 2;
inline constexpr int kPierwszaKlatka = 3;
inline constexpr int kOstatniaKlatka = 25;

// The 50 ms animation step: the next image within 3..25, wrapping from 25 (or from any
// image outside 3..24) back to 3.
int NastepnaKlatka(int obraz);

struct WierszPobierania {
    std::string nazwa;
    std::string status = kOczekuje;
    int obraz = -1;  // none
};

class ListaPobierania {
public:
    void Dodaj(const std::string& nazwa);
    // The row whose caption equals `nazwa`, letter case ignored.
    std::optional<std::size_t> Znajdz(const std::string& nazwa) const;
    // `StatusGrupy`: the row shows the text and becomes the animated row. Its index.
    std::optional<std::size_t> Status(const std::string& nazwa, const std::string& status);
    // `KoniecGrupy`: the mark and "Zakończono"; the animation stops. Its index.
    std::optional<std::size_t> Koniec(const std::string& nazwa, bool sukces);
    // One animation step of the animated row; its index, nothing when none animates.
    std::optional<std::size_t> Animuj();

    const std::vector<WierszPobierania>& Wiersze() const { return wiersze_; }
    std::optional<std::size_t> Animowany() const { return animowany_; }
    // Every row ended with success.
    bool WszystkieUdane() const;

private:
    std::vector<WierszPobierania> wiersze_;
    std::optional<std::size_t> animowany_;
};

// The investment choice list: one row per group, every row ticked at first.
struct PozycjaWyboru {
    std::string nazwa;
    std::string g3;
    bool zaznaczona = true;
};

class ListaWyboru {
public:
    void Ustaw(std::vector<PozycjaWyboru> pozycje) { pozycje_ = std::move(pozycje); }
    // A click on a row toggles its tick.
    void Przelacz(std::size_t wiersz);
    // A click on a column header ticks every row.
    void ZaznaczWszystkie();
    const std::vector<PozycjaWyboru>& Pozycje() const { return pozycje_; }

private:
    std::vector<PozycjaWyboru> pozycje_;
};

}  // namespace tamrisk
