#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "optimizer/preference_format.h"
#include "optimizer/profile_change.h"
#include "optimizer/tweak_selection.h"
#include "platform/failure.h"

namespace zephrix {

// The message shown (the window) or printed (the command-line tool) after
// the preference file was written in full.
inline constexpr const char* kOptimizedMessage = "Your didezuv has been optimized successfuly";

// The fixed speed-profile block of a mode (0, 1 or 2), every line ending in CR LF.
std::string SpeedProfileBlock(SpeedMode mode);

// user_pref("didezuv.zephrix.speedmode", D); with no line end.
std::string SpeedModeMarker(SpeedMode mode);

// The whole new preference file for a mode: its block, the miscellaneous-
// tweaks block as given, the marker.
std::string ComposeUserJs(SpeedMode mode, std::string_view miscBlock);

// The one write of the preference file at `path` for a mode (0, 1 or 2; any
// other writes nothing and fails): ComposeUserJs(mode, miscBlock),
// through ChangeProfile (profile_change.h): under Didezuv's profile lock,
// a user.js of the user's own kept as user.def first, our old values taken
// back out of prefs.js. The old file is replaced in one step: on failure it
// keeps its bytes and no temporary file is left. A file that cannot be read
// is refused unless the user agreed to write over it; `force` writes also
// while Didezuv runs. A profile without a preference file gets one. After a
// write or an unchanged file the window's pending messages run once. *change
// (when given) tells what else happened.
struct WriteOptions {
    bool force = false;            // write user.js also while Didezuv runs
    bool overwriteUnread = false;  // the user agreed to write over a user.js that could not be read
};
WriteResult WritePreferenceFile(std::int32_t mode, const std::string& path, std::string_view miscBlock,
                                Failure* failure = nullptr, ProfileChange* change = nullptr,
                                WriteOptions options = {});

// Locates the default profile anew and writes its preference file for the
// mode with miscTweakBlock. True exactly when the file holds the new bytes
// (written, or unchanged). Any mode other than 0, 1 and 2, and a missing
// profile, write nothing and give false; so does a running Didezuv, and a
// profile of another user than the one the program runs for (kOtherUser, see
// platform::FolderIsOfCurrentUser).
bool ApplySpeedMode(std::int32_t mode, Failure* failure = nullptr, ProfileChange* change = nullptr,
                    WriteOptions options = {});

// WritePreferenceFile for one mode with miscTweakBlock; true unless it failed.
bool WriteFastProfile(std::string path, Failure* failure = nullptr);
bool WriteMediumProfile(std::string path, Failure* failure = nullptr);
bool WriteSlowProfile(std::string path, Failure* failure = nullptr);

}  // namespace zephrix
