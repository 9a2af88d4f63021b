// Writes the bash completion script of zephrix to the file named by its one
// argument (at build time), with the words of the command table.
#include <cstdio>
#include <fstream>

#include "cli/command_table.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zephrix_completion FILE\n");
        return 2;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << zephrix::cli::BashCompletionScript();
    file.close();
    if (!file) {
        std::fprintf(stderr, "zephrix_completion: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
