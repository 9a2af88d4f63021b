#pragma once

#include <string>
#include <string_view>

namespace zephrix {

// Why an operation failed: what it was doing, the path it worked on and the
// system's own words for the error. The operations keep their plain results
// (true/false, no effect); this is the extra detail a caller may ask for.
struct Failure {
    std::string what;
    std::string path;
    std::string reason;

    // One line: "what: path: reason", leaving out the empty pieces, with
    // control bytes escaped.
    std::string Describe() const;
};

// A text for a message of one line: every control byte (0x00-0x1F and 0x7F,
// a line break or an escape sequence in a file name) is shown as "\xNN" with
// two upper-case hex digits; everything else is kept as it is.
std::string EscapeControlBytes(std::string_view text);

// Fills *failure when the caller asked for the detail.
void Report(Failure* failure, std::string what, std::string path, std::string reason);

}  // namespace zephrix
