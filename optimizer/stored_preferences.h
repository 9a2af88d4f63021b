#pragma once

// Didezuv's own preference store, prefs.js in the profile folder. Didezuv
// reads it at start and user.js on top of it, and while it runs it writes
// prefs.js anew with every preference that differs from its default: one
// `user_pref("name", value);` line each, LF line ends, sorted by name, under
// a comment header. So a value that our user.js gave is copied there and
// stays after our user.js stops giving it. Here is what takes it back out,
// as a pure function of the file texts (standard library only).

#include <string>
#include <string_view>
#include <vector>

namespace zephrix {

// prefs.js in the profile folder of the preference file at `preferenceFilePath`.
std::string StoredPreferencesPath(const std::string& preferenceFilePath);

// Whether the program itself writes a preference of this name: the catalog's
// names and the two markers.
bool IsOwnPreference(std::string_view name);

// What leaves prefs.js when user.js goes from `oldUserJs` to `newUserJs`.
struct StoredPreferencesCleanup {
    std::string bytes;                      // the new prefs.js
    std::vector<std::string> removedLines;  // the lines that leave it, without their line end
    bool Changed() const { return !removedLines.empty(); }
};

// Removes from `storedPreferences` (the text of prefs.js) the line of each
// statement that sets a preference that (a) the program writes, (b) the old
// user.js gave and the new one does not, and (c) prefs.js holds with the
// value the old user.js gave. Both files are read as Didezuv reads them
// (PreferenceStatementReader, preference_statements.h): a statement counts only when Didezuv surely
// applies it, so nothing in a comment and nothing that does not parse
// counts, values compare as Didezuv keeps them, and the last statement of a
// name in a user.js is the one that counts (when it is unsure, the name
// counts as not given by the old user.js and as given by the new one, and
// so does the part of its name before a NUL in it; a
// user.js that cannot be read to its end with certainty makes nothing
// leave). A line leaves only when it holds that one statement and nothing
// else but blanks and a trailing comment; a line that also holds something
// else stays, and so does everything Didezuv may not apply. Every other byte
// is kept as it was: the header, the other lines, their order and their
// line ends. A line leaves together with its LF.
StoredPreferencesCleanup CleanStoredPreferences(std::string_view storedPreferences, std::string_view oldUserJs,
                                                std::string_view newUserJs);

}  // namespace zephrix
