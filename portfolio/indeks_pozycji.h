#pragma once

// Instrument number -> index of its position. The replay looks a position up for every
// operation, and a portfolio holds few instruments, so this is an open-addressing table
// with a multiplicative hash over a power-of-two size: no division per look-up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tamrisk {

class IndeksPozycji {
public:
    std::optional<std::size_t> Znajdz(std::int32_t numer) const {
        if (miejsca_.empty()) return std::nullopt;
        for (std::size_t i = Poczatek(numer);; i = (i + 1) & (miejsca_.size() - 1)) {
            const Miejsce& m = miejsca_[i];
            if (!m.zajete) return std::nullopt;
            if (m.numer == numer) return m.pozycja;
        }
    }

    // `numer` must not be in the table yet.
    void Dodaj(std::int32_t numer, std::size_t pozycja) {
        // At most half full, so a probe always ends on a free place soon.
        if ((liczba_ + 1) * 2 > miejsca_.size()) Powieksz();
        Wstaw(numer, pozycja);
        ++liczba_;
    }

private:
    struct Miejsce {
        std::int32_t numer = 0;
        bool zajete = false;
        std::size_t pozycja = 0;
    };

    std::size_t Poczatek(std::int32_t numer) const {
        const std::uint64_t h = static_cast<std::uint32_t>(numer) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> przesuniecie_);
    }

    void Wstaw(std::int32_t numer, std::size_t pozycja) {
        std::size_t i = Poczatek(numer);
        while (miejsca_[i].zajete) i = (i + 1) & (miejsca_.size() - 1);
        miejsca_[i] = Miejsce{numer, true, pozycja};
    }

    void Powieksz() {
        std::vector<Miejsce> stare = std::move(miejsca_);
        const std::size_t rozmiar = stare.empty() ? 16 : stare.size() * 2;
        miejsca_.assign(rozmiar, Miejsce{});
        przesuniecie_ = 64;
        for (std::size_t r = rozmiar; r > 1; r /= 2) --przesuniecie_;
        for (const Miejsce& m : stare) {
            if (m.zajete) Wstaw(m.numer, m.pozycja);
        }
    }

    std::vector<Miejsce> miejsca_;
    std::size_t liczba_ = 0;
    int przesuniecie_ = 64;
};

}  // namespace tamrisk
