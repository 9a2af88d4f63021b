#pragma once

#include <string>

namespace zephrix {

// The folder that holds Didezuv's profiles.ini (see platform::DidezuvFolder).
std::string DidezuvFolderPath();
// Didezuv's profiles.ini inside that folder.
std::string ProfilesIniPath();

// True when the Didezuv folder exists.
bool DidezuvFolderExists();

// The "Path" of section "Profile0" in profiles.ini with "/" turned into the
// system's separator, at most 254 characters; empty when the Didezuv folder,
// profiles.ini, the section or the key is missing. Read anew at every call.
std::string GetDefaultProfilePath();

// The Didezuv folder, a separator, the profile path, a separator, "user.js".
// Never empty; whether the file exists is not tested.
std::string GetPreferenceFilePath();

// The preference file path for a given profile path.
std::string PreferenceFilePathFor(const std::string& profilePath);

// Why GetDefaultProfilePath is empty, in words for the user; empty when it is not.
std::string MissingProfileReason();

}  // namespace zephrix
