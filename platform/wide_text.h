#pragma once

// UTF-8, the program's text everywhere, and the wide text (UTF-16) that the
// Windows API takes and gives, converted both ways. Windows only.

#include <string>
#include <string_view>

namespace zephrix::platform {

std::wstring Wide(std::string_view text);
std::string Utf8(std::wstring_view text);

}  // namespace zephrix::platform
