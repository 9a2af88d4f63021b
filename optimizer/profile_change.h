#pragma once

// Every change of a profile's user.js (Optimize, restore) goes one way, in
// three steps (and the lock):
//
//  1. ReadProfile reads the profile once: whether Didezuv runs with it (its
//     own profile lock; the real run takes that lock and holds it until the
//     change is applied, so Didezuv cannot start in between), user.js,
//     user.def and prefs.js, and what a replacement of each would meet.
//  2. PlanChange, a pure function of what was read and what is asked, makes
//     the plan: the new user.js bytes or none, the user's own user.js to keep
//     first, the prefs.js lines that leave, and every refusal with its kind.
//     The previews (--dry-run, --diff, --check) show this plan; the real run
//     applies this very plan, so both give the same result.
//  3. ApplyChange writes exactly what the plan says, in this order: the
//     user's own user.js kept, the record's new entries (prefs.def),
//     prefs.js, user.js, the record without the entries given back.
//
// What a change takes with it:
//  - While Didezuv runs with the profile nothing is written, unless the
//    caller says to write user.js anyway; prefs.js is then left alone
//    (Didezuv rewrites it when it ends; the new user.js counts from its next
//    start).
//  - A user.js that is not ours (none of our two markers in it) is never
//    replaced unless its bytes are kept first: as user.def when there is none
//    (at the first Optimize the original state is always kept that way, an
//    empty user.def standing for no user.js), else beside user.def under a
//    dated name, unless user.def already holds the same bytes.
//  - The user's own prefs.js line for each preference our user.js takes
//    over is recorded in prefs.def, and given back when the preference leaves
//    our user.js; a preference with no such entry leaves prefs.js where it
//    holds the old user.js's value (prefs_js.h).
//
// Why prefs.js comes before user.js: cut off between the two, the old user.js
// is still there and gives its values again at Didezuv's next start, so the
// profile is where it was, and the next run finds the same lines to take
// back. The other order would leave the stale lines in prefs.js for good,
// with no old user.js left to recognise them by. A prefs.js that cannot be
// read or written never stops the user.js change; it is reported on its own.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/preference_statements.h"
#include "platform/failure.h"
#include "platform/platform.h"

