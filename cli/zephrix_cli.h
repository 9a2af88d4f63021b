#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace zephrix::cli {

// Exit statuses.
inline constexpr int kSuccess = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsageError = 2;

struct Terminal {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    // True when a person can answer a question on `in`.
    bool interactive = false;
};

// Runs the command-line tool with the arguments after the program's name.
int Run(const std::vector<std::string>& arguments, Terminal terminal);

}  // namespace zephrix::cli
