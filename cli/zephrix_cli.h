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
// Flushes `out` at the end; when that or any earlier output failed, says so
// on `err` and returns kFailed (a failure or usage error keeps its status).
int Run(const std::vector<std::string>& arguments, Terminal terminal);

// The end of every command: flushes `out` and turns a lost output into a
// failure, as above.
int FinishOutput(int status, std::ostream& out, std::ostream& err);

}  // namespace zephrix::cli
