#include "cli/json_output.h"

#include <string>

namespace zephrix::cli {

nlohmann::json ChoicesJson(const Choices& choices) {
    nlohmann::json tweaks = nlohmann::json::object();
    for (std::size_t i = 0; i < static_cast<std::size_t>(kTweakCount); ++i) {
        const CheckState state = choices.checkStates[i];
        tweaks[std::string(kTweakNames[i])] = state == kChecked ? "on" : (state == kGrayed ? "grayed" : "off");
    }
    nlohmann::json result = nlohmann::json::object();
    result["mode"] = std::string(kModeNames[static_cast<std::size_t>(choices.speedMode)]);
    result["tweaks"] = tweaks;
    if (choices.clickOnly) {
        result["menu"] = "click";
    } else {
        result["menu"] = choices.sliderValue;
    }
    return result;
}

nlohmann::json FailureJson(const Failure& failure) {
    return {{"what", failure.what}, {"path", failure.path}, {"reason", failure.reason}};
}

}  // namespace zephrix::cli