namespace zephrix {

// What Didezuv's lock tells, and what the window and the command-line tool
// say while Didezuv runs.
inline constexpr const char* kDidezuvRunningText =
    "Didezuv is running with this profile. Close Didezuv, then press Retry.";
// The action of a failure of prefs.js, which never stops the user.js change.
inline constexpr const char* kPrefsJsAction = "Could not take our old values out of Didezuv's prefs.js";

// The files of a profile, by the names Didezuv and the program give them.
struct ProfileFiles {
    std::string folder;
    std::string userJs;
    std::string userDef;  // beside user.js: everything up to its last ".", then "def"
    std::string prefsJs;
    std::string prefsDef;  // the record of the user's own prefs.js lines
};
ProfileFiles ProfileFilesOf(const std::string& userJsPath);

// The folder that holds the file at `path`.
std::string FolderOfFile(const std::string& path);

// One file as it was read.
struct FileRead {
    enum class State : std::uint8_t { kMissing, kPresent, kUnreadable };
    State state = State::kMissing;
    std::string bytes;    // kPresent: the whole file
    Failure unreadable;   // kUnreadable: why (not a file, no access, too large ...)
    Failure unwritable;   // what a replacement of it would meet first; empty: none known
    bool Present() const { return state == State::kPresent; }
};

// The profile as one read found it.
struct ProfileSnapshot {
    ProfileFiles files;
    bool running = false;  // another process holds Didezuv's lock
    FileRead userJs;
    FileRead userDef;
    FileRead prefsJs;
    FileRead prefsDef;
};

// Reads the profile of the user.js at `userJsPath`. With `lock`, Didezuv's
// lock is taken (only where its lock file is there) and stays in `lock`
// until it is released; without, it is only looked at (the previews).
ProfileSnapshot ReadProfile(const std::string& userJsPath, platform::ProfileLock* lock);

enum class ChangeKind : std::uint8_t { kOptimize, kRestore };

// "2026-12-13T101500Z": a moment in UTC, as a part of a file name on every
// system.
std::string KeepStamp(std::chrono::system_clock::time_point when);

// Where the user's own user.js is kept when user.def cannot take it:
// "user.js.kept-" and the stamp, in the profile folder.
std::string KeptUserJsPath(const ProfileFiles& files, const std::string& stamp);

struct ChangeRequest {
    ChangeKind kind = ChangeKind::kOptimize;
    // When the change is made, as KeepStamp gives it: it names the copy of a
    // user's own user.js kept beside user.def.
    std::string keepStamp = KeepStamp(std::chrono::system_clock::now());
    std::string newUserJs;        // kOptimize: what user.js is to hold (kRestore: user.def's bytes)
    bool force = false;           // write user.js also while Didezuv runs (prefs.js is left alone)
    bool overwriteUnread = false; // the user agreed to write over a user.js that could not be read
};

// What a change will do. Its views refer into the snapshot and the request
// it was made from, which must outlive it.
struct ChangePlan {
    ChangeKind kind = ChangeKind::kOptimize;
    ProfileFiles files;
    Failure refusal;           // the change is refused: nothing is written
    bool running = false;      // Didezuv runs (and the change goes on only because it was forced)
    // The new bytes of user.js; nullopt: user.js already holds them.
    std::optional<std::string_view> newUserJs;
    // Where the user.js that is not ours is kept first (its bytes, its
    // permissions): user.def, or beside it (KeptUserJsPath; another name is
    // taken when that one is there); empty: nothing is kept. A user.js that
    // could not be read (written over with the user's consent) is kept when
    // it can be copied at all: then a failed copy stops nothing.
    std::string keepUserJsAs;
    bool keepMayFail = false;
    bool keepNoUserJs = false;  // there is no user.js: an empty user.def stands for it
    // The changes of prefs.js (empty: it stays), the lines that leave it and
    // the user's own that come back.
    std::vector<TextEdit> prefsJsEdits;
    std::vector<std::string> removedFromPrefsJs;
    std::vector<std::string> restoredToPrefsJs;
    // prefs.js could not be read, or will not take the new bytes: told on its
    // own (the user.js change goes on, the lines stay until a run that can).
    Failure prefsJsProblem;
    // The record's text before prefs.js is written (new entries) and after
    // user.js is (entries given back gone; empty: the record goes);
    // nullopt: it stays as it is.
    std::optional<std::string> recordBefore;
    std::optional<std::string> recordAfter;

    // Nothing to write: user.js already holds the new bytes, no line has to
    // leave prefs.js or come back, and the record stays.
    bool NothingToDo() const {
        return !refusal && !newUserJs && prefsJsEdits.empty() && keepUserJsAs.empty() && !recordBefore && !recordAfter;
    }
};

ChangePlan PlanChange(const ProfileSnapshot& snapshot, const ChangeRequest& request);

// What a write did.
enum class WriteResult {
    kWritten,    // the file now holds the new bytes
    kUnchanged,  // it held exactly these bytes already and was left alone, its time included
    kFailed,     // nothing changed that is not told; *failure says why
};

// What else happened when user.js was (or was not) replaced.
struct ProfileChange {
    bool running = false;                     // Didezuv held the profile's lock
    std::string keptUserJsAs;                 // where the user's own user.js was kept; empty: nowhere
    bool keptNoUserJs = false;                // that is an empty user.def: there was no user.js
    std::vector<std::string> removedFromPrefsJs;  // the lines taken out of prefs.js
    std::vector<std::string> restoredToPrefsJs;   // the user's own lines put back
    Failure prefsJsFailure;                   // prefs.js (or the record) could not be read or written
};

// Writes what the plan says, in its order. kUnchanged when there is nothing
// to do; kFailed with *failure filled for a refusal (nothing written) or a
// write that failed (what was written before it is in *change). `prefsJs`
// is the text prefs.js had when the plan was made (the snapshot's), which
// its edits refer to.
WriteResult ApplyChange(const ChangePlan& plan, std::string_view prefsJs, ProfileChange& change, Failure* failure);

// Read, plan and apply, under Didezuv's lock.
WriteResult ChangeProfile(const std::string& userJsPath, const ChangeRequest& request, ProfileChange& change,
                          Failure* failure);

// True when user.js holds neither of our markers but something else: a
// file of the user's own.
bool IsUsersOwnUserJs(std::string_view bytes);

}  // namespace zephrix
