/*
 * Turns the profile a command works on, and its failures, into lines on standard error and keys of
 * the JSON result. StartResult seeds that JSON object, and UsageError, Failed, TargetFailed and
 * Describe fill it in. ResolveTarget picks the profile in a fixed order: the listed entry of an
 * --all-profiles run, then --profile, then the profile LocateProfile finds. Each path fills a
 * Target, and on a miss it fills the Target's `missing` failure, which TargetFailed then reports.
 * The remaining helpers render a Target or Choices as words and lines for output.
 */
#include "cli/session.h"

#include <algorithm>
#include <ostream>

#include "cli/json_output.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"

namespace zephrix::cli {

using nlohmann::json;

int UsageError(Session& s, const std::string& message) {
    // The hint points to the command's own help, except for the help command or no command at all,
    // which point to the general help.
    const std::string help =
        s.line.command != nullptr && s.line.command->name != "help"
            ? "zephrix " + std::string(s.line.command->name) + " --help"
            : std::string("zephrix --help");
    s.t.err << "zephrix: " << message << " (see '" << help << "')\n";
    // This overwrites any earlier "error", so the JSON keeps only the last failure reported.
    s.result["error"] = FailureJson({FailureKind::kUsage, "Wrong usage", "", message});
    return kUsageError;
}

int Failed(Session& s, const Failure& failure) {
    // A profile held by a running Didezuv gets its own advice, and the path is escaped because it
    // may hold control bytes.
    if (failure.kind == FailureKind::kRunning) {
        s.t.err << "zephrix: Didezuv is running with the profile " << EscapeControlBytes(failure.path)
                << "; close it and try again (--force writes user.js anyway)\n";
    } else {
        s.t.err << "zephrix: " << failure.Describe() << "\n";
    }
    s.result["error"] = FailureJson(failure);
    return kFailed;
}

namespace {

// "dir/" and "dir" name the same folder; the root keeps its separator.
std::string WithoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == platform::kSeparator)) folder.pop_back();
    // For example, "/home/u/p//" becomes "/home/u/p", while "/" stays "/" because the loop stops
    // at one character.
    return folder;
}

void FromLocated(Target& target, const LocatedProfile& located) {
    target.didezuvFolder = located.didezuvFolder;
    target.section = located.section;
    target.name = located.name;
    target.folder = located.folder;
    target.preferenceFile = located.preferenceFile;
    // A kByName choice is not copied; a target found by name keeps the `why` it already had.
    if (located.why != ProfileChoice::kByName) target.why = located.why;
}

// Run by the superuser, a profile of yet another user than the one it acts
// for is refused: nothing there is read or written.
void CheckOwner(Target& target, const std::string& action) {
    // A refusal replaces `missing`, but the folder stays set in the target.
    if (Failure whose; !platform::FolderIsOfCurrentUser(target.folder, &whose)) {
        target.missing = whose;
        Explain(&target.missing, action, target.folder);
    }
}

