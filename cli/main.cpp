#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define ZEPHRIX_ISATTY _isatty
#else
#include <unistd.h>
#define ZEPHRIX_ISATTY isatty
#endif

#include "cli/zephrix_cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool interactive = ZEPHRIX_ISATTY(0) != 0;
    return zephrix::cli::Run(arguments, {std::cin, std::cout, std::cerr, interactive});
}
