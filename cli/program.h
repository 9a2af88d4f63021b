#pragma once

#include <string>
#include <vector>

namespace zephrix::cli {

// A whole run of the zephrix program on the process's standard streams
// (std::cin, std::cout, std::cerr), with its arguments after the program's
// name as UTF-8 text: Run, then the close of standard output, whose failure
// (a full disk, an unplugged drive) fails the command too. The exit status.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace zephrix::cli
