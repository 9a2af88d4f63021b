// Writes the help page to the file named by its one argument (at build time).
#include <cstdio>
#include <fstream>

#include "cli/help_page.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zephrix_help_page FILE\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << zephrix::cli::HelpPageHtml();
    file.close();
    if (!file) {
        std::fprintf(stderr, "zephrix_help_page: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
