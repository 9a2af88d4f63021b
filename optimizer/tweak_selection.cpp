/*
 * Converts a CheckStates array into colon-separated selection text, that text into a padded tweak
 * state code, and composes the preference block for the tweaks. BuildMiscTweakBlock changes the
 * shared miscTweakBlock only when composing succeeds.
 */
#include "optimizer/tweak_selection.h"

#include <utility>

namespace zephrix {

std::string miscTweakBlock;

std::string BuildTweakValuesText(const CheckStates& states) {
    std::string text;
    for (int i = 0; i < kTweakCount; ++i) {
        if (i > 0) text += ':';
        const TweakRow& row = kTweakTable[static_cast<std::size_t>(i)];
        // Any state but kChecked, grayed included, writes the row's unchecked value.
        text += states[static_cast<std::size_t>(i)] == kChecked ? row.valueWhenChecked : row.valueWhenUnchecked;
    }
    return text;
}

std::string BuildMenuDelayText(std::int32_t delayValue) { return ":" + std::to_string(delayValue); }

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    // Empty text gives no field. Otherwise n colons give n+1 fields, so "a::" gives "a", "" and
    // "".
    if (text.empty()) return fields;
    for (;;) {
        const std::size_t colon = text.find(':');
        fields.push_back(text.substr(0, colon));
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return fields;
}

std::string BuildTweakStateCode(std::string_view selectionText) {
    std::string code;
    for (const std::string_view field : SplitFields(selectionText)) {
        if (field == "true") {
            code += "1:";
        } else if (field == "false") {
            code += "0:";
        } else {
            // Other fields are left-padded with zeros to kDelayCodeWidth, with no colon after
            // them. A field already that wide is kept as it is.
            if (field.size() < kDelayCodeWidth) code.append(kDelayCodeWidth - field.size(), '0');
            code += field;
        }
    }
    return code;
}

std::optional<std::string> ComposeMiscTweakBlock(std::string_view selectionText) {
    const std::vector<std::string_view> fields = SplitFields(selectionText);
    // Extra fields beyond the tweak fields and the delay give no preference line but still reach
    // the state code.
    if (fields.size() < static_cast<std::size_t>(kTweakCount + 1)) return std::nullopt;
    std::string block;
    for (int i = 0; i < kTweakCount; ++i) {
        block += PreferenceLine(kTweakTable[static_cast<std::size_t>(i)].preference, fields[static_cast<std::size_t>(i)]);
    }
    block += PreferenceLine(kMenuDelayPreference, fields[kTweakCount]);
    block += PreferenceLine(kTweakMarkerKey, BuildTweakStateCode(selectionText));
    return block;
}

bool BuildMiscTweakBlock(std::string selectionText) {
    std::optional<std::string> block = ComposeMiscTweakBlock(selectionText);
    // On failure, the earlier block stays in miscTweakBlock.
    if (!block) return false;
    miscTweakBlock = std::move(*block);
    return true;
}

}  // namespace zephrix
