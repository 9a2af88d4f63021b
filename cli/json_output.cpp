/*
 * Builds the JSON pieces the command line reports: choices, failures and paths. PathJson checks a
 * path with IsValidUtf8 first. Only when that fails does it walk the path again with
 * Utf8SequenceLength to escape the bad bytes.
 */
#include "cli/json_output.h"

#include <string>

namespace zephrix::cli {

// A state other than kChecked or kGrayed shows as off. The menu is either the string "click" or
// the slider's number, so readers must accept both types.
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

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range depends on the lead byte. E0 and F0 raise its low end to refuse
    // overlong forms, and F4 lowers its high end so that nothing above U+10FFFF passes. For
    // example, E0 80 80 fails because 80 is below A0.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text counts as invalid instead of being read past the
    // end.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace

nlohmann::json PathJson(const std::string& path) {
    if (IsValidUtf8(path)) return path;
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = Utf8SequenceLength(path, i);
        // A backslash is escaped here even though it is valid, so that a literal \x in a name
        // cannot pass for an escape. For example, the bytes a, FF and a backslash give a\xFF\x5C.
        if (length == 0 || path[i] == '\\') {
            const auto byte = static_cast<unsigned char>(path[i]);
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
            ++i;
        } else {
            text.append(path, i, length);
            i += length;
        }
    }
    return text;
}

// The path goes through PathJson, so a failure about an undecodable file name still gives a valid
// JSON string.
nlohmann::json FailureJson(const Failure& failure) {
    return {{"what", std::string(KindWord(failure.kind))},
            {"message", failure.Describe()},
            {"path", PathJson(failure.path)},
            {"reason", failure.reason}};
}

}  // namespace zephrix::cli
