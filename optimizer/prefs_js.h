#pragma once

// Didezuv's own preference store, prefs.js in the profile folder. Didezuv
// reads it at start and user.js on top of it, and while it runs it writes
// prefs.js anew with every preference that differs from its default: one
// `user_pref("name", value);` line each, LF line ends, sorted by name, under
// a comment header. So a value that our user.js gave is copied there and
// stays after our user.js stops giving it. Here is what takes it back out,
// as a pure function of the file texts (standard library only).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/preference_statements.h"

namespace zephrix {

// Whether the program itself writes a preference of this name: the catalog's
// names and the two markers.
bool IsOwnPreference(std::string_view name);

// ---- The record of the user's own values (prefs.def) -----------------------
//
// While our user.js gives a preference, Didezuv writes our value over the
// user's own line for it in prefs.js when it ends, and a value the user sets
// in Didezuv lasts only until its next start. So at the moment our user.js
// first gives a preference that the old user.js did not give, the statement
// prefs.js holds for it (or its absence) is the user's own, whatever its
// value, ours included. It is recorded then, in prefs.def beside user.def,
// and given back when the preference leaves our user.js (a mode switch, a
// tweak turned off, a restore): prefs.js's line for it becomes the recorded
// one, or goes when there was none, whatever value prefs.js holds by then;
// the entry then leaves the record. A preference with no entry (a profile
// tuned before the record existed) leaves by the older, value-matched rule
// (below); while prefs.js is written it is in the record as a
// give-back to no line, so that a prefs.js write that fails (user.js is
// replaced all the same) leaves it pending. Where prefs.js cannot be changed
// now (Didezuv runs, it cannot be read or cannot be written), the give-backs
// stay pending in the record and are done by the next run that can.

// Each of our preferences that our user.js took over: the statement prefs.js
// held for it then (`user_pref("name", value);`), or none.
using PrefsRecord = std::map<std::string, std::optional<std::string>, std::less<>>;

// The record's text: a comment header, then one line an entry, sorted by
// name: the statement, or `// none: "name"`. Only our own preferences are
// taken from it; anything else in it is ignored.
PrefsRecord ParsePrefsRecord(std::string_view text);
std::string FormatPrefsRecord(const PrefsRecord& record);

// What is known of prefs.js for a change.
struct PrefsJsInput {
    enum class State { kMissing, kReadable, kUnreadable };
    State state = State::kMissing;
    std::string_view text;     // kReadable
    bool changeable = false;   // it may be written now (Didezuv does not run, it takes a new file)
    bool didezuvRunning = false;
};

// What a change of user.js from `oldUserJs` to `newUserJs` does to prefs.js
// and to the record.
struct PrefsJsChange {
    std::vector<TextEdit> edits;              // on prefs.js, in order; empty: it stays as it is
    std::vector<std::string> removedLines;    // the lines that leave it, without their line end
    std::vector<std::string> restoredLines;   // the user's own lines that come back
    PrefsRecord recordDuring;  // the record while user.js is replaced: the new entries added
    PrefsRecord recordAfter;   // once prefs.js and user.js are written: the given-back entries gone
};

// `oldUserJs` is nullopt when user.js could not be read (nothing is taken
// for given by it then: every preference the new one gives is taken over).
//
// The older, value-matched rule, for a preference without an entry: its line
// leaves when (a) the program writes it, (b) the old user.js gave it and the
// new one does not, and (c) prefs.js holds it with the value the old user.js
// gave. Both files are read as Didezuv reads them (PreferenceStatementReader,
// preference_statements.h): a statement counts only when Didezuv surely
// applies it, so nothing in a comment and nothing that does not parse
// counts, values compare as Didezuv keeps them, and the last statement of a
// name in a user.js is the one that counts (when it is unsure, the name
// counts as not given by the old user.js and as given by the new one, and so
// does the part of its name before a NUL in it; a user.js that cannot be
// read to its end with certainty makes nothing leave).
//
// Whatever the rule, a line leaves (or is replaced) only when it holds that
// one statement and nothing else but blanks and a trailing comment; a line
// that also holds something else stays, and so does everything Didezuv may
// not apply. Every other byte is kept as it was: the header, the other
// lines, their order and their line ends. A line leaves together with its LF.
PrefsJsChange PlanPrefsJsChange(std::optional<std::string_view> oldUserJs, std::string_view newUserJs,
                                const PrefsJsInput& prefsJs, const PrefsRecord& record);

// The text with the edits made, as pieces: views into `text` and into the
// edits' replacements (which must outlive them), so that a big file is
// written without a second copy of it.
std::vector<std::string_view> EditedPieces(std::string_view text, const std::vector<TextEdit>& edits);

}  // namespace zephrix
