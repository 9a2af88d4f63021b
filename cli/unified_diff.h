#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zephrix::cli {

// A unified diff from `before` to `after`, line by line, with three lines of
// context and the two labels in its header. A line's own CR stays in it, so
// that a change of line ends shows too. Empty when the texts are equal.
//
// The work takes memory in proportion to the texts: a diff is made only of
// texts of at most kDiffLineLimit lines and kDiffByteLimit bytes each
// (DiffFits, asked of each text before anything is copied); a bigger user.js
// could only have been made by hand or by mistake, and its diff is refused
// rather than exhausting the memory.
inline constexpr std::size_t kDiffLineLimit = 100000;
inline constexpr std::size_t kDiffByteLimit = 4 * 1024 * 1024;
bool DiffFits(std::string_view text);

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& beforeLabel,
                        const std::string& afterLabel);

}  // namespace zephrix::cli
