#include "optimizer/prefs_js.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "optimizer/preference_catalog.h"
#include "optimizer/preference_format.h"
#include "optimizer/preference_statements.h"

namespace zephrix {

bool IsOwnPreference(std::string_view name) {
    if (name == kSpeedModeKey || name == kTweakMarkerKey) return true;
    for (const PreferenceInfo& info : PreferenceCatalog()) {
        if (name == info.name) return true;
    }
    return false;
}

namespace {

// The program's own preferences that a user.js gives.
struct OwnPreferencesGiven {
    // Each name with the value of its last statement, or none when that one
    // is unsure.
    std::map<std::string, std::optional<PreferenceValue>, std::less<>> last;
    bool readToEnd = true;  // false: anything may be given after UnsureFrom
};

OwnPreferencesGiven ReadOwnPreferencesGiven(std::string_view userJs) {
    OwnPreferencesGiven given;
    PreferenceStatementReader reader(userJs);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        if (IsOwnPreference(statement.name)) {
            given.last[statement.name] = statement.sure ? std::optional(statement.value) : std::nullopt;
        }
        if (!statement.sure) {
            const std::string_view name = statement.name;
            const std::string_view beforeNul = name.substr(0, name.find('\0'));
            if (beforeNul.size() < name.size() && IsOwnPreference(beforeNul)) {
                given.last[std::string(beforeNul)] = std::nullopt;
            }
        }
    }
    given.readToEnd = reader.UnsureFrom() == std::string_view::npos;
    return given;
}

}  // namespace

namespace {

constexpr std::string_view kRecordHeader =
    "// Didezuv Zephrix keeps here the lines that your prefs.js held for the\n"
    "// preferences its user.js took over. Each goes back into prefs.js when\n"
    "// user.js no longer gives it; \"none\" means that prefs.js held no line.\n";
constexpr std::string_view kNoneStart = "// none: \"";

// What prefs.js holds for each of our preferences.
struct HeldStatement {
    TextRange lines;
    PreferenceValue value;
};
struct Held {
    std::vector<HeldStatement> editable;     // sure, alone on their lines: these may be replaced or removed
    std::optional<std::string> last;         // the last statement of the name, when it is sure
    bool lastUnsure = false;
};

std::map<std::string, Held, std::less<>> ReadHeld(std::string_view prefs, bool& readToEnd) {
    std::map<std::string, Held, std::less<>> held;
    PreferenceStatementReader reader(prefs);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        if (!IsOwnPreference(statement.name)) continue;
        Held& entry = held[statement.name];
        entry.lastUnsure = !statement.sure;
        entry.last = statement.sure ? std::optional<std::string>(prefs.substr(
                                          statement.statement.begin, statement.statement.end - statement.statement.begin))
                                    : std::nullopt;
        if (statement.sure && statement.aloneOnLine) entry.editable.push_back({statement.lines, statement.value});
    }
    readToEnd = reader.UnsureFrom() == std::string_view::npos;
    return held;
}

std::string_view LineEndOf(std::string_view line) {
    if (line.ends_with("\r\n")) return "\r\n";
    if (line.ends_with('\n')) return "\n";
    return "";
}

std::string_view Slice(std::string_view text, TextRange range) {
    return text.substr(range.begin, range.end - range.begin);
}

// The names whose lines in prefs.js a change may look at: those the new
// user.js takes over, those it gives back, those that leave by the older
// rule.
std::vector<std::string_view> NamesOfInterest(const OwnPreferencesGiven* before, const OwnPreferencesGiven& after,
                                              const PrefsRecord& record) {
    std::vector<std::string_view> names;
    for (const auto& [name, value] : after.last) {
        if (before == nullptr || !before->last.contains(name)) names.push_back(name);
    }
    for (const auto& [name, line] : record) {
        if (!after.last.contains(name)) names.push_back(name);
    }
    if (before != nullptr) {
        for (const auto& [name, value] : before->last) {
            if (!after.last.contains(name)) names.push_back(name);
        }
    }
    return names;
}

