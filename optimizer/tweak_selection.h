#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/preference_format.h"

namespace zephrix {

// 0 Fast, 1 Medium, 2 Slow: also the index of the speed controls and the digit
// of the speed-mode marker.
using SpeedMode = std::int16_t;
inline constexpr SpeedMode kFast = 0;
inline constexpr SpeedMode kMedium = 1;
inline constexpr SpeedMode kSlow = 2;
inline constexpr int kSpeedModeCount = 3;

// True for the three speed modes; any other number names none.
constexpr bool IsSpeedMode(std::int32_t mode) { return mode >= kFast && mode <= kSlow; }

// A check box's state: 0 unchecked, 1 checked, 2 grayed. Only 1 counts as checked.
using CheckState = std::int16_t;
inline constexpr CheckState kUnchecked = 0;
inline constexpr CheckState kChecked = 1;
inline constexpr CheckState kGrayed = 2;

inline constexpr int kTweakCount = 6;
using CheckStates = std::array<CheckState, kTweakCount>;

// The delay value that means "open menus only via mouse click".
inline constexpr std::int32_t kClickOnlyDelay = 65000;

// The range of an automatic menu delay, in milliseconds: the slider's range,
// and what the command-line tool accepts.
inline constexpr std::int32_t kMinMenuDelay = 0;
inline constexpr std::int32_t kMaxMenuDelay = 1200;

// The preference that holds the menu delay.
inline constexpr std::string_view kMenuDelayPreference = "ui.submenuDelay";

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

// The six tweaks, by check box index: the caption the window and the
// command-line tool show, the preference and its two values.
inline constexpr std::array<TweakRow, kTweakCount> kTweakTable = {{
    {"Disable blinking text", "browser.blink_allowed", "false", "true"},
    {"Show error message as web page", "browser.xul.error_pages.enabled", "true", "false"},
    {"Automatically complete addresses in the address bar", "browser.urlbar.autoFill", "true", "false"},
    {"Show button 'Load Address'", "browser.urlbar.hideGoButton", "false", "true"},
    {"Enable caching  over secure connection (SSL)", "browser.cache.disk_cache_ssl", "true", "false"},
    {"Optimize didezuv memory usage", "config.trim_on_minimize", "true", "false"},
}};

// A row whose checked box writes "false": its state code field reads "0" for
// a checked box, so the decoder flips it back.
constexpr bool IsInverted(const TweakRow& row) { return std::string_view(row.valueWhenChecked) == "false"; }

// The speed modes' captions, by SpeedMode.
inline constexpr std::array<const char*, kSpeedModeCount> kSpeedModeCaptions = {
    "Fast (512 Kbps and Up, like DSL, cable or a better connection)",
    "Medium (Up to 512 Kbps, like slower DSL / Cable connections or double line ISDN connections.)",
    "Slow (analog 57 Kbps modem or slower)",
};

// The tweak state code: one "1:" or "0:" per tweak, then the delay value
// left-padded with "0" to five digits (a longer value is written whole).
// Its length when the delay fits five digits, as every delay the program
// writes does: 6 * 2 + 5 = 17 characters.
inline constexpr std::size_t kDelayCodeWidth = 5;
inline constexpr std::size_t kTweakStateCodeLength = kTweakCount * 2 + kDelayCodeWidth;

// The six preference values, "true" or "false", joined by ":".
std::string BuildTweakValuesText(const CheckStates& states);

// ":" followed by the delay value in decimal (":65000" for click-only).
std::string BuildMenuDelayText(std::int32_t delayValue);

// Splits at every ":", keeping empty fields; an empty text gives no fields.
std::vector<std::string_view> SplitFields(std::string_view text);

// The state code of a selection text: "1:" for "true", "0:" for "false", any
// other field left-padded with "0" to five characters.
std::string BuildTweakStateCode(std::string_view selectionText);

// The miscellaneous-tweaks block of a seven-field selection text (six values,
// then the delay value): a line for each tweak, the menu delay line and the
// tweak marker with the text's state code. Fields after the seventh only go
// into the state code. Nothing for a text with fewer than seven fields.
std::optional<std::string> ComposeMiscTweakBlock(std::string_view selectionText);

// The window's road to the writers: the block of the last BuildMiscTweakBlock
// that completed, empty until the first. ApplySpeedMode and the three
// Write...Profile operations write it. Other callers pass a block of their
// own to the pure functions instead (ComposeMiscTweakBlock,
// ComposeUserJs, WritePreferenceFile).
extern std::string miscTweakBlock;

// Puts ComposeMiscTweakBlock(selectionText) in miscTweakBlock. A text with
// fewer than seven fields leaves miscTweakBlock as it was; the result says
// whether the block was replaced.
bool BuildMiscTweakBlock(std::string selectionText);

}  // namespace zephrix
