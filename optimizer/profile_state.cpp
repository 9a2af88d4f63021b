/*
 * Tells from file times whether Didezuv has read the current user.js, and sorts what a kept
 * user.def holds into three kinds with user-facing words and a stable JSON key. The path-based
 * ChoicesInForce only gathers the two times through the platform layer and hands them to the pure
 * overload.
 */
#include "optimizer/profile_state.h"

#include "optimizer/saved_choices.h"
#include "platform/platform.h"

namespace zephrix {

InForceState ChoicesInForce(bool userJsFound, long long userJsWritten, bool startKnown, long long lastStart,
                            bool running) {
    // The checks run in order: no user.js first, then an unknown start, and only then are the
    // times compared.
    if (!userJsFound) return {InForce::kCannotTell, "there is no user.js"};
    if (!startKnown) {
        return {InForce::kCannotTell,
                "Didezuv's lock file does not tell when it last started: there is none, or its time is not the start"};
    }
    // The start must be strictly later: a start at the same time as the write gives kAtNextStart.
    if (lastStart > userJsWritten) return {InForce::kYes, "Didezuv started after user.js was last written"};
    if (running) {
        return {InForce::kAtNextStart, "Didezuv runs since before user.js was last written: from its next start"};
    }
    return {InForce::kAtNextStart, "Didezuv has not started since user.js was last written: from its next start"};
}

InForceState ChoicesInForce(const std::string& userJsPath, const std::string& profileFolder, bool running) {
    long long written = 0;
    long long start = 0;
    // user.js counts as found only when it exists and its write time could be read.
    const bool found = platform::FileExists(userJsPath) && platform::LastWriteTime(userJsPath, written);
    const bool known = platform::LastProfileStart(profileFolder, start);
    return ChoicesInForce(found, written, known, start, running);
}

UserDefHolds WhatUserDefHolds(std::string_view bytes) {
    if (bytes.empty()) return UserDefHolds::kNothing;
    return HoldsSavedChoices(bytes) ? UserDefHolds::kSavedChoices : UserDefHolds::kUsersOwn;
}

std::string_view UserDefHoldsWords(UserDefHolds holds) {
    switch (holds) {
        case UserDefHolds::kNothing: return "an empty user.js";
        case UserDefHolds::kUsersOwn: return "your own user.js (not written by this program)";
        case UserDefHolds::kSavedChoices: return "choices saved by this program";
    }
    // Reached only for a value outside the enum's three members, and gives an empty view.
    return {};
}

std::string_view UserDefHoldsKey(UserDefHolds holds) {
    switch (holds) {
        case UserDefHolds::kNothing: return "nothing";
        case UserDefHolds::kUsersOwn: return "own-user-js";
        case UserDefHolds::kSavedChoices: return "saved-choices";
    }
    return {};
}

}  // namespace zephrix
