#pragma once

// The one way user.js is replaced, by Optimize and by restore alike, with
// what has to go with it:
//
//  1. Didezuv's own profile lock is taken first (only where its lock file is
//     there) and held until both files are written, so Didezuv cannot start
//     in between. When another process holds it, Didezuv runs with the
//     profile: nothing is written, unless the caller says to write user.js
//     anyway, and then prefs.js is left alone (Didezuv rewrites it when it
//     ends; the new user.js counts from its next start).
//  2. A user.js of the user's own (none of our two markers in it, something
//     in it) with no user.def beside it is kept as user.def first, with the
//     same bytes and permissions, when the caller asks for that (Optimize).
//  3. The preferences that the old user.js gave and the new one does not are
//     taken back out of prefs.js (stored_preferences.h).
//  4. user.js is replaced.
//
// Why prefs.js comes before user.js: cut off between the two, the old user.js
// is still there and gives its values again at Didezuv's next start, so the
// profile is where it was, and the next run finds the same lines to take
// back. The other order would leave the stale lines in prefs.js for good,
// with no old user.js left to recognise them by. A prefs.js that cannot be
// read or written never stops the user.js change; it is reported on its own.

#include <functional>
#include <string>
#include <vector>

#include "optimizer/preference_writer.h"
#include "optimizer/stored_preferences.h"
#include "platform/failure.h"

namespace zephrix {

// The `what` of the failure when Didezuv runs with the profile.
inline constexpr const char* kDidezuvRunningWhat = "running";
// What the window and the command-line tool say then.
inline constexpr const char* kDidezuvRunningText =
    "Didezuv is running with this profile. Close Didezuv, then press Retry.";
// The `what` of a prefs.js that could not be cleaned up.
inline constexpr const char* kStoredPreferencesWhat = "Could not take our old values out of Didezuv's prefs.js";

enum class IfRunning {
    kStop,          // write nothing
    kWriteUserJs,   // write user.js anyway, leave prefs.js alone
};

// What else happened when user.js was (or was not) replaced.
struct ProfileChange {
    bool running = false;                         // Didezuv held the profile's lock
    bool backedUp = false;                        // the user's own user.js was kept as user.def
    std::vector<std::string> removedFromStored;   // the lines taken out of prefs.js
    Failure storedFailure;                        // prefs.js could not be read or written (`what` empty: fine)
};

// How user.js gets its new bytes: true, or false with the system's words.
using PreferenceFileWrite = std::function<bool(Failure* failure)>;

struct ProfileChangeRequest {
    std::string path;            // user.js
    std::string newBytes;        // what user.js holds afterwards
    PreferenceFileWrite write;   // writes them (into `path`, the safe way)
    std::string failureWhat;     // the `what` of a failed write
    std::string failurePath;     // and its path; empty: `path`
    bool keepUsersOwnFile = false;
    IfRunning ifRunning = IfRunning::kStop;
};

// Runs steps 1 to 4 above. kUnchanged when user.js already held the new
// bytes (nothing is written then, prefs.js included). On kFailed *failure
// says why: kDidezuvRunningWhat when Didezuv runs, else the request's
// failureWhat or the backup's failure.
WriteResult ChangeProfile(const ProfileChangeRequest& request, ProfileChange& change, Failure* failure);

// What ChangeProfile would make of prefs.js, told without writing anything
// (for the previews): *stored gets its bytes now, the result its bytes then
// and the lines that leave. A missing prefs.js gives nothing; one that
// cannot be read fills *failure.
StoredPreferencesCleanup PreviewStoredPreferences(const std::string& path, const std::string& newBytes,
                                                  std::string* stored, Failure* failure);

// True when user.js holds neither of our markers but something else: a
// file of the user's own.
bool IsUsersOwnPreferenceFile(const std::string& bytes);

// The folder that holds the file at `path`.
std::string FolderOfFile(const std::string& path);

}  // namespace zephrix
