#pragma once

// The rules for the temporary files of a replace, the same on every system:
// how a temporary file is named, which names are ours, and when one that a
// killed write left behind may go. The per-system files only make the system
// calls (create, list, time, delete) around these rules.
//
// A new file is written under a temporary name in the target's folder and
// then takes the target's name in one step. The name is ".zx" and 4 to 12
// lowercase hex digits, never longer than the target's own name, so a path
// the system accepts for the target it accepts for the temporary file too.
// Older releases used "." + the target's name + "." + hex digits + ".tmp",
// with 12 hex digits (POSIX systems) or 8 (Windows); both are still ours.

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace zephrix::platform {

inline constexpr std::string_view kTemporaryPrefix = ".zx";

// A temporary file that has not been written for this long belongs to no
// running write: a write still running in another process keeps its file.
inline constexpr long long kStaleTemporarySeconds = 60 * 60;

// How many hex digits follow the prefix for a target named `targetName`
// (the name alone, no folder): as many as keep the temporary name no longer
// than the target's, but at least 4 and at most 12.
std::size_t TemporaryHexDigits(std::string_view targetName);

// A temporary name for a target named `targetName`: the prefix and the
// leading hex digits of `random` (16 digits, zero-padded, cut to
// TemporaryHexDigits).
std::string TemporaryName(std::string_view targetName, std::uint64_t random);

// True when `name` (a file name in the target's folder) is one of ours: the
// prefix with 4 to 12 lowercase hex digits, or the older form for this
// target only.
bool IsOwnTemporaryName(std::string_view name, std::string_view targetName);

// True when a temporary file last written `secondsSinceWritten` ago may be
// removed. A file written in the future (a clock set back) is kept.
bool IsStaleTemporary(long long secondsSinceWritten);

}  // namespace zephrix::platform
