#pragma once

// Where the profile Didezuv uses is: its folder and its user.js, found anew at
// every call from one read of profiles.ini (the rule is in profile_list.h).

#include <string>
#include <vector>

#include "optimizer/profile_list.h"
#include "platform/failure.h"

namespace zephrix {

// The profile Didezuv uses, and why.
struct LocatedProfile {
    std::string didezuvFolder;   // the folder that holds profiles.ini
    std::string profilesIni;     // profiles.ini
    std::string section;         // "Profile1"
    std::string name;            // its Name, may be empty
    std::string path;            // its Path, "/" turned into the system's separator
    std::string folder;          // the profile folder (Path inside the Didezuv folder, or as it stands with IsRelative=0)
    std::string preferenceFile;  // the folder, a separator, "user.js"
    ProfileChoice why = ProfileChoice::kNone;
    std::string installation;    // the [Install...] section that chose it (kInstallation), else empty
};

// Finds the profile Didezuv uses: reads profiles.ini once and applies the
// rule of profile_list.h. False with *failure when there is none
// (kNoProfile: no Didezuv folder, no profiles.ini, no profile in it; the
// reason in words, the Didezuv folder as the path) or its entry is bad
// (kBadProfilesIni: one line on what is wrong, profiles.ini as the path);
// the failure carries no action, the caller says what it was doing. Whether
// the profile folder exists is not tested (the write that needs it tells).
bool LocateProfile(LocatedProfile& out, Failure* failure);

// The profile whose Name is exactly `name`, checked as LocateProfile checks
// the one it finds (`why` is kByName). False with *failure when no profile
// has that name (kNoProfile; *similar, when given, gets the names to offer
// instead, see SimilarProfileNames), when several have it (kBadProfilesIni),
// and as LocateProfile fails.
bool FindProfileByName(const std::string& name, LocatedProfile& out, std::vector<std::string>* similar,
                       Failure* failure);
// The same in a profiles.ini already read (ReadProfilesIni).
bool FindProfileByName(const ProfilesIni& ini, const std::string& name, LocatedProfile& out,
                       std::vector<std::string>* similar, Failure* failure);

// The profile of one entry of a profiles.ini already read, with `why`, checked
// as LocateProfile checks the one it finds (CheckProfileEntry).
bool LocateEntry(const ProfilesIni& ini, const ProfileEntry& entry, ProfileChoice why, LocatedProfile& out,
                 Failure* failure);

// The folder that holds Didezuv's profiles.ini (see platform::DidezuvFolder);
// empty when there is none (Windows without APPDATA).
std::string DidezuvFolderPath();
// Didezuv's profiles.ini inside that folder; empty when there is none.
std::string ProfilesIniPath();

// True when the Didezuv folder exists.
bool DidezuvFolderExists();

// The located profile's Path with the system's separators (relative to the
// Didezuv folder, or whole with IsRelative=0); empty when LocateProfile
// fails. Read anew at every call.
std::string GetDefaultProfilePath();

// The located profile's user.js. Without a profile: the Didezuv folder, two
// separators, "user.js" (a path in no profile; nothing writes there), or
// empty when there is no Didezuv folder at all. Whether the file exists is
// not tested.
std::string GetPreferenceFilePath();
// The same path from the outcome of one LocateProfile call (`located` its
// result), without reading profiles.ini again.
std::string PreferenceFilePathOf(const LocatedProfile& profile, bool located);

// Why LocateProfile fails, in words for the user (for a bad entry, the path
// of profiles.ini and what is wrong); empty when it finds a profile.
std::string MissingProfileReason();

}  // namespace zephrix
