#pragma once

#include <span>
#include <string_view>

#include "optimizer/tweak_selection.h"

namespace zephrix {

// One preference line of a speed mode's fixed block: its name and bare value.
struct PreferenceSetting {
    const char* name;
    const char* value;
};

// The fixed block of a mode, in the order the file holds it; empty for any
// other value than 0, 1 and 2.
std::span<const PreferenceSetting> SpeedModeSettings(SpeedMode mode);

// Every preference the writer can write, with one line on what it does.
struct PreferenceInfo {
    const char* name;
    const char* description;
};
std::span<const PreferenceInfo> PreferenceCatalog();

// The line on what the preference does; empty for a name the catalog lacks.
std::string_view DescribePreference(std::string_view name);

}  // namespace zephrix
