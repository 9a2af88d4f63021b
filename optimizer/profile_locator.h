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

// The profile's folder, a separator, "user.js". Never empty; whether the
// file exists is not tested.
std::string GetPreferenceFilePath();

// Whether [Profile0] gives its Path inside the Didezuv folder: true unless
// its IsRelative is "0".
bool DefaultProfileIsRelative();

// The folder of the default profile whose path GetDefaultProfilePath gave:
// the Didezuv folder, a separator and the path; or, where profiles.ini says
// IsRelative=0, the path as it stands.
std::string ProfileFolderFor(const std::string& profilePath);

// The preference file path for that profile path.
std::string PreferenceFilePathFor(const std::string& profilePath);

// Why GetDefaultProfilePath is empty, in words for the user; empty when it is not.
std::string MissingProfileReason();

}  // namespace zephrix
