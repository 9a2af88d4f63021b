#pragma once

#include <string>
#include <vector>

#include "platform/failure.h"

namespace zephrix::cli {

// One profile section of profiles.ini.
struct ProfileEntry {
    std::string section;  // "Profile0", "Profile1", ...
    std::string name;     // its Name key, may be empty
    std::string folder;   // the profile folder, resolved as Didezuv resolves it
    bool markedDefault = false;    // Default=1
    bool hasSavedChoices = false;  // user.js holds one of the two markers
    bool usedByWindow = false;     // the section the window and `optimize` use
};

// Every [ProfileN] section of `content` (the text of profiles.ini), in the
// order of the file. A relative Path (IsRelative missing or not 0) is taken
// inside `didezuvFolder`; "/" becomes the system's separator. Sections
// without a Path are left out: they name no folder.
std::vector<ProfileEntry> ParseProfiles(const std::string& content, const std::string& didezuvFolder);

// The profiles of the user's profiles.ini, with hasSavedChoices filled from
// each folder's user.js. An unreadable profiles.ini fills `failure` and gives
// no profiles.
std::vector<ProfileEntry> ListProfiles(Failure* failure);

}  // namespace zephrix::cli
