#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tamrisk {

// The libraries' one error style: a value, or the message of what went wrong.
// (std::expected arrives with C++23; this is the small part of it we need.)
struct Blad {
    std::string komunikat;
};

template <typename T>
class Wynik {
public:
    Wynik(T value) : data_(std::move(value)) {}
    Wynik(Blad error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Empty when ok().
    const std::string& error() const {
        static const std::string kNone;
        return ok() ? kNone : std::get<1>(data_).komunikat;
    }

private:
    std::variant<T, Blad> data_;
};

// For operations that produce nothing but success or a message.
struct Nic {};
using WynikOperacji = Wynik<Nic>;
inline WynikOperacji Sukces() { return Nic{}; }

}  // namespace tamrisk
