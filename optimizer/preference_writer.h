#pragma once

#include <cstdint>
#include <string>

#include "optimizer/preference_format.h"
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

// The whole new preference file for a mode: its block, miscTweakBlock, the marker.
std::string ComposePreferenceFile(SpeedMode mode);

// Locates the default profile anew and writes its preference file for the
// mode. True exactly when the file was written in full. Any mode other than
// 0, 1 and 2, and a missing profile, write nothing and give false.
bool ApplySpeedMode(std::int32_t mode, Failure* failure = nullptr);

// Write the preference file at `path` for one mode. The old file is replaced
// in one step: on failure it keeps its bytes and no temporary file is left.
// A profile without a preference file gets one.
bool WriteFastProfile(std::string path, Failure* failure = nullptr);
bool WriteMediumProfile(std::string path, Failure* failure = nullptr);
bool WriteSlowProfile(std::string path, Failure* failure = nullptr);

}  // namespace zephrix
