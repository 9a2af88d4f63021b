#pragma once

#include <string>

namespace zephrix::cli {

// A unified diff from `before` to `after`, line by line, with three lines of
// context and the two labels in its header. A line's own CR stays in it, so
// that a change of line ends shows too. Empty when the texts are equal.
std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeLabel,
                        const std::string& afterLabel);

}  // namespace zephrix::cli
