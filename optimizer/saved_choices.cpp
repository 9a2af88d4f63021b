/*
 * Builds the window's Choices from a preference file's markers, and turns Choices back into
 * selection text. LoadSavedChoices takes both markers from one read. ChoicesFromMarkers then lays
 * the saved speed mode and the decoded code over the design-time state.
 */
#include "optimizer/saved_choices.h"

#include <algorithm>

#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"

namespace zephrix {

SpeedMode UsableSpeedMode(std::int16_t savedMode) {
    return IsSpeedMode(savedMode) ? savedMode : kFast;
}

std::int32_t ClampMenuDelay(std::int32_t delay) { return std::clamp(delay, kMinMenuDelay, kMaxMenuDelay); }

Choices LoadSavedChoices(const std::string& path, Failure* failure) {
    Failure readFailure;
    const SavedMarkers saved = ReadSavedMarkers(path, &readFailure);
    // A missing file is no failure here, it simply holds no saved choices; a
    // file that is there (or may be) but cannot be read is one.
    if (failure != nullptr && readFailure && readFailure.kind != FailureKind::kMissing) {
        *failure = readFailure;
    }
    return ChoicesFromMarkers(saved);
}

Choices ChoicesFromMarkers(const SavedMarkers& saved) {
    Choices choices = DesignTimeChoices();
    choices.speedMode = UsableSpeedMode(saved.speedMode);
    const std::string& code = saved.tweakStateCode;
    if (code.empty()) return choices;
    const DecodedTweaks decoded = DecodeTweakStateCode(code);
    // Only the leading items that decoded are taken. Boxes after the first bad item keep their
    // design-time state.
    for (int k = 0; k < kTweakCount && k < decoded.count; ++k) {
        choices.checkStates[static_cast<std::size_t>(k)] = decoded.selection.checkStates[static_cast<std::size_t>(k)];
    }
    // The menu opening is applied only when all items, the delay included, decoded. With
    // click-only, the slider keeps its design-time value.
    if (decoded.count == kTweakCount + 1) {
        choices.clickOnly = decoded.selection.clickOnly;
        if (!choices.clickOnly) choices.sliderValue = ClampMenuDelay(decoded.selection.menuDelay);
    }
    return choices;
}

std::string SelectionText(const Choices& choices) {
    // With click-only, the delay field carries kClickOnlyDelay, while sliderValue stays stored in
    // Choices.
    return BuildTweakValuesText(choices.checkStates) +
           BuildMenuDelayText(choices.clickOnly ? kClickOnlyDelay : choices.sliderValue);
}

}  // namespace zephrix
