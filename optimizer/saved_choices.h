#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "optimizer/saved_state_reader.h"
#include "optimizer/tweak_selection.h"
#include "platform/failure.h"

namespace zephrix {

// Everything the window shows: the speed mode, the six boxes, the menu
// opening and the slider's value (kept also while menus open on click).
struct Choices {
    SpeedMode speedMode = kFast;
    CheckStates checkStates{kUnchecked, kUnchecked, kChecked, kChecked, kUnchecked, kUnchecked};
    bool clickOnly = true;
    std::int32_t sliderValue = 0;
    friend bool operator==(const Choices&, const Choices&) = default;
};

// The window's design-time state: Fast, boxes 2 and 3 checked, click-only,
// slider at 0.
inline Choices DesignTimeChoices() { return Choices{}; }

// A saved speed mode outside 0 to 2 (a hand-edited file) counts as Fast.
SpeedMode UsableSpeedMode(std::int16_t savedMode);

// A delay outside the slider's range is clamped to it.
std::int32_t ClampMenuDelay(std::int32_t delay);

// The choices the window shows at start for the preference file at `path`:
// the design-time state, the saved speed mode, then every item of the saved
// state code that decodes, both markers from one read of the file. When
// `failure` is given, it is filled if the file exists (or cannot be told
// missing) but could not be read; the choices are then the design-time ones.
Choices LoadSavedChoices(const std::string& path, Failure* failure = nullptr);

// The same from a file's content (nothing is read).
Choices SavedChoicesIn(std::string_view content);

// The choices the saved markers give: the design-time state, the saved speed
// mode, then every item of the saved state code that decodes.
struct SavedMarkers;
Choices ChoicesFrom(const SavedMarkers& saved);

// Whether a preference file holds a saved choice of ours: either of the two
// markers (a file without them is not the program's own).
bool HoldsSavedChoices(std::string_view content);

// The seven-field selection text of the choices ("true:false:...:65000").
std::string SelectionText(const Choices& choices);

}  // namespace zephrix
