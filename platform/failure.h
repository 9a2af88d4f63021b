#pragma once

#include <string>

namespace zephrix {

// Why an operation failed: what it was doing, the path it worked on and the
// system's own words for the error. The operations keep their plain results
// (true/false, no effect); this is the extra detail a caller may ask for.
struct Failure {
    std::string what;
    std::string path;
    std::string reason;

    // One line: "what: path: reason", leaving out the empty pieces.
    std::string Describe() const;
};

// Fills *failure when the caller asked for the detail.
void Report(Failure* failure, std::string what, std::string path, std::string reason);

}  // namespace zephrix
