#include "ui/about_page.h"

#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::ui {

std::string AboutPageAddress() {
    if (*version::kMakerUrl != '\0') return version::kMakerUrl;
    std::string folder;
    std::string fileName;
    std::string beside;
    if (platform::GetExecutableLocation(folder, fileName)) {
        beside = folder;
        if (!beside.empty() && beside.back() != platform::kSeparator) beside += platform::kSeparator;
        beside += "help.html";
        if (!platform::LookUpEntry(beside, platform::kReadOnly).empty()) return platform::LocalFileAddress(beside);
    }
    if (*version::kInstalledHelpPage != '\0' || beside.empty()) {
        return platform::LocalFileAddress(version::kInstalledHelpPage);
    }
    return platform::LocalFileAddress(beside);
}

}  // namespace zephrix::ui
