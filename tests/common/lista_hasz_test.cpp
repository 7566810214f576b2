#include "common/lista_hasz.h"

#include <gtest/gtest.h>

namespace tamrisk {
namespace {

TEST(CzytajListeHasz, EntriesEndAtAHashAndTheListAtTheFirstEmptyOne) {
    using L = std::vector<std::string>;
    const struct {
        const char* tekst;
        L wpisy;
    } przypadki[] = {
        {"", {}},
        {"bez haszy", {}},
        {"a#", {"a"}},
        {"a#b#c#", {"a", "b", "c"}},
        {"a#b", {"a"}},  // text after the last "#" is not an entry
        {"a##b#", {"a"}},  // an empty entry ends the list
        {"#a#", {}},
        {"Zaktualizowano :;#Fundusze;[2019-12-03]#", {"Zaktualizowano :;", "Fundusze;[2019-12-03]"}},
    };
    for (const auto& p : przypadki) EXPECT_EQ(CzytajListeHasz(p.tekst), p.wpisy) << p.tekst;
}

}  // namespace
}  // namespace tamrisk
