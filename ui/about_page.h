#pragma once

#include <string>

namespace zephrix::ui {

// The address the About box opens when it closes: the address set at build
// time when there is one, else the help page beside the program (the Windows
// zip, a build tree), else the installed one.
std::string AboutPageAddress();

}  // namespace zephrix::ui
