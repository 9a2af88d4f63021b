#include "cli/unified_diff.h"

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

#include <dtl/dtl.hpp>

namespace zephrix::cli {
namespace {

// The lines of a text, each without its LF; a last line without LF is a line too.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Shown as diff shows it; it also keeps "x" apart from "x" LF.
        if (end == text.size()) line += "\n\\ No newline at end of file";
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

bool DiffFits(std::string_view text) {
    if (text.size() > kDiffByteLimit) return false;
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return lines + (text.empty() || text.back() == '\n' ? 0 : 1) <= kDiffLineLimit;
}

std::string UnifiedDiff(std::string_view before, std::string_view after, const std::string& beforeLabel,
                        const std::string& afterLabel) {
    if (before == after) return {};
    const std::vector<std::string> a = Lines(before);
    const std::vector<std::string> b = Lines(after);
    dtl::Diff<std::string> diff(a, b);
    diff.onHuge();
    diff.compose();
    diff.composeUnifiedHunks();
    std::ostringstream out;
    out << "--- " << beforeLabel << "\n+++ " << afterLabel << "\n";
    diff.printUnifiedFormat(out);
    return out.str();
}

}  // namespace zephrix::cli