// Whether prefs.js may hold a statement of one of the names: it holds the
// name as written, or an escape, which may spell a name otherwise (Didezuv
// itself writes no \x or \u escape, so its own files rarely need the reader
// when nothing of ours is in them).
bool MayHoldAny(std::string_view text, const std::vector<std::string_view>& names) {
    if (names.empty()) return false;
    if (text.find("\\x") != std::string_view::npos || text.find("\\u") != std::string_view::npos) return true;
    return std::any_of(names.begin(), names.end(),
                       [text](std::string_view name) { return text.find(name) != std::string_view::npos; });
}

}  // namespace

PrefsRecord ParsePrefsRecord(std::string_view text) {
    PrefsRecord record;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(kNoneStart) && line.size() > kNoneStart.size() && line.back() == '"') {
            const std::string_view name = line.substr(kNoneStart.size(), line.size() - kNoneStart.size() - 1);
            if (IsOwnPreference(name)) record[std::string(name)] = std::nullopt;
        }
        start = end + 1;
    }
    PreferenceStatementReader reader(text);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        if (statement.sure && IsOwnPreference(statement.name)) {
            record[statement.name] = std::string(Slice(text, statement.statement));
        }
    }
    return record;
}

std::string FormatPrefsRecord(const PrefsRecord& record) {
    std::string text(kRecordHeader);
    for (const auto& [name, line] : record) {
        if (line) {
            text += *line;
        } else {
            text += kNoneStart;
            text += name;
            text += '"';
        }
        text += '\n';
    }
    return text;
}

std::vector<std::string_view> EditedPieces(std::string_view text, const std::vector<TextEdit>& edits) {
    std::vector<std::string_view> pieces;
    std::size_t copied = 0;
    for (const TextEdit& edit : edits) {
        pieces.push_back(text.substr(copied, edit.range.begin - copied));
        pieces.push_back(edit.replacement);
        copied = edit.range.end;
    }
    pieces.push_back(text.substr(copied));
    return pieces;
}

