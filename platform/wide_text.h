#pragma once

// UTF-8, the program's text everywhere, and the wide text (UTF-16) that the
// Windows API takes and gives, converted both ways. Windows only.

#include <string>
#include <string_view>

namespace zephrix::platform {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

// A path (UTF-8) in the form every wide file call of the platform takes it.
// Windows parses a path shorter than MAX_PATH (260 characters) itself, so
// such a path goes as it is (a relative one when it is that short once made
// absolute). A longer one works only with the "\\?\" prefix, which turns that
// parsing off: it is made absolute and canonical first, by the system's own
// rules ("." and ".." resolved, "/" turned into "\", a relative path taken
// from the current folder), and then takes the prefix ("\\server\share\..."
// becomes "\\?\UNC\server\share\..."); one that is short once canonical goes
// in that form. A path with a prefix of the system's own ("\\?\", "\\.\",
// "\??\") goes as it is.
std::wstring SystemPath(std::string_view path);
std::wstring SystemPath(std::wstring path);

}  // namespace zephrix::platform
