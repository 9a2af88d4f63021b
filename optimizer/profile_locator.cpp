/*
 * Turns one read of profiles.ini into a LocatedProfile. LocateProfile lets ChooseProfile pick an
 * entry, FindProfileByName picks one by exact Name, and LocateEntry checks a given entry before
 * filling it. Each of these resets the output first and, even on failure, keeps the Didezuv folder
 * and the profiles.ini path. PreferenceFilePathOf uses those two to build its fallback. The
 * getters at the end call LocateProfile anew each time.
 */
#include "optimizer/profile_locator.h"

#include <utility>

#include "platform/platform.h"

namespace zephrix {
namespace {

using platform::kSeparator;

// Copies the ini's paths and the entry into out. The preference file is the profile folder joined
// to user.js: folder "/p/abc" gives "/p/abc/user.js" where the separator is a slash.
void Fill(LocatedProfile& out, const ProfilesIni& ini, const ProfileEntry& entry, ProfileChoice why) {
    out.didezuvFolder = ini.didezuvFolder;
    out.profilesIni = ini.path;
    out.section = entry.section;
    out.name = entry.name;
    out.path = entry.path;
    out.folder = entry.folder;
    out.preferenceFile = entry.folder + kSeparator + "user.js";
    out.why = why;
}

}  // namespace

bool LocateProfile(LocatedProfile& out, Failure* failure) {
    // Reset first, so that a failure leaves no field of an earlier profile behind.
    out = {};
    ProfilesIni ini;
    if (!ReadProfilesIni(ini, failure)) {
        out.didezuvFolder = ini.didezuvFolder;
        out.profilesIni = ini.path;
        return false;
    }
    std::size_t chosen = 0;
    std::string installation;
    // ChooseProfile gives the index into ini.profiles and the [Install...] section that decided
    // it, if any.
    if (!ChooseProfile(ini, chosen, &installation, failure)) {
        out.didezuvFolder = ini.didezuvFolder;
        out.profilesIni = ini.path;
        return false;
    }
    // The choice recorded in the entry itself becomes why.
    Fill(out, ini, ini.profiles[chosen], ini.profiles[chosen].choice);
    out.installation = std::move(installation);
    return true;
}

bool FindProfileByName(const std::string& name, LocatedProfile& out, std::vector<std::string>* similar,
                       Failure* failure) {
    out = {};
    if (similar != nullptr) similar->clear();
    ProfilesIni ini;
    if (!ReadProfilesIni(ini, failure)) return false;
    return FindProfileByName(ini, name, out, similar, failure);
}

bool FindProfileByName(const ProfilesIni& ini, const std::string& name, LocatedProfile& out,
                       std::vector<std::string>* similar, Failure* failure) {
    out = {};
    if (similar != nullptr) similar->clear();
    out.didezuvFolder = ini.didezuvFolder;
    out.profilesIni = ini.path;
    const ProfileEntry* found = nullptr;
    std::string sections;
    // Every entry with exactly that Name is counted and its section collected. Two matches in
    // Profile0 and Profile3 report "[Profile0], [Profile3]".
    int count = 0;
    for (const ProfileEntry& entry : ini.profiles) {
        if (entry.name != name) continue;
        if (++count == 1) found = &entry;
        sections += (sections.empty() ? "[" : ", [") + entry.section + "]";
    }
    if (count == 0) {
        if (similar != nullptr) *similar = SimilarProfileNames(ini.profiles, name);
        Report(failure, FailureKind::kNoProfile, {}, ini.path, "no profile is named \"" + name + "\"");
        return false;
    }
    if (count > 1) {
        Report(failure, FailureKind::kBadProfilesIni, {}, ini.path,
               std::to_string(count) + " profiles are named \"" + name + "\": " + sections);
        return false;
    }
    return LocateEntry(ini, *found, ProfileChoice::kByName, out, failure);
}

bool LocateEntry(const ProfilesIni& ini, const ProfileEntry& entry, ProfileChoice why, LocatedProfile& out,
                 Failure* failure) {
    out = {};
    out.didezuvFolder = ini.didezuvFolder;
    out.profilesIni = ini.path;
    if (!CheckProfileEntry(ini, entry, failure)) return false;
    Fill(out, ini, entry, why);
    return true;
}

std::string DidezuvFolderPath() { return platform::DidezuvFolder(); }

std::string ProfilesIniPath() {
    const std::string folder = DidezuvFolderPath();
    return folder.empty() ? std::string() : folder + kSeparator + "profiles.ini";
}

bool DidezuvFolderExists() { return platform::IsDirectory(DidezuvFolderPath()); }

std::string GetDefaultProfilePath() {
    LocatedProfile profile;
    return LocateProfile(profile, nullptr) ? profile.path : std::string();
}

std::string GetPreferenceFilePath() {
    LocatedProfile profile;
    const bool located = LocateProfile(profile, nullptr);
    return PreferenceFilePathOf(profile, located);
}

// Without a located profile, the Didezuv folder kept by the failed call is followed by two
// separators and user.js.
std::string PreferenceFilePathOf(const LocatedProfile& profile, bool located) {
    if (located) return profile.preferenceFile;
    if (profile.didezuvFolder.empty()) return {};
    return profile.didezuvFolder + kSeparator + kSeparator + "user.js";
}

std::string MissingProfileReason() {
    LocatedProfile profile;
    Failure failure;
    if (LocateProfile(profile, &failure)) return {};
    // Only a bad profiles.ini gets the file's path before the reason; other kinds give the reason
    // alone.
    if (failure.kind == FailureKind::kBadProfilesIni) return failure.path + ": " + failure.reason;
    return failure.reason;
}

}  // namespace zephrix
