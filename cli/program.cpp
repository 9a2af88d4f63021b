#include "cli/program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/zephrix_cli.h"
#include "platform/platform.h"

namespace zephrix::cli {

int RunProgram(const std::vector<std::string>& arguments) {
    const bool interactive = platform::StandardInputIsTerminal();
    int status = Run(arguments, {std::cin, std::cout, std::cerr, interactive});
    // The last of the output leaves only when standard output is closed; a
    // failure there (a full disk, an unplugged drive) fails the command too.
    // (A failure Run has already reported is not reported twice.)
    errno = 0;
    if (std::fclose(stdout) != 0 && std::cout.good()) {
        std::fprintf(stderr, "zephrix: could not write to standard output: %s\n", std::strerror(errno));
        if (status == kSuccess) status = kFailed;
    }
    return status;
}

}  // namespace zephrix::cli
