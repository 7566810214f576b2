/*
 * Implements the download list's row lookup, status text, end marks and busy animation, plus the
 * choice list's ticks. Status makes its row the animated one, Koniec stops the animation only when
 * its own row was the animated one, and Animuj advances that row's image on each timer step.
 */
#include "setup/lista_pobierania.h"

#include <QString>

namespace tamrisk {

int NastepnaKlatka(int obraz) {
    // Example: 24 gives 25, 25 gives 3, and -1 (no image) or 1 gives 3.
    if (obraz < kPierwszaKlatka || obraz >= kOstatniaKlatka) return kPierwszaKlatka;
    return obraz + 1;
}

void ListaPobierania::Dodaj(const std::string& nazwa) { wiersze_.push_back({nazwa}); }

std::optional<std::size_t> ListaPobierania::Znajdz(const std::string& nazwa) const {
    const QString szukana = QString::fromStdString(nazwa);
    for (std::size_t i = 0; i < wiersze_.size(); ++i) {
        // Qt's case-insensitive compare also folds non-ASCII letters; with duplicate names the
        // first row wins.
        if (QString::fromStdString(wiersze_[i].nazwa).compare(szukana, Qt::CaseInsensitive) == 0) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ListaPobierania::Status(const std::string& nazwa, const std::string& status) {
    const auto i = Znajdz(nazwa);
    if (!i) return i;
    wiersze_[*i].status = status;
    animowany_ = i;
    return i;
}

std::optional<std::size_t> ListaPobierania::Koniec(const std::string& nazwa, bool sukces) {
    const auto i = Znajdz(nazwa);
    if (!i) return i;
    // A different row that is still animating keeps its animation.
    if (animowany_ == i) animowany_.reset();
    wiersze_[*i].obraz = sukces ? kObrazSukces : kObrazBlad;
    wiersze_[*i].status = kZakonczono;
    return i;
}

std::optional<std::size_t> ListaPobierania::Animuj() {
    // The bound check returns nothing instead of indexing past the rows.
    if (!animowany_ || *animowany_ >= wiersze_.size()) return std::nullopt;
    auto& w = wiersze_[*animowany_];
    w.obraz = NastepnaKlatka(w.obraz);
    return animowany_;
}

bool ListaPobierania::WszystkieUdane() const {
    for (const auto& w : wiersze_) {
        // A waiting (-1), failed or still animating row gives false; an empty list gives true.
        if (w.obraz != kObrazSukces) return false;
    }
    return true;
}

void ListaWyboru::Przelacz(std::size_t wiersz) {
    // An index outside the rows is ignored.
    if (wiersz < pozycje_.size()) pozycje_[wiersz].zaznaczona = !pozycje_[wiersz].zaznaczona;
}

void ListaWyboru::ZaznaczWszystkie() {
    for (auto& p : pozycje_) p.zaznaczona = true;
}

}  // namespace tamrisk
