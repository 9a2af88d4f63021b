#include "cli/explain.h"

#include <string>

#include "cli/json_output.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/tweak_selection.h"

namespace zephrix::cli {
namespace {

void Line(nlohmann::json& list, std::ostream& out, const std::string& choice, const std::string& name,
          const std::string& value) {
    const std::string description(DescribePreference(name));
    out << "  " << name << " = " << value << "\n      " << description << "\n";
    list.push_back({{"choice", choice}, {"name", name}, {"value", value}, {"description", description}});
}

}  // namespace

nlohmann::json ExplainChoices(const Choices& choices, std::ostream& out) {
    nlohmann::json list = nlohmann::json::array();
    const auto mode = static_cast<std::size_t>(choices.speedMode);
    out << "Speed mode " << kModeNames[mode] << ": " << kSpeedModeCaptions[mode] << "\n";
    for (const PreferenceSetting& setting : SpeedModeSettings(choices.speedMode)) {
        Line(list, out, "mode", setting.name, setting.value);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(kTweakCount); ++i) {
        const bool on = choices.checkStates[i] == kChecked;
        const TweakRow& row = kTweakTable[i];
        out << "Tweak " << kTweakNames[i] << " " << (on ? "on" : "off") << ": " << row.caption << "\n";
        Line(list, out, "tweak " + std::string(kTweakNames[i]), row.preference,
             on ? row.valueWhenChecked : row.valueWhenUnchecked);
    }
    if (choices.clickOnly) {
        out << "Menus click: open only via mouse click\n";
    } else {
        out << "Menus " << choices.sliderValue << ": open automatically after " << choices.sliderValue << " ms\n";
    }
    Line(list, out, "menu", std::string(kMenuDelayPreference),
         std::to_string(choices.clickOnly ? kClickOnlyDelay : choices.sliderValue));
    return list;
}

}  // namespace zephrix::cli
