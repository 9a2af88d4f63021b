#pragma once

// One run of a command of zephrix: where its text goes, the JSON object it
// prints at the end instead with --json, and the pieces every command shares:
// its one-line failures, the profile it works on, the saved choices.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_line.h"
#include "cli/zephrix_cli.h"
#include "optimizer/profile_list.h"
#include "optimizer/saved_choices.h"
#include "platform/failure.h"

namespace zephrix::cli {

// With --all-profiles: the one profile of profiles.ini a run works on.
struct ListedProfile {
    const ProfilesIni* ini = nullptr;
    const ProfileEntry* entry = nullptr;
};

struct Session {
    Terminal& t;
    const CommandLine& line;
    nlohmann::json result = nlohmann::json::object();
    // Set for each profile of an --all-profiles run, else null.
    const ListedProfile* listed = nullptr;
};

// The keys every command's JSON object starts with: the common ones and the
// command's own, null ("changed" false).
nlohmann::json StartResult(const CommandLine& line);

// --all-profiles: runs the command on each profile of profiles.ini in turn,
// its lines prefixed by the profile; with --json the result becomes an array
// of each profile's object. A failure stops none of the others; exit status 1
// when any failed. profiles.ini that cannot be read (or names no profile) is
// one failure of the whole command.
int RunOnEveryProfile(Session& s);

// A wrong command line: one line on standard error, exit status 2.
int UsageError(Session& s, const std::string& message);

// A failure: one line on standard error, "error" in the JSON, exit status 1.
int Failed(Session& s, const Failure& failure);

// How the profile a command works on was chosen.
enum class TargetBy : std::uint8_t {
    kLocated,      // the one Didezuv uses (profiles.ini's rule)
    kGivenFolder,  // --profile DIR
    kGivenName,    // --profile NAME, a Name of profiles.ini
    kListed,       // one of every profile (--all-profiles)
};

// The profile a command works on: the one Didezuv uses, or the one given with
// --profile (a folder, else a profile's Name), or the one of an
// --all-profiles run. `missing` is filled when there is none or it is
// refused; a folder that does not exist is never created.
struct Target {
    TargetBy by = TargetBy::kLocated;
    std::string didezuvFolder;   // the folder of profiles.ini, where known (not with a folder given)
    std::string section;         // "Profile0"; empty with a folder given
    std::string name;            // its Name in profiles.ini, may be empty
    ProfileChoice why = ProfileChoice::kNone;  // why Didezuv uses it; kNone for another profile
    std::string folder;
    std::string preferenceFile;
    // Without a profile: the preference file the window would read all the
    // same (GetPreferenceFilePath), empty when there is none.
    std::string windowPreferenceFile;
    Failure missing;
    // --profile named neither a folder nor a profile: told as a usage error
    // (with the names that come close), but with exit status 1.
    bool unknownProfile = false;
};
Target ResolveTarget(const Session& s, const std::string& action);

// The failure of a target that is missing or refused, as Failed (or for an
// unknown --profile, one line in the form of a usage error); exit status 1.
int TargetFailed(Session& s, const Target& target);

// Sets "profile" and "preferenceFile" of the JSON from the target.
void Describe(Session& s, const Target& target);

// Why the profile is the one, in words ("the installation's profile",
// "given with --profile", ...) and as one stable word for JSON
// ("installation", "default", "first", "given-folder", "given-name",
// "listed"); empty for no profile.
std::string ReasonWords(const Target& target);
std::string ReasonWord(const Target& target);
std::string ReasonWord(ProfileChoice choice);

// What names the profile for a reader: its Name, else its section
// ("[Profile0]"), else (a folder given) the folder.
std::string ProfileLabel(const Target& target);

// The line that names the profile folder after a command's own text.
void ProfileLine(std::ostream& out, const Target& target);


// "found" for a plain file, "missing", or "not a file" for a folder or
// anything else at the path.
const char* EntryWord(const std::string& path);

// The choices as lines of text: the mode, the six tweaks, the menus.
void ChoiceLines(std::ostream& out, const Choices& choices);

nlohmann::json LinesJson(const std::vector<std::string>& lines);

}  // namespace zephrix::cli
