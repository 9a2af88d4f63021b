#pragma once

// Didezuv's own preference store, prefs.js in the profile folder. Didezuv
// reads it at start and user.js on top of it, and while it runs it writes
// prefs.js anew with every preference that differs from its default: one
// `user_pref("name", value);` line each, LF line ends, sorted by name, under
// a comment header. So a value that our user.js gave is copied there and
// stays after our user.js stops giving it. Here is what takes it back out,
// as a pure function of the file texts (standard library only).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zephrix {

// prefs.js in the profile folder of the preference file at `preferenceFilePath`.
std::string StoredPreferencesPath(const std::string& preferenceFilePath);

// One user_pref line taken apart.
struct PreferenceAssignment {
    std::string name;   // the name, its escapes decoded
    std::string value;  // the value as Didezuv keeps it (NormalisedPreferenceValue)
};

// A value as Didezuv holds it, so that two spellings of one value compare
// equal: "b:true"/"b:false", "i:" and the integer in plain decimal ("+08191"
// gives "i:8191"), "s:" and the bytes of a quoted string with its escapes
// decoded ("a\"b" and 'a"b' both give s:a"b). Empty for a value Didezuv
// does not take, such as the tweak marker's 1:0:1:0:0:0:65000.
std::string NormalisedPreferenceValue(std::string_view value);

// Takes one line apart: optional blanks, user_pref, "(", a quoted name, ",",
// a value, ")", ";", then only blanks (a CR included). Anything else, a
// comment or a line of another kind, gives nothing.
std::optional<PreferenceAssignment> ParsePreferenceLine(std::string_view line);

// Whether the program itself writes a preference of this name: the catalog's
// names and the two markers.
bool IsOwnPreference(std::string_view name);

// What leaves prefs.js when user.js goes from `oldUserJs` to `newUserJs`.
struct StoredPreferencesCleanup {
    std::string bytes;                      // the new prefs.js
    std::vector<std::string> removedLines;  // the lines that leave it, without their line end
    bool Changed() const { return !removedLines.empty(); }
};

// Removes from `storedPreferences` (the text of prefs.js) every line of a
// preference that (a) the program writes, (b) the old user.js gave and the
// new one does not, and (c) prefs.js holds with the value the old user.js
// gave (NormalisedPreferenceValue on both sides; the last line of a name in
// a user.js counts, as for Didezuv). Every other byte is kept as it was: the
// header, the other lines, their order and their line ends. A line leaves
// together with its LF.
StoredPreferencesCleanup CleanStoredPreferences(std::string_view storedPreferences, std::string_view oldUserJs,
                                                std::string_view newUserJs);

}  // namespace zephrix
