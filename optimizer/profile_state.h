#pragma once

// What a profile's files tell without changing anything: whether Didezuv
// already runs with what user.js gives, and what user.def holds.

#include <string>
#include <string_view>

namespace zephrix {

// Whether Didezuv runs with what user.js gives now.
enum class InForce {
    kYes,          // Didezuv started after user.js was last written
    kAtNextStart,  // it has not started since (or runs since before the write): from its next start
    kCannotTell,   // the lock file's time cannot tell (no lock file; Windows), or there is no user.js
};

struct InForceState {
    InForce state = InForce::kCannotTell;
    std::string why;  // in words, for status
};

// The rule: Didezuv takes its lock at every start, and on POSIX systems the
// lock file's time (the later of .parentlock's and the `lock` link's) is the
// time of that start. A start later than user.js's last write means Didezuv
// read this user.js: in force. An earlier one, whether or not Didezuv runs
// now, means it has not read it yet: at its next start. `running`: another
// process holds the lock now.
InForceState ChoicesInForce(const std::string& userJsPath, const std::string& profileFolder, bool running);

// The same from the two times (LastWriteTime's units); pure.
InForceState ChoicesInForce(bool userJsFound, long long userJsWritten, bool startKnown, long long lastStart,
                            bool running);

// What user.def holds, told by its bytes.
enum class UserDefHolds {
    kNothing,       // nothing at all: there was no user.js when it was kept
    kUsersOwn,      // a user.js that the program did not write
    kSavedChoices,  // one the program wrote (it holds our markers)
};
UserDefHolds WhatUserDefHolds(std::string_view bytes);

// "an empty user.js" (the first Optimize keeps one where there was no
// user.js), "your own user.js (not written by this program)", "choices saved
// by this program".
std::string_view UserDefHoldsWords(UserDefHolds holds);

// A stable word for JSON: "nothing", "own-user-js", "saved-choices".
std::string_view UserDefHoldsKey(UserDefHolds holds);

}  // namespace zephrix
