// Test helper: writes `count` values named <prefix>0 ... into one registry
// file under one key, one write at a time, as a separate process would.
//   registry_writer <file> <key> <prefix> <count>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/registry.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: registry_writer <file> <key> <prefix> <count>\n";
        return 2;
    }
    tamrisk::RejestrSystemu rejestr(argv[1], argv[1]);
    const std::string prefix = argv[3];
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + std::to_string(i);
        if (!rejestr.pisz(tamrisk::Korzen::Maszyna, argv[2], name, "value of " + name)) return 1;
    }
    return 0;
}
