#include "optimizer/tweak_selection.h"

#include <utility>

#include "optimizer/preference_catalog.h"

namespace zephrix {

const std::array<TweakRow, kTweakCount> kTweakTable = {{
    {"Disable blinking text", "browser.blink_allowed", "false", "true"},
    {"Show error message as web page", "browser.xul.error_pages.enabled", "true", "false"},
    {"Automatically complete addresses in the address bar", "browser.urlbar.autoFill", "true", "false"},
    {"Show button 'Load Address'", "browser.urlbar.hideGoButton", "false", "true"},
    {"Enable caching  over secure connection (SSL)", "browser.cache.disk_cache_ssl", "true", "false"},
    {"Optimize didezuv memory usage", "config.trim_on_minimize", "true", "false"},
}};

const std::array<const char*, 3> kSpeedModeCaptions = {
    "Fast (512 Kbps and Up, like DSL, cable or a better connection)",
    "Medium (Up to 512 Kbps, like slower DSL / Cable connections or double line ISDN connections.)",
    "Slow (analog 57 Kbps modem or slower)",
};

std::string miscTweakBlock;

namespace {
constexpr const char* kTweakMarker = "didezuv.zephrix.misctweak";

void AppendLine(std::string& text, std::string_view name, std::string_view value) {
    text += "user_pref(\"";
    text += name;
    text += "\", ";
    text += value;
    text += ");\r\n";
}
}  // namespace

std::string BuildTweakValuesText(const CheckStates& states) {
    std::string text;
    for (int i = 0; i < kTweakCount; ++i) {
        if (i > 0) text += ':';
        const TweakRow& row = kTweakTable[static_cast<std::size_t>(i)];
        text += states[static_cast<std::size_t>(i)] == kChecked ? row.valueWhenChecked : row.valueWhenUnchecked;
    }
    return text;
}

std::string BuildMenuDelayText(std::int32_t delayValue) { return ":" + std::to_string(delayValue); }

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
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
            if (field.size() < 5) code.append(5 - field.size(), '0');
            code += field;
        }
    }
    return code;
}

bool BuildMiscTweakBlock(std::string selectionText) {
    const std::vector<std::string_view> fields = SplitFields(selectionText);
    if (fields.size() < static_cast<std::size_t>(kTweakCount + 1)) return false;
    std::string block;
    for (int i = 0; i < kTweakCount; ++i) {
        AppendLine(block, kTweakTable[static_cast<std::size_t>(i)].preference, fields[static_cast<std::size_t>(i)]);
    }
    AppendLine(block, kMenuDelayPreference, fields[kTweakCount]);
    AppendLine(block, kTweakMarker, BuildTweakStateCode(selectionText));
    miscTweakBlock = std::move(block);
    return true;
}

}  // namespace zephrix
