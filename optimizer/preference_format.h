#pragma once

// The preference file's format: how one preference line is written and the
// two marker preferences through which the program finds its own choices
// again. The writer, the block builder, the readers and the tests all take
// these from here.

#include <string>
#include <string_view>

namespace zephrix {

// The speed-mode marker holds the speed mode's one digit; the tweak marker
// holds the tweak state code.
inline constexpr std::string_view kSpeedModeKey = "didezuv.zephrix.speedmode";
inline constexpr std::string_view kTweakMarkerKey = "didezuv.zephrix.misctweak";

// Every line of the file ends in CR LF, but the last one, the speed-mode
// marker, which has no line end at all.
inline constexpr std::string_view kLineEnd = "\r\n";

// user_pref("name", value); with no line end. The value is written bare:
// strings would carry their own quotes.
inline std::string PreferenceText(std::string_view name, std::string_view value) {
    std::string text;
    text.reserve(name.size() + value.size() + 16);
    text += "user_pref(\"";
    text += name;
    text += "\", ";
    text += value;
    text += ");";
    return text;
}

// The preference line: PreferenceText followed by CR LF.
inline std::string PreferenceLine(std::string_view name, std::string_view value) {
    std::string line = PreferenceText(name, value);
    line += kLineEnd;
    return line;
}

}  // namespace zephrix
