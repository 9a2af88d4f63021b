#pragma once

#include <cstddef>
#include <string>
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

// A path as a JSON string. A path that is valid UTF-8 is given as it is. One
// that is not (a POSIX file name may hold any bytes) is given with every byte
// that is not part of a valid UTF-8 sequence, and every backslash, written as
// the four characters "\xNN" (two upper-case hex digits), so that the bytes
// of the real name can be recovered from it.
nlohmann::json PathJson(const std::string& path);

// The biggest file whose bytes a JSON result holds ("content" of a --dry-run):
// the object is made in memory, a bigger file would cost its size several
// times over. Text output streams the bytes of a file of any size.
inline constexpr std::size_t kJsonContentLimit = 4 * 1024 * 1024;

// {"what": the kind's stable word, "message": the one line, "path": ..., "reason": ...}
nlohmann::json FailureJson(const Failure& failure);

}  // namespace zephrix::cli
