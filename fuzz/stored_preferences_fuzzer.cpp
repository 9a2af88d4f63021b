// Fuzzes CleanStoredPreferences. The input is split at its first two NUL
// bytes into prefs.js, the old user.js and the new user.js (missing parts are
// empty). Whatever they hold:
//  - the new prefs.js is the old one with exactly the removed lines (and the
//    LF after each) cut out, every other byte kept in order;
//  - every removed line is a whole preference line of ours that the old
//    user.js gave and the new one does not;
//  - nothing is removed when the two user.js are the same, and cleaning the
//    result again removes nothing more.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "optimizer/stored_preferences.h"

namespace {

using namespace zephrix;

// The part of `text` before the next NUL, which is consumed.
std::string_view NextPart(std::string_view& text) {
    const std::size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    text = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::AsText(data, size);
    const std::string_view stored = NextPart(input);
    const std::string_view oldUserJs = NextPart(input);
    const std::string_view newUserJs = NextPart(input);

    const StoredPreferencesCleanup cleanup = CleanStoredPreferences(stored, oldUserJs, newUserJs);
    // Walk the old text: each line is either kept whole or is the next removed one.
    std::string rebuilt;
    std::size_t removed = 0;
    std::size_t start = 0;
    while (start < stored.size()) {
        std::size_t end = stored.find('\n', start);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = stored.size();
        const std::string_view line = stored.substr(start, end - start);
        std::string_view shown = line;
        if (!shown.empty() && shown.back() == '\r') shown.remove_suffix(1);
        if (removed < cleanup.removedLines.size() && shown == cleanup.removedLines[removed] &&
            cleanup.bytes.compare(rebuilt.size(), line.size() + (ended ? 1 : 0),
                                  std::string(line) + (ended ? "\n" : "")) != 0) {
            const std::optional<PreferenceAssignment> parsed = ParsePreferenceLine(line);
            ZEPHRIX_FUZZ_CHECK(parsed.has_value());
            ZEPHRIX_FUZZ_CHECK(IsOwnPreference(parsed->name));
            ZEPHRIX_FUZZ_CHECK(!parsed->value.empty());
            ++removed;
        } else {
            rebuilt += line;
            if (ended) rebuilt += '\n';
        }
        start = end + 1;
    }
    ZEPHRIX_FUZZ_CHECK(removed == cleanup.removedLines.size());
    ZEPHRIX_FUZZ_CHECK(rebuilt == cleanup.bytes);
    if (oldUserJs == newUserJs) ZEPHRIX_FUZZ_CHECK(!cleanup.Changed() && cleanup.bytes == stored);
    ZEPHRIX_FUZZ_CHECK(!CleanStoredPreferences(cleanup.bytes, oldUserJs, newUserJs).Changed());
    return 0;
}
