#pragma once

// Didezuv's profiles.ini read once into one list of profiles, and the one
// rule by which Didezuv chooses the profile it starts with. The locator
// (profile_locator.h), the window and every command of the command-line tool
// use this list and this rule.
//
// Which profile Didezuv uses:
// 1. Each installation of Didezuv on the machine has a section
//    [Install<16 hexadecimal digits>] whose Default= holds the Path of the
//    profile that installation starts with. Where there is one such section
//    (with a Default=), its profile is the one. Where there are several that
//    name different profiles, the one Didezuv used last is taken: the one
//    whose prefs.js (which Didezuv writes while it runs and when it ends) was
//    written last; a profile without a prefs.js counts as never used, and
//    between equal times the installation section that comes first in
//    profiles.ini wins. An installation section without a Default= names no
//    profile and does not count.
// 2. Without installation sections, the first [ProfileN] section with
//    Default=1 (what versions before installation sections started with).
// 3. Otherwise [Profile0].
// installs.ini, which repeats the installation sections, is not read: a
// profiles.ini without them was last written by a Didezuv that knows no
// installations, and that one starts with the profile of rules 2 and 3.
//
// A profile is refused, never guessed at, when its entry is bad: a Path that
// is empty, longer than 254 characters or (with IsRelative=0) not absolute,
// a Path that names a file, or an installation's Default= that is the Path of
// no profile section (kBadProfilesIni, one line that says what is wrong).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace zephrix {

// The longest Path a profile may have, in characters, on every system.
inline constexpr std::size_t kProfilePathLimit = 254;

// How many bytes at the end of a user.js are read to tell whether it holds
// saved choices: the program writes its two markers in the last lines it
// writes, far less than this from the end.
inline constexpr std::size_t kSavedChoicesTail = 64 * 1024;

// Why a profile is the one.
enum class ProfileChoice : std::uint8_t {
    kNone,           // it is not the one
    kInstallation,   // the Default= of an installation section
    kMarkedDefault,  // Default=1, without installation sections
    kFirstProfile,   // [Profile0], with nothing else to go by
    kByName,         // asked for by its Name
};

// The words for a choice: "the installation's profile", "marked Default=1",
// "the first profile", "chosen by its name"; empty for kNone.
std::string_view ChoiceWords(ProfileChoice choice);

// One [ProfileN] section of profiles.ini.
struct ProfileEntry {
    std::string section;   // "Profile0", "Profile1", ... as written
    std::string name;      // its Name, may be empty
    bool hasPath = false;  // it has a Path key
    std::string path;      // its Path, "/" turned into the system's separator
    bool isRelative = true;  // IsRelative is not "0"
    // The profile folder, resolved as Didezuv resolves it: a relative Path
    // inside the Didezuv folder, an IsRelative=0 one as it stands. Also
    // filled for a bad entry (to show it), which is never written to.
    std::string folder;
    bool markedDefault = false;    // Default=1
    // What is wrong with the entry (kBadProfilesIni: a bad Path; kNoProfile:
    // no Path at all) and why, in words; no failure when it can be used.
    Failure problem;
    bool hasSavedChoices = false;  // its user.js ends with one of the two markers (ListProfiles)
    // The profile Didezuv uses, and why (kNone for the others).
    ProfileChoice choice = ProfileChoice::kNone;
    bool Used() const { return choice != ProfileChoice::kNone; }
};

// One [Install...] section.
struct InstallationEntry {
    std::string section;      // "Install4F96D1932A9F858E"
    std::string defaultPath;  // its Default=, "/" turned into the system's separator
    bool locked = false;      // Locked=1
};

// What profiles.ini says, in the order of the file.
struct ProfilesIni {
    std::string didezuvFolder;  // the folder it is in
    std::string path;           // profiles.ini itself
    std::vector<ProfileEntry> profiles;
    std::vector<InstallationEntry> installations;  // those with a Default=
};

// Reads the text of the profiles.ini in `didezuvFolder` (decoded, see
// DecodeIniText); pure, one pass. Every [ProfileN] section (N digits, the
// name's letters in any case) is listed, also one without a Path; bad Paths
// are found here, except one that names a file (that takes the disk).
ProfilesIni ParseProfiles(std::string_view text, const std::string& didezuvFolder);

// Applies the rule above to what profiles.ini says: the index of the profile
// Didezuv uses, with its `choice` set, and the installation section that
// chose it in *installation (when given). False with *failure when there is
// none (kNoProfile; the failure's path is the Didezuv folder) or its entry
// is bad (kBadProfilesIni; the path is profiles.ini). Looks at the disk for
// the prefs.js times and whether the Path names a file.
bool ChooseProfile(ProfilesIni& ini, std::size_t& chosen, std::string* installation, Failure* failure);

// Whether the entry can be used as it is now: false with *failure (as
// ChooseProfile gives it) for an entry without a Path, with a bad one, or
// with a Path that names a file.
bool CheckProfileEntry(const ProfilesIni& ini, const ProfileEntry& entry, Failure* failure);

// Reads the user's profiles.ini once: where the Didezuv folder is, and what
// the file says. False with *failure (kNoProfile, with the reason in words
// and the Didezuv folder as its path) when there is no Didezuv folder or
// profiles.ini cannot be read; the two paths are filled whenever known.
bool ReadProfilesIni(ProfilesIni& ini, Failure* failure);

// The profiles of the user's profiles.ini that have a Path (a section
// without one names no folder), with the one Didezuv uses marked (none when
// the choice fails) and hasSavedChoices filled from the last
// kSavedChoicesTail bytes of each folder's user.js: each distinct file read
// once, so the time is linear in the size of profiles.ini whatever the
// user.js files hold. An unreadable profiles.ini fills `failure` and gives
// no profiles.
std::vector<ProfileEntry> ListProfiles(Failure* failure);

// The names to offer when no profile is named `wanted`: those that match it
// ignoring the case of A-Z, hold it or are held by it, or differ from it by
// a few letters, closest first (then in the order of the file); at most
// `limit` of them.
std::vector<std::string> SimilarProfileNames(const std::vector<ProfileEntry>& profiles, std::string_view wanted,
                                             std::size_t limit = 5);

}  // namespace zephrix
