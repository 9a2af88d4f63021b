#include "ui/about_page.h"

#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::ui {
namespace {

std::string FileAddress(const std::string& path) {
#ifdef _WIN32
    return path;  // the shell opens a plain path with the page's program
#else
    return "file://" + path;
#endif
}

}  // namespace

std::string AboutPageAddress() {
    if (*version::kMakerUrl != '\0') return version::kMakerUrl;
    std::string folder;
    std::string fileName;
    std::string beside;
    if (platform::GetExecutableLocation(folder, fileName)) {
        beside = folder;
        if (!beside.empty() && beside.back() != platform::kSeparator) beside += platform::kSeparator;
        beside += "help.html";
        if (!platform::LookUpEntry(beside, platform::kReadOnly).empty()) return FileAddress(beside);
    }
    if (*version::kInstalledHelpPage != '\0' || beside.empty()) return FileAddress(version::kInstalledHelpPage);
    return FileAddress(beside);
}

}  // namespace zephrix::ui