// --profile VALUE: a folder when there is one, else the Name of a profile.
Target GivenTarget(const std::string& value, const std::string& action) {
    Target target;
    const std::string folder = WithoutTrailingSeparators(value);
    // A folder is tried before a Name, so a value that is both an existing folder and a profile's
    // Name is taken as the folder.
    if (platform::IsDirectory(folder)) {
        target.by = TargetBy::kGivenFolder;
        target.folder = folder;
        // profiles.ini is not read on this path, so didezuvFolder and section stay empty.
        target.preferenceFile = folder + platform::kSeparator + "user.js";
        CheckOwner(target, action);
        return target;
    }
    target.by = TargetBy::kGivenName;
    ProfilesIni ini;
    Failure failure;
    // An unreadable profiles.ini still counts as an unknown profile, so it is reported in the
    // usage-error form with the read failure's reason appended.
    if (!ReadProfilesIni(ini, &failure)) {
        target.didezuvFolder = ini.didezuvFolder;
        target.unknownProfile = true;
        Report(&target.missing, FailureKind::kNoProfile, action, value,
               "no such profile folder, nor a profile's Name (" + failure.reason + ")");
        return target;
    }
    target.didezuvFolder = ini.didezuvFolder;
    LocatedProfile named;
    std::vector<std::string> similar;
    if (FindProfileByName(ini, value, named, &similar, &failure)) {
        FromLocated(target, named);
        CheckOwner(target, action);
        return target;
    }
    // The lookup failed, yet some entry has exactly this Name, so that entry is faulty or
    // repeated; this is reported as a plain failure against profiles.ini, not as an unknown
    // profile.
    const bool anyNamed = std::any_of(ini.profiles.begin(), ini.profiles.end(),
                                      [&](const ProfileEntry& entry) { return entry.name == value; });
    if (anyNamed) {
        // The name is there, but its entry is bad (or given twice).
        target.missing = failure;
        Explain(&target.missing, action, ini.path);
        return target;
    }
    target.unknownProfile = true;
    std::string reason = "no such profile folder, nor the Name of a profile in " + ini.path;
    // Only the first close name is offered.
    if (!similar.empty()) reason += "; did you mean '" + similar.front() + "'?";
    Report(&target.missing, FailureKind::kNoProfile, action, value, reason);
    return target;
}

// One profile of an --all-profiles run: a bad entry is its own failure.
Target ListedTarget(const ListedProfile& listed, const std::string& action) {
    Target target;
    target.by = TargetBy::kListed;
    // Both pointers of `listed` are dereferenced without a check, so the caller must set them.
    const ProfileEntry& entry = *listed.entry;
    target.didezuvFolder = listed.ini->didezuvFolder;
    target.section = entry.section;
    target.name = entry.name;
    // The entry's choice is kNone for a profile Didezuv would not pick, and ReasonWord then gives
    // "listed".
    target.why = entry.choice;
    LocatedProfile located;
    if (!LocateEntry(*listed.ini, entry, entry.choice, located, &target.missing)) {
        Explain(&target.missing, action, listed.ini->path);
        return target;
    }
    FromLocated(target, located);
    CheckOwner(target, action);
    return target;
}

}  // namespace

json StartResult(const CommandLine& line) {
    json result = json::object();
    // The common keys come first, so "changed" ends up false even if it is one of them.
    for (const std::string_view key : kCommonJsonKeys) result[std::string(key)] = nullptr;
    result["changed"] = false;
    if (line.command != nullptr) {
        result["command"] = std::string(line.command->name);
        // A command's keys are there also when its line was wrong.
        for (const std::string_view key : line.command->jsonKeys) result[std::string(key)] = nullptr;
    }
    return result;
}

Target ResolveTarget(const Session& s, const std::string& action) {
    // --all-profiles takes precedence over --profile, which takes precedence over locating the
    // profile.
    if (s.listed != nullptr) return ListedTarget(*s.listed, action);
    if (s.line.profile) return GivenTarget(*s.line.profile, action);
    Target target;
    LocatedProfile located;
    const bool found = LocateProfile(located, &target.missing);
    target.didezuvFolder = located.didezuvFolder;
    if (!found) {
        // Even without a profile, the preference file the window would read is kept.
        target.windowPreferenceFile = PreferenceFilePathOf(located, false);
        Explain(&target.missing, action, located.didezuvFolder);
        return target;
    }
    FromLocated(target, located);
    CheckOwner(target, action);
    return target;
}

int TargetFailed(Session& s, const Target& target) {
    // Only an unknown --profile uses the usage-error form; s.line.command is dereferenced here, so
    // a command must be set.
    if (!target.unknownProfile) return Failed(s, target.missing);
    const std::string help = "zephrix " + std::string(s.line.command->name) + " --help";
    s.t.err << "zephrix: --profile " << EscapeControlBytes(target.missing.path) << ": "
            << EscapeControlBytes(target.missing.reason) << " (see '" << help << "')\n";
    s.result["error"] = FailureJson(target.missing);
    return kFailed;
}

