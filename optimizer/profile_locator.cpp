#include "optimizer/profile_locator.h"

#include <algorithm>

#include "inifile/ini_file.h"
#include "platform/platform.h"

namespace zephrix {

using platform::kSeparator;

std::string DidezuvFolderPath() { return platform::DidezuvFolder(); }

std::string ProfilesIniPath() { return DidezuvFolderPath() + kSeparator + "profiles.ini"; }

bool DidezuvFolderExists() { return platform::IsDirectory(DidezuvFolderPath()); }

std::string GetDefaultProfilePath() {
    if (!DidezuvFolderExists()) return {};
    std::string path = ReadIniValue("Profile0", "Path", ProfilesIniPath());
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}

bool DefaultProfileIsRelative() { return ReadIniValue("Profile0", "IsRelative", ProfilesIniPath()) != "0"; }

std::string ProfileFolderFor(const std::string& profilePath) {
    // A profile made in a folder of the user's choice is recorded with
    // IsRelative=0 and its whole path.
    if (!profilePath.empty() && !DefaultProfileIsRelative()) return profilePath;
    return DidezuvFolderPath() + kSeparator + profilePath;
}

std::string PreferenceFilePathFor(const std::string& profilePath) {
    return ProfileFolderFor(profilePath) + kSeparator + "user.js";
}

std::string GetPreferenceFilePath() { return PreferenceFilePathFor(GetDefaultProfilePath()); }

std::string MissingProfileReason() {
    // "Does not exist" only when the system says so; a path it cannot even
    // look up (too long, a folder it may not search) gets the system's reason.
    Failure why;
    switch (platform::LookUpEntryState(DidezuvFolderPath(), &why)) {
        case platform::EntryState::kMissing:
            return "no Didezuv profile was found: the folder " + DidezuvFolderPath() + " does not exist";
        case platform::EntryState::kUnreachable:
            return "no Didezuv profile was found: the folder " + DidezuvFolderPath() + " could not be looked up: " + why.reason;
        case platform::EntryState::kPresent: break;
    }
    if (!DidezuvFolderExists()) return "no Didezuv profile was found: " + DidezuvFolderPath() + " is no folder";
    if (!GetDefaultProfilePath().empty()) return {};
    switch (platform::LookUpEntryState(ProfilesIniPath(), &why)) {
        case platform::EntryState::kMissing:
            return "no Didezuv profile was found: " + ProfilesIniPath() + " does not exist";
        case platform::EntryState::kUnreachable:
            return "no Didezuv profile was found: " + ProfilesIniPath() + " could not be read: " + why.reason;
        case platform::EntryState::kPresent: break;
    }
    std::string content;
    Failure failure;
    if (!platform::ReadWholeFile(ProfilesIniPath(), content, &failure)) {
        return "no Didezuv profile was found: " + ProfilesIniPath() + " could not be read: " + failure.reason;
    }
    return "no Didezuv profile was found: " + ProfilesIniPath() + " names no Path in section [Profile0]";
}

}  // namespace zephrix
