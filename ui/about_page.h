#pragma once

#include <string>
#include <string_view>

namespace zephrix::ui {

// The address the About box opens when it closes: the address set at build
// time when there is one, else the help page beside the program (the Windows
// zip, a build tree), else the installed one.
std::string AboutPageAddress();

// The same choice from the facts AboutPageAddress gathers: `makerUrl` when it
// is not empty; else `besidePath` (the help page beside the program; empty
// when the program's folder is unknown) when `besideFound`; else
// `installedPage`, or `besidePath` where nothing is installed (Windows). A
// local page is given as its platform::LocalFileAddress.
std::string ChooseAboutPageAddress(std::string_view makerUrl, const std::string& besidePath, bool besideFound,
                                   std::string_view installedPage);

}  // namespace zephrix::ui
