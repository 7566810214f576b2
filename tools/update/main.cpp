/*
 * Passes every argument after the program name, with the standard streams, to UruchomAktualizacje.
 */
#include <iostream>

#include "tools/update/update_cli.h"

int main(int argc, char** argv) {
    return tamrisk::narzedzia::UruchomAktualizacje(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                                   std::cerr);
}
