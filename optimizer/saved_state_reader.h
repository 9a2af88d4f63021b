#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "optimizer/preference_format.h"
#include "optimizer/tweak_selection.h"
#include "platform/failure.h"

namespace zephrix {

// The digit after the last speed-mode marker in the preference file, 0 to 9;
// 0 when the file or the marker is missing or the character is no digit.
std::int16_t ReadSpeedMode(std::string path, Failure* failure = nullptr);

// The (up to) kTweakStateCodeLength characters after the last tweak marker; empty when the file
// or the marker is missing.
std::string ReadTweakStateCode(std::string path, Failure* failure = nullptr);

// Both markers, taken from one read of the preference file: a file that
// another process replaces meanwhile can never give one file's speed mode
// with another file's tweaks. The speed mode is as ReadSpeedMode gives it (0
// also for a character that is no digit), the code as ReadTweakStateCode
// gives it; a failed read gives 0 and an empty code. Lets the window process
// its pending messages once, after a read that worked.
struct SavedMarkers {
    std::int16_t speedMode = 0;
    std::string tweakStateCode;
};
SavedMarkers ReadSavedMarkers(std::string path, Failure* failure = nullptr);

// The same look-ups over a file's content, without touching any file.
std::string FindMarkerValue(std::string_view content, std::string_view key, std::size_t length);
// Both markers of a content already read, as ReadSavedMarkers gives them.
SavedMarkers FindSavedMarkers(std::string_view content);
// Whether the content holds either marker at all: a saved choice, even one
// whose value does not decode.
bool HoldsSavedMarkers(std::string_view content);

// A decoded state code: `count` leading items (0 to 7) carry a value. Items 0
// to 5 are the check states, item 6 the menu opening with the delay.
struct DecodedTweaks {
    TweakSelection selection;
    int count = 0;
};

DecodedTweaks DecodeTweakStateCode(std::string_view code);

}  // namespace zephrix
