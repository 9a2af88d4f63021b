// Fuzzes the value-matched rule of what leaves prefs.js: the plan of a
// change (PlanPrefsJsChange) with no record, on a prefs.js that may be
// written. The input is split at its first two NUL bytes into prefs.js, the
// old user.js and the new user.js, which is all the rest, NUL bytes included
// (missing parts are empty). Whatever they hold:
//  - exactly the lines that the reference reading (prefs_js_reference.h)
//    takes out leave, and the new prefs.js is the old one without them;
//  - what Didezuv reads from the new prefs.js is what it read from the old
//    one less the statements of those lines, in the same order;
//  - nothing is removed when the two user.js are the same, and planning the
//    same change on the result removes nothing more;
//  - nothing is given back (there is no record to give back from).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "optimizer/preference_statements.h"
#include "optimizer/prefs_js.h"
#include "prefs_js_reference.h"

namespace {

using namespace zephrix;

// The part of `text` before the next NUL, which is consumed.
std::string_view NextPart(std::string_view& text) {
    const std::size_t nul = text.find('\0');
    const std::string_view part = text.substr(0, nul);
    text = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    return part;
}

struct Cleanup {
    std::string bytes;
    std::vector<std::string> removedLines;
    bool rewritten = false;
};

Cleanup Plan(std::string_view stored, std::string_view oldUserJs, std::string_view newUserJs) {
    PrefsJsInput prefsJs;
    prefsJs.state = PrefsJsInput::State::kReadable;
    prefsJs.text = stored;
    prefsJs.changeable = true;
    const PrefsJsChange change = PlanPrefsJsChange(oldUserJs, newUserJs, prefsJs, {});
    ZEPHRIX_FUZZ_CHECK(change.restoredLines.empty());
    return {ApplyTextEdits(stored, change.edits), change.removedLines, !change.edits.empty()};
}

struct Applied {
    std::string name;
    PreferenceValue value;
    bool sure;
    bool alone;
    std::string_view line;  // the line(s), without the line end
};

// The statements a text holds, and whether it was read to its end.
std::vector<Applied> Statements(std::string_view text, bool& toTheEnd) {
    std::vector<Applied> statements;
    PreferenceStatementReader reader(text);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        std::string_view line = text.substr(statement.lines.begin, statement.lines.end - statement.lines.begin);
        if (line.ends_with('\n')) line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        statements.push_back({statement.name, statement.value, statement.sure, statement.aloneOnLine, line});
    }
    toTheEnd = reader.UnsureFrom() == std::string_view::npos;
    return statements;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = fuzz::AsText(data, size);
    const std::string_view stored = NextPart(input);
    const std::string_view oldUserJs = NextPart(input);
    const std::string_view newUserJs = input;

    const Cleanup cleanup = Plan(stored, oldUserJs, newUserJs);
    const fuzz::reference::Cleanup expected = fuzz::reference::Clean(stored, oldUserJs, newUserJs);
    ZEPHRIX_FUZZ_CHECK(cleanup.removedLines == expected.removedLines);
    ZEPHRIX_FUZZ_CHECK(cleanup.bytes == expected.bytes);
    ZEPHRIX_FUZZ_CHECK(cleanup.rewritten == !cleanup.removedLines.empty());

    // Each statement of the old prefs.js is either on a removed line, which
    // held it alone, or read the same from the new one.
    bool beforeToTheEnd = false;
    bool afterToTheEnd = false;
    const std::vector<Applied> before = Statements(stored, beforeToTheEnd);
    const std::vector<Applied> after = Statements(cleanup.bytes, afterToTheEnd);
    std::size_t removed = 0;
    std::size_t kept = 0;
    for (const Applied& statement : before) {
        if (removed < cleanup.removedLines.size() && statement.sure && statement.alone &&
            statement.line == cleanup.removedLines[removed]) {
            ++removed;
            continue;
        }
        ZEPHRIX_FUZZ_CHECK(kept < after.size());
        ZEPHRIX_FUZZ_CHECK(after[kept].name == statement.name && after[kept].value == statement.value &&
                           after[kept].sure == statement.sure);
        ++kept;
    }
    ZEPHRIX_FUZZ_CHECK(removed == cleanup.removedLines.size() && kept == after.size());
    ZEPHRIX_FUZZ_CHECK(beforeToTheEnd == afterToTheEnd);
    if (oldUserJs == newUserJs) ZEPHRIX_FUZZ_CHECK(!cleanup.rewritten && cleanup.bytes == stored);
    ZEPHRIX_FUZZ_CHECK(!Plan(cleanup.bytes, oldUserJs, newUserJs).rewritten);
    return 0;
}