PrefsJsChange PlanPrefsJsChange(std::optional<std::string_view> oldUserJs, std::string_view newUserJs,
                                const PrefsJsInput& prefs, const PrefsRecord& record) {
    PrefsJsChange change;
    change.recordDuring = record;
    const OwnPreferencesGiven after = ReadOwnPreferencesGiven(newUserJs);
    std::optional<OwnPreferencesGiven> before;
    if (oldUserJs) before = ReadOwnPreferencesGiven(*oldUserJs);
    const bool readable = prefs.state == PrefsJsInput::State::kReadable;
    bool prefsReadToEnd = true;
    const auto held = readable && MayHoldAny(prefs.text, NamesOfInterest(before ? &*before : nullptr, after, record))
                          ? ReadHeld(prefs.text, prefsReadToEnd)
                          : std::map<std::string, Held, std::less<>>{};
    const auto heldOf = [&held](std::string_view name) -> const Held* {
        const auto found = held.find(name);
        return found == held.end() ? nullptr : &found->second;
    };

    // The preferences our user.js now takes over: the user's own statement
    // for each is recorded, unless an entry is pending from before. A user.js
    // that could not be read (written over with the user's consent) gave
    // nothing that can be told: every preference of the new one is taken over.
    if (!before || before->readToEnd) {
        for (const auto& [name, value] : after.last) {
            if ((before && before->last.contains(name)) || change.recordDuring.contains(name)) continue;
            if (prefs.state == PrefsJsInput::State::kMissing) {
                change.recordDuring[name] = std::nullopt;
            } else if (readable && prefsReadToEnd) {
                const Held* found = heldOf(name);
                if (found == nullptr) {
                    change.recordDuring[name] = std::nullopt;
                } else if (!found->lastUnsure) {
                    change.recordDuring[name] = found->last;
                }
            }
        }
    }
    change.recordAfter = change.recordDuring;
    // Nothing leaves while it cannot be told what the new user.js gives.
    if (!after.readToEnd) return change;

    const bool canEdit = readable && prefs.changeable;
    std::vector<TextEdit> edits;
    // The lines that leave, with where they stand: told in the file's order.
    std::vector<std::pair<std::size_t, std::string_view>> removed;
    const auto removeLine = [&](TextRange range) {
        edits.push_back({range, {}});
        std::string_view line = Slice(prefs.text, range);
        line.remove_suffix(LineEndOf(line).size());
        removed.emplace_back(range.begin, line);
    };
    std::string appended;
    // Give-backs: a recorded preference our user.js no longer gives.
    for (const auto& [name, line] : change.recordDuring) {
        if (after.last.contains(name)) continue;
        if (prefs.state == PrefsJsInput::State::kMissing) {
            // Nothing to give back into: the user's values went with prefs.js.
            change.recordAfter.erase(name);
            continue;
        }
        if (!canEdit) continue;  // pending until a run that can
        change.recordAfter.erase(name);
        const Held* found = heldOf(name);
        const std::vector<HeldStatement> none;
        const std::vector<HeldStatement>& lines = found != nullptr ? found->editable : none;
        if (line && lines.size() == 1) {
            std::string_view text = Slice(prefs.text, lines[0].lines);
            const std::string_view end = LineEndOf(text);
            text.remove_suffix(end.size());
            if (text == *line) continue;  // prefs.js holds the user's own line already
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i == 0 && line) {
                std::string_view old = Slice(prefs.text, lines[0].lines);
                const std::string_view end = LineEndOf(old);
                old.remove_suffix(end.size());
                removed.emplace_back(lines[0].lines.begin, old);
                edits.push_back({lines[0].lines, *line + std::string(end)});
                change.restoredLines.push_back(*line);
            } else {
                removeLine(lines[i].lines);
            }
        }
        if (line && lines.empty()) {
            appended += *line + "\n";
            change.restoredLines.push_back(*line);
        }
    }
    // Legacy: a preference of ours that the old user.js gave, the new one
    // does not, with no entry: it leaves where prefs.js holds the old value.
    if (before && before->readToEnd) {
        for (const auto& [name, value] : before->last) {
            if (!value || after.last.contains(name) || change.recordDuring.contains(name)) continue;
            const Held* found = heldOf(name);
            if (canEdit) {
                if (found == nullptr) continue;
                bool removed = false;
                for (const HeldStatement& statement : found->editable) {
                    if (statement.value == *value) {
                        removeLine(statement.lines);
                        removed = true;
                    }
                }
                // Pending while prefs.js is written (the record is written
                // before it, and after it without the entry): a prefs.js
                // that cannot be written then, while user.js is replaced all
                // the same, keeps the line only until the next run.
                if (removed) change.recordDuring[name] = std::nullopt;
            } else if (prefs.didezuvRunning || prefs.state == PrefsJsInput::State::kUnreadable ||
                       (readable && (found == nullptr || (found->last && !found->lastUnsure &&
                                                          found->editable.size() == 1 &&
                                                          found->editable[0].value == *value)))) {
                // It cannot leave now: it leaves at the next run that can,
                // as a give-back to no line (a running Didezuv writes our
                // value into prefs.js when it ends; a prefs.js that could not
                // be read holds our value, which Didezuv wrote there while
                // the old user.js gave it).
                change.recordDuring[name] = std::nullopt;
                change.recordAfter[name] = std::nullopt;
            }
        }
    }
    if (!appended.empty()) {
        const bool endsWithLine = prefs.text.empty() || prefs.text.ends_with('\n');
        edits.push_back({{prefs.text.size(), prefs.text.size()}, (endsWithLine ? "" : "\n") + appended});
    }
    std::sort(edits.begin(), edits.end(),
              [](const TextEdit& a, const TextEdit& b) { return a.range.begin < b.range.begin; });
    change.edits = std::move(edits);
    std::sort(removed.begin(), removed.end());
    for (const auto& [at, line] : removed) change.removedLines.emplace_back(line);
    return change;
}

}  // namespace zephrix
