/*
 * Builds the names of temporary files and decides which names and ages allow a leftover one to be
 * deleted. TemporaryName joins the prefix to the leading hex digits of a random value, and
 * TemporaryHexDigits sets how many. IsOwnTemporaryName tries the current prefixed form first and
 * tries the older dotted form only when the prefix does not match. IsStaleTemporary is a plain
 * comparison of an age against the fixed threshold.
 */
#include "platform/temporary_names.h"

#include <algorithm>
#include <cstdio>

namespace zephrix::platform {
namespace {

constexpr std::size_t kFewestHexDigits = 4;
constexpr std::size_t kMostHexDigits = 12;
constexpr std::string_view kOlderSuffix = ".tmp";

bool IsLowerHex(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "." target "." hex ".tmp", with 8 or 12 hex digits.
bool IsOlderTemporaryName(std::string_view name, std::string_view targetName) {
    // head counts the leading dot, the target's name and the dot before the digits. For target
    // "user.js", head is 9, and ".user.js.0123abcd.tmp" (21 chars) leaves 21 - 9 - 4 = 8 digits.
    const std::size_t head = 1 + targetName.size() + 1;
    if (name.size() <= head + kOlderSuffix.size()) return false;
    const std::size_t digits = name.size() - head - kOlderSuffix.size();
    return (digits == 8 || digits == 12) && name[0] == '.' && name.substr(1, targetName.size()) == targetName &&
           name[head - 1] == '.' && IsLowerHex(name.substr(head, digits)) &&
           name.substr(head + digits) == kOlderSuffix;
}

}  // namespace

std::size_t TemporaryHexDigits(std::string_view targetName) {
    // For "user.js" (7 chars) room is 7 - 3 = 4, so the temporary name ".zx" plus 4 digits is 7
    // chars too. Names of 7 chars or fewer all get 4 digits, and names of 15 chars or more are
    // capped at 12.
    const std::size_t room =
        targetName.size() > kTemporaryPrefix.size() ? targetName.size() - kTemporaryPrefix.size() : 0;
    return std::clamp(room, kFewestHexDigits, kMostHexDigits);
}

std::string TemporaryName(std::string_view targetName, std::uint64_t random) {
    char hex[17];
    // The format gives exactly 16 lowercase, zero-padded digits, and hex[17] holds them plus the
    // terminator. The string constructor below keeps only the first, most significant digits.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random));
    return std::string(kTemporaryPrefix) + std::string(hex, TemporaryHexDigits(targetName));
}

bool IsOwnTemporaryName(std::string_view name, std::string_view targetName) {
    // A name shorter than the prefix fails this comparison. A name that is just ".zx" passes it,
    // but the digit count check below then rejects it.
    if (name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix) {
        const std::string_view digits = name.substr(kTemporaryPrefix.size());
        return digits.size() >= kFewestHexDigits && digits.size() <= kMostHexDigits && IsLowerHex(digits);
    }
    return IsOlderTemporaryName(name, targetName);
}

bool IsStaleTemporary(long long secondsSinceWritten) { return secondsSinceWritten >= kStaleTemporarySeconds; }

}  // namespace zephrix::platform
