#pragma once

#include <cmath>
#include <cstdint>

namespace tamrisk::dataserver {

// A small generator with a fixed algorithm (xoshiro256** seeded by splitmix64), so the
// same seed gives the same data with every compiler and standard library; the standard
// distributions are not specified bit for bit and are therefore not used.
class Losowe {
public:
    explicit Losowe(std::uint64_t ziarno) {
        for (auto& s : stan_) s = SplitMix(ziarno);
    }

    std::uint64_t Nastepna() {
        const std::uint64_t wynik = Obroc(stan_[1] * 5, 7) * 9;
        const std::uint64_t t = stan_[1] << 17;
        stan_[2] ^= stan_[0];
        stan_[3] ^= stan_[1];
        stan_[1] ^= stan_[2];
        stan_[0] ^= stan_[3];
        stan_[2] ^= t;
        stan_[3] = Obroc(stan_[3], 45);
        return wynik;
    }

    // Uniform in [0, 1).
    double Jednostajna() { return static_cast<double>(Nastepna() >> 11) * 0x1.0p-53; }

    // Uniform whole number in [od, do_] (inclusive).
    int Calkowita(int od, int do_) {
        const auto zakres = static_cast<std::uint64_t>(do_ - od + 1);
        return od + static_cast<int>(Nastepna() % zakres);
    }

    bool Szansa(double p) { return Jednostajna() < p; }

    // Standard normal (Box-Muller; the second value is dropped to keep the sequence simple).
    double Normalna() {
        double u = Jednostajna();
        if (u < 1e-300) u = 1e-300;
        const double v = Jednostajna();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * 3.14159265358979323846 * v);
    }

private:
    static std::uint64_t Obroc(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t SplitMix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    std::uint64_t stan_[4];
};

}  // namespace tamrisk::dataserver
