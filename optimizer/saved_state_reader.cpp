/*
 * Pulls the speed-mode and tweak markers out of user.js text, and decodes the tweak state code
 * into check states and a menu delay. The file readers read the whole file once and take the last
 * occurrence of each marker. Only after a read that worked do they let the window process pending
 * messages. DecodeTweakStateCode stops at the first item that fails, so count tells how many
 * leading items hold.
 */
#include "optimizer/saved_state_reader.h"

#include <charconv>
#include <utility>
#include <vector>

#include "optimizer/pending_messages.h"
#include "platform/platform.h"

namespace zephrix {
namespace {

bool ReadUserJs(const std::string& path, std::string& content, Failure* failure) {
    if (!platform::ReadWholeFile(path, content, failure)) {
        Explain(failure, "Could not read user.js", path);
        return false;
    }
    return true;
}

// A plain decimal integer with an optional minus sign, nothing around it.
template <typename Integer>
bool ParseInteger(std::string_view text, Integer& value) {
    // Empty text and a leading plus are rejected. The whole text must be consumed, so "12x" fails.
    if (text.empty() || text.front() == '+') return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

std::string FindMarkerValue(std::string_view content, std::string_view key, std::size_t length) {
    // Only the last occurrence counts. A key of 10 characters at offset 40 gives a value from
    // offset 53, cut short at the content's end.
    const std::size_t position = content.rfind(key);
    if (position == std::string_view::npos) return {};
    // Skip the closing double quote, the comma and the space after the name.
    const std::size_t start = position + key.size() + 3;
    if (start >= content.size()) return {};
    return std::string(content.substr(start, length));
}

std::int16_t ReadSpeedMode(std::string path, Failure* failure) {
    std::string content;
    if (!ReadUserJs(path, content, failure)) return 0;
    const std::size_t position = content.rfind(kSpeedModeKey);
    if (position != std::string::npos) {
        const std::string digit = FindMarkerValue(content, kSpeedModeKey, 1);
        // A marker followed by no character, or by one outside 0 to 9, reports a failure and gives
        // 0.
        if (digit.empty() || digit[0] < '0' || digit[0] > '9') {
            Report(failure, FailureKind::kSystem, "The speed-mode marker holds no digit", path, {});
            return 0;
        }
        // Messages are processed on both successful paths but not after a failure.
        ProcessPendingMessages();
        return static_cast<std::int16_t>(digit[0] - '0');
    }
    ProcessPendingMessages();
    return 0;
}

std::string ReadTweakStateCode(std::string path, Failure* failure) {
    std::string content;
    if (!ReadUserJs(path, content, failure)) return {};
    std::string code = FindMarkerValue(content, kTweakMarkerKey, kTweakStateCodeLength);
    ProcessPendingMessages();
    return code;
}

SavedMarkers SavedMarkersIn(std::string_view content) {
    SavedMarkers markers;
    const std::string digit = FindMarkerValue(content, kSpeedModeKey, 1);
    if (!digit.empty() && digit[0] >= '0' && digit[0] <= '9') markers.speedMode = static_cast<std::int16_t>(digit[0] - '0');
    markers.tweakStateCode = FindMarkerValue(content, kTweakMarkerKey, kTweakStateCodeLength);
    return markers;
}

SavedMarkers ReadSavedMarkers(std::string path, Failure* failure) {
    std::string content;
    if (!ReadUserJs(path, content, failure)) return {};
    const SavedMarkers markers = SavedMarkersIn(content);
    ProcessPendingMessages();
    return markers;
}

DecodedTweaks DecodeTweakStateCode(std::string_view code) {
    DecodedTweaks decoded;
    const std::vector<std::string_view> fields = SplitFields(code);
    for (int item = 0; item < kTweakCount; ++item) {
        // A missing or unparsable field ends decoding, with count at the number of items already
        // accepted.
        if (static_cast<std::size_t>(item) >= fields.size()) return decoded;
        std::int16_t value = 0;
        if (!ParseInteger(fields[static_cast<std::size_t>(item)], value)) return decoded;
        // An inverted row's "0" means the box was checked.
        if (IsInverted(kTweakTable[static_cast<std::size_t>(item)])) value = static_cast<std::int16_t>(value ^ 1);
        // The range check comes after the inversion, so a negative or too large value stops
        // decoding here.
        if (value < kUnchecked || value > kGrayed) return decoded;
        decoded.selection.checkStates[static_cast<std::size_t>(item)] = value;
        decoded.count = item + 1;
    }
    if (fields.size() <= static_cast<std::size_t>(kTweakCount)) return decoded;
    const std::string_view field = fields[kTweakCount];
    // Leading padding zeros are stripped. A field of exactly kDelayCodeWidth zeros is delay 0. Any
    // other field must parse after stripping, so an empty field or a shorter all-zero field stops
    // decoding.
    std::size_t zeros = 0;
    while (zeros < field.size() && field[zeros] == '0') ++zeros;
    std::int32_t delay = 0;
    if (zeros != kDelayCodeWidth && !ParseInteger(field.substr(zeros), delay)) return decoded;
    // A delay equal to kClickOnlyDelay means click-only, and the delay is then stored as 0.
    decoded.selection.clickOnly = delay == kClickOnlyDelay;
    decoded.selection.menuDelay = decoded.selection.clickOnly ? 0 : delay;
    decoded.count = kTweakCount + 1;
    return decoded;
}

}  // namespace zephrix
