/*
 * Picks the address the About box opens: an address set at build time, else the help page beside
 * the executable if the look-up finds it, else the installed page. AboutPageAddress gathers the
 * facts and ChooseAboutPageAddress makes the choice.
 */
#include "ui/about_page.h"

#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::ui {

std::string ChooseAboutPageAddress(std::string_view makerUrl, const std::string& besidePath, bool besideFound,
                                   std::string_view installedPage) {
    if (!makerUrl.empty()) return std::string(makerUrl);
    if (besideFound) return platform::LocalFileAddress(besidePath);
    // If nothing was found beside the program, the installed page wins, even an empty one when the
    // folder is unknown. For example, with beside "/x/help.html" not found and installedPage
    // empty, the beside path is used.
    if (!installedPage.empty() || besidePath.empty()) return platform::LocalFileAddress(std::string(installedPage));
    return platform::LocalFileAddress(besidePath);
}

std::string AboutPageAddress() {
    // This returns before any file-system look-up.
    if (*version::kMakerUrl != '\0') return version::kMakerUrl;
    std::string folder;
    std::string fileName;
    std::string beside;
    bool found = false;
    if (platform::GetExecutableLocation(folder, fileName)) {
        beside = folder;
        // If the folder is empty, no separator is added.
        if (!beside.empty() && beside.back() != platform::kSeparator) beside += platform::kSeparator;
        beside += "help.html";
        found = !platform::LookUpEntry(beside, platform::kReadOnly).empty();
    }
    return ChooseAboutPageAddress(version::kMakerUrl, beside, found, version::kInstalledHelpPage);
}

}  // namespace zephrix::ui