void Describe(Session& s, const Target& target) {
    // Empty paths become JSON null rather than "".
    s.result["profile"] = target.folder.empty() ? json(nullptr) : PathJson(target.folder);
    s.result["preferenceFile"] = target.preferenceFile.empty() ? json(nullptr) : PathJson(target.preferenceFile);
}

const char* EntryWord(const std::string& path) {
    if (platform::IsPlainFile(path)) return "found";
    // Any state other than kMissing, including a folder, reads as "not a file".
    return platform::LookUpEntryState(path, nullptr) == platform::EntryState::kMissing ? "missing" : "not a file";
}

std::string ReasonWord(ProfileChoice choice) {
    switch (choice) {
        case ProfileChoice::kInstallation: return "installation";
        case ProfileChoice::kMarkedDefault: return "default";
        case ProfileChoice::kFirstProfile: return "first";
        case ProfileChoice::kByName: return "given-name";
        case ProfileChoice::kNone: break;
    }
    // kNone, or any value outside the enum, gives the empty word.
    return {};
}

std::string ReasonWord(const Target& target) {
    if (target.folder.empty()) return {};
    // A given target's `by` decides the word. A listed target falls back to "listed" only when
    // `why` is kNone; for example, a listed entry with kMarkedDefault gives "default".
    switch (target.by) {
        case TargetBy::kGivenFolder: return "given-folder";
        case TargetBy::kGivenName: return ReasonWord(ProfileChoice::kByName);
        case TargetBy::kListed:
            if (target.why == ProfileChoice::kNone) return "listed";
            break;
        case TargetBy::kLocated: break;
    }
    return ReasonWord(target.why);
}

std::string ReasonWords(const Target& target) {
    // Uses the same cases as ReasonWord, but returns phrases instead of stable words.
    if (target.folder.empty()) return {};
    switch (target.by) {
        case TargetBy::kGivenFolder: return "given with --profile";
        case TargetBy::kGivenName: return std::string(ChoiceWords(ProfileChoice::kByName));
        case TargetBy::kListed:
            if (target.why == ProfileChoice::kNone) return "listed in profiles.ini";
            break;
        case TargetBy::kLocated: break;
    }
    return std::string(ChoiceWords(target.why));
}

std::string ProfileLabel(const Target& target) {
    if (!target.name.empty()) return target.name;
    // For example, an unnamed [Profile2] is shown as "[Profile2]".
    if (!target.section.empty()) return "[" + target.section + "]";
    return target.folder;
}

void ProfileLine(std::ostream& out, const Target& target) {
    out << "Profile: " << EscapeControlBytes(target.folder) << "\n";
}

void ChoiceLines(std::ostream& out, const Choices& choices) {
    // speedMode indexes the caption table directly, so it must lie within the table's range.
    out << "Speed mode:       " << kSpeedModeCaptions[static_cast<std::size_t>(choices.speedMode)] << "\n";
    out << "Tweaks:\n";
    for (int i = 0; i < kTweakCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const CheckState state = choices.checkStates[index];
        const char* mark = state == kChecked ? "[x]" : (state == kGrayed ? "[-]" : "[ ]");
        std::string name(kTweakNames[index]);
        // Names are padded or cut to 12 columns so the captions line up; for example, a
        // 14-character name loses its last two characters.
        name.resize(12, ' ');
        out << "  " << mark << " " << name << kTweakTable[index].caption << "\n";
    }
    if (choices.clickOnly) {
        out << "Menus:            open only via mouse click\n";
    } else {
        // The delay is printed only when menus do not open by click alone.
        out << "Menus:            open automatically after " << choices.sliderValue << " ms\n";
    }
}

json LinesJson(const std::vector<std::string>& lines) {
    json list = json::array();
    for (const std::string& line : lines) list.push_back(line);
    return list;
}

}  // namespace zephrix::cli
