#include "optimizer/stored_preferences.h"

#include <map>
#include <optional>

#include "optimizer/preference_catalog.h"
#include "optimizer/preference_format.h"
#include "optimizer/preference_statements.h"

namespace zephrix {

std::string StoredPreferencesPath(const std::string& preferenceFilePath) {
    const std::size_t cut = preferenceFilePath.find_last_of("/\\");
    return (cut == std::string::npos ? std::string() : preferenceFilePath.substr(0, cut + 1)) + "prefs.js";
}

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

// A line without its line end (LF, or CR LF).
std::string_view WithoutLineEnd(std::string_view line) {
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

StoredPreferencesCleanup CleanStoredPreferences(std::string_view storedPreferences, std::string_view oldUserJs,
                                                std::string_view newUserJs) {
    StoredPreferencesCleanup cleanup;
    // Name and value of each preference to take back: surely given by the
    // old user.js, not given by the new one, as far as both can be read.
    std::map<std::string, PreferenceValue, std::less<>> leaving;
    const OwnPreferencesGiven before = ReadOwnPreferencesGiven(oldUserJs);
    const OwnPreferencesGiven after = ReadOwnPreferencesGiven(newUserJs);
    if (before.readToEnd && after.readToEnd) {
        for (const auto& [name, value] : before.last) {
            if (value && !after.last.contains(name)) leaving.emplace(name, *value);
        }
    }
    if (leaving.empty()) {
        cleanup.bytes.assign(storedPreferences);
        return cleanup;
    }
    std::vector<TextEdit> edits;
    PreferenceStatementReader reader(storedPreferences);
    PreferenceStatement statement;
    while (reader.Next(statement)) {
        if (!statement.sure || !statement.aloneOnLine) continue;
        const auto found = leaving.find(statement.name);
        if (found == leaving.end() || !(found->second == statement.value)) continue;
        edits.push_back({statement.lines, {}});
        cleanup.removedLines.emplace_back(WithoutLineEnd(
            storedPreferences.substr(statement.lines.begin, statement.lines.end - statement.lines.begin)));
    }
    cleanup.bytes = ApplyTextEdits(storedPreferences, edits);
    return cleanup;
}

}  // namespace zephrix
