#include "cli/unified_diff.h"

#include <sstream>
#include <utility>
#include <vector>

#include <dtl/dtl.hpp>

namespace zephrix::cli {
namespace {

// The lines of a text, each without its LF; a last line without LF is a line too.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Shown as diff shows it; it also keeps "x" apart from "x" LF.
        if (end == text.size()) line += "\n\\ No newline at end of file";
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

bool TextFits(const std::string& text) {
    if (text.size() > kDiffByteLimit) return false;
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines + (text.empty() || text.back() == '\n' ? 0 : 1) <= kDiffLineLimit;
}

}  // namespace

bool DiffFits(const std::string& before, const std::string& after) { return TextFits(before) && TextFits(after); }

std::string UnifiedDiff(const std::string& before, const std::string& after, const std::string& beforeLabel,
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
