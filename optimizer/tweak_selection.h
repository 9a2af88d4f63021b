#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zephrix {

// 0 Fast, 1 Medium, 2 Slow: also the index of the speed controls and the digit
// of the speed-mode marker.
using SpeedMode = std::int16_t;
inline constexpr SpeedMode kFast = 0;
inline constexpr SpeedMode kMedium = 1;
inline constexpr SpeedMode kSlow = 2;

// A check box's state: 0 unchecked, 1 checked, 2 grayed. Only 1 counts as checked.
using CheckState = std::int16_t;
inline constexpr CheckState kUnchecked = 0;
inline constexpr CheckState kChecked = 1;
inline constexpr CheckState kGrayed = 2;

inline constexpr int kTweakCount = 6;
using CheckStates = std::array<CheckState, kTweakCount>;

// The delay value that means "open menus only via mouse click".
inline constexpr std::int32_t kClickOnlyDelay = 65000;

// The six tweaks, the menu opening and the menu delay (in milliseconds; it
// counts only when menus open automatically).
struct TweakSelection {
    CheckStates checkStates{};
    bool clickOnly = true;
    std::int32_t menuDelay = 0;
    friend bool operator==(const TweakSelection&, const TweakSelection&) = default;
};

// One row of the tweak table.
struct TweakRow {
    const char* caption;
    const char* preference;
    const char* valueWhenChecked;
    const char* valueWhenUnchecked;
};
extern const std::array<TweakRow, kTweakCount> kTweakTable;

// The speed modes' captions, by SpeedMode.
extern const std::array<const char*, 3> kSpeedModeCaptions;

// The miscellaneous-tweaks block of the last BuildMiscTweakBlock that
// completed; empty until the first.
extern std::string miscTweakBlock;

// The six preference values, "true" or "false", joined by ":".
std::string BuildTweakValuesText(const CheckStates& states);

// ":" followed by the delay value in decimal (":65000" for click-only).
std::string BuildMenuDelayText(std::int32_t delayValue);

// Splits at every ":", keeping empty fields; an empty text gives no fields.
std::vector<std::string_view> SplitFields(std::string_view text);

// The state code of a selection text: "1:" for "true", "0:" for "false", any
// other field left-padded with "0" to five characters.
std::string BuildTweakStateCode(std::string_view selectionText);

// Builds the eight-line block from a seven-field selection text (six values,
// then the delay value) and puts it in miscTweakBlock. A text with fewer than
// seven fields leaves miscTweakBlock as it was; the result says whether the
// block was replaced.
bool BuildMiscTweakBlock(std::string selectionText);

}  // namespace zephrix
