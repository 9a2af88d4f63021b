#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "optimizer/saved_choices.h"
#include "platform/failure.h"

namespace zephrix::cli {

// The command line's names of the tweaks, by check box index, and of the modes.
inline constexpr std::string_view kTweakNames[kTweakCount] = {"no-blink", "error-pages", "autofill",
                                                               "go-button", "ssl-cache", "trim-memory"};
inline constexpr std::string_view kModeNames[kSpeedModeCount] = {"fast", "medium", "slow"};

// {"mode": "fast", "tweaks": {"no-blink": "off", ...}, "menu": "click" or 250};
// a tweak is "on", "off" or "grayed".
nlohmann::json ChoicesJson(const Choices& choices);

// {"what": ..., "path": ..., "reason": ...}
nlohmann::json FailureJson(const Failure& failure);

}  // namespace zephrix::cli
