#pragma once

// Runs the command-line tool in this process, with its standard streams
// caught, as the tests of its commands do.

#include <sstream>
#include <string>
#include <vector>

#include "cli/zephrix_cli.h"

namespace zephrix::test {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// `input` is what standard input holds; `interactive` says whether it is a
// terminal (the backup question is asked only there).
inline Outcome RunTool(const std::vector<std::string>& arguments, const std::string& input = "",
                       bool interactive = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::Run(arguments, {in, out, err, interactive});
    return {status, out.str(), err.str()};
}

}  // namespace zephrix::test
