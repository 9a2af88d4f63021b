#include "optimizer/profile_locator.h"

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
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

std::string PreferenceFilePathFor(const std::string& profilePath) {
    return DidezuvFolderPath() + kSeparator + profilePath + kSeparator + "user.js";
}

std::string GetPreferenceFilePath() { return PreferenceFilePathFor(GetDefaultProfilePath()); }

std::string MissingProfileReason() {
    if (!DidezuvFolderExists()) return "no Didezuv profile was found: the folder " + DidezuvFolderPath() + " does not exist";
    if (!GetDefaultProfilePath().empty()) return {};
    const unsigned anyEntry = platform::kReadOnly | platform::kHidden | platform::kSystem | platform::kDirectory;
    if (platform::LookUpEntry(ProfilesIniPath(), anyEntry).empty()) {
        return "no Didezuv profile was found: " + ProfilesIniPath() + " does not exist";
    }
    std::string content;
    std::string reason;
    if (!platform::ReadWholeFile(ProfilesIniPath(), content, &reason)) {
        return "no Didezuv profile was found: " + ProfilesIniPath() + " could not be read: " + reason;
    }
    return "no Didezuv profile was found: " + ProfilesIniPath() + " names no Path in section [Profile0]";
}

}  // namespace zephrix
