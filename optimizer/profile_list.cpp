/*
 * Turns the text of profiles.ini into a ProfilesIni, picks the profile Didezuv starts with, lists
 * the profiles for display and offers names close to a mistyped one. ReadProfilesIni finds the
 * Didezuv folder and reads and decodes the file. ParseProfiles then builds the entries without
 * touching the disk, recording each Path problem in the entry. ChooseProfile applies the choosing
 * rule and checks only the chosen entry, and ListProfiles runs it before checking every entry and
 * reading the end of each user.js. Nothing is shared between calls; all state lives in the
 * ProfilesIni and the entries passed in.
 */
#include "optimizer/profile_list.h"

#include "optimizer/saved_choices.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "inifile/ini_file.h"
#include "optimizer/preference_format.h"
#include "platform/platform.h"

namespace zephrix {
namespace {

using platform::kSeparator;

// Every kNoProfile message starts with this, so the reason that follows reads as the rest of one
// sentence.
constexpr std::string_view kNoProfileFound = "no Didezuv profile was found: ";

// Only A-Z are lowered; bytes of UTF-8 sequences pass unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = Lower(c);
    return lower;
}

// `name` is `prefix` (A-Z in any case) followed by digits for which `digit`
// holds, `count` of them (any number, at least one, when count is 0).
template <typename Digit>
bool IsNumberedSection(std::string_view name, std::string_view prefix, std::size_t count, Digit digit) {
    // The strict size check rejects a bare "Profile" with no number; for example "profile12"
    // matches "Profile" with count 0, and "Install" needs exactly 16 hexadecimal digits.
    if (name.size() <= prefix.size() || AsciiLower(name.substr(0, prefix.size())) != AsciiLower(prefix)) return false;
    const std::string_view number = name.substr(prefix.size());
    // The first check already guarantees at least one digit, so count 0 means one or more.
    if (count != 0 && number.size() != count) return false;
    return std::all_of(number.begin(), number.end(), digit);
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHexadecimal(char c) { return IsDecimal(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }

std::string WithSeparators(std::string_view text) {
    std::string path(text);
    // Only '/' is replaced; other characters, a backslash included, stay as written.
    std::replace(path.begin(), path.end(), '/', kSeparator);
    return path;
}

// Characters, not bytes: the bytes that do not continue a UTF-8 sequence.
std::size_t CharacterCount(std::string_view text) {
    // "é" is the bytes 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, so it counts once; kProfilePathLimit is
    // therefore a count of characters, not bytes.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Section(const std::string& name) { return "[" + name + "]"; }

// What is wrong with an entry's Path, found without the disk.
Failure PathProblem(const ProfileEntry& entry) {
    // A default Failure means no problem, and callers test it as a bool; only the first problem,
    // in the order below, is recorded.
    Failure problem;
    const std::string section = Section(entry.section);
    // A section without a Path key is kNoProfile, while an empty Path is kBadProfilesIni.
    if (!entry.hasPath) {
        problem.kind = FailureKind::kNoProfile;
        problem.reason = "names no Path in section " + section;
    } else if (entry.path.empty()) {
        problem.kind = FailureKind::kBadProfilesIni;
        problem.reason = "the Path of section " + section + " is empty";
    } else if (const std::size_t length = CharacterCount(entry.path); length > kProfilePathLimit) {
        problem.kind = FailureKind::kBadProfilesIni;
        problem.reason = "the Path of section " + section + " has " + std::to_string(length) +
                         " characters; a profile's Path has at most " + std::to_string(kProfilePathLimit);
    } else if (!entry.isRelative && !platform::IsAbsolutePath(entry.path)) {
        problem.kind = FailureKind::kBadProfilesIni;
        problem.reason = "section " + section + " says IsRelative=0, but its Path is not a whole path: " + entry.path;
    }
    return problem;
}

// The failure for an entry's problem, said as a whole: the path it belongs
// to and words that stand alone.
bool FailWithProblem(const ProfilesIni& ini, const Failure& problem, Failure* failure) {
    // kNoProfile is reported against the Didezuv folder, e.g. "no Didezuv profile was found:
    // <profiles.ini> names no Path in section [Profile2]"; every other kind goes against
    // profiles.ini with the reason alone.
    if (problem.kind == FailureKind::kNoProfile) {
        Report(failure, FailureKind::kNoProfile, {}, ini.didezuvFolder,
               std::string(kNoProfileFound) + ini.path + " " + problem.reason);
    } else {
        Report(failure, problem.kind, {}, ini.path, problem.reason);
    }
    // Always false, so callers can return its result directly.
    return false;
}

// When the profile's prefs.js was last written; a profile without one (or
// whose time cannot be told) counts as never used.
long long PrefsJsTime(const ProfileEntry& entry) {
    long long time = 0;
    if (entry.folder.empty() || !platform::LastWriteTime(entry.folder + kSeparator + "prefs.js", time)) {
        // The lowest value, so any real write time beats a profile without prefs.js.
        return std::numeric_limits<long long>::min();
    }
    return time;
}

// The first profile whose Path is `path`, or none.
std::optional<std::size_t> ProfileWithPath(const ProfilesIni& ini, const std::string& path) {
    for (std::size_t i = 0; i < ini.profiles.size(); ++i) {
        // The first match in file order; paths compare byte for byte after the separator change,
        // so case matters.
        if (ini.profiles[i].hasPath && ini.profiles[i].path == path) return i;
    }
    return std::nullopt;
}

// Whether the end of a user.js holds one of the two markers.
bool EndsWithSavedChoices(const std::string& userJs) {
    std::string tail;
    // No failure is wanted: a missing or unreadable user.js simply counts as holding no saved
    // choices.
    if (!platform::ReadFileTail(userJs, kSavedChoicesTail, tail, nullptr)) return false;
    return HoldsSavedChoices(tail);
}

// The edit distance between two short texts (A-Z case ignored), or more than
// `bound` when it is bigger than that.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t bound) {
    // The length difference is a lower bound on the distance, so a pair further apart than that
    // skips the table.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > bound) return bound + 1;
    // A single row holds the previous row; `diagonal` keeps the old row[j-1]. For example, "Work"
    // and "work" give 0 and "abc" and "abd" give 1; past the early exit the exact distance is
    // returned even when it exceeds `bound`.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string_view ChoiceWords(ProfileChoice choice) {
    switch (choice) {
        case ProfileChoice::kInstallation: return "the installation's profile";
        case ProfileChoice::kMarkedDefault: return "marked Default=1";
        case ProfileChoice::kFirstProfile: return "the first profile";
        case ProfileChoice::kByName: return "chosen by its name";
        case ProfileChoice::kNone: break;
    }
    return {};
}

ProfilesIni ParseProfiles(std::string_view text, const std::string& didezuvFolder) {
    ProfilesIni ini;
    ini.didezuvFolder = didezuvFolder;
    ini.path = didezuvFolder + kSeparator + "profiles.ini";
    // Sections are taken in file order; names that match neither pattern, such as [General], are
    // ignored.
    for (const IniSection& section : ParseIniSections(text)) {
        if (IsNumberedSection(section.name, "Profile", 0, IsDecimal)) {
            ProfileEntry entry;
            entry.section = std::string(section.name);
            entry.name = std::string(section.Find("Name").value_or(""));
            const std::optional<std::string_view> path = section.Find("Path");
            entry.hasPath = path.has_value();
            entry.path = WithSeparators(path.value_or(""));
            // A missing IsRelative counts as relative; only exactly "0" makes the Path whole, and
            // only exactly "1" marks Default.
            entry.isRelative = section.Find("IsRelative").value_or("") != "0";
            entry.markedDefault = section.Find("Default").value_or("") == "1";
            // Without a Path, folder stays empty, so PrefsJsTime treats the profile as never used.
            if (entry.hasPath) entry.folder = entry.isRelative ? didezuvFolder + kSeparator + entry.path : entry.path;
            entry.problem = PathProblem(entry);
            ini.profiles.push_back(std::move(entry));
        } else if (IsNumberedSection(section.name, "Install", 16, IsHexadecimal)) {
            const std::string_view target = section.Find("Default").value_or("");
            // An installation section without Default= is dropped here, so it never takes part in
            // ChooseProfile.
            if (target.empty()) continue;
            ini.installations.push_back({std::string(section.name), WithSeparators(target),
                                         section.Find("Locked").value_or("") == "1"});
        }
    }
    return ini;
}

bool CheckProfileEntry(const ProfilesIni& ini, const ProfileEntry& entry, Failure* failure) {
    if (entry.problem) return FailWithProblem(ini, entry.problem, failure);
    // Nothing here requires the folder to exist; only a Path that FileExists reports is refused.
    if (platform::FileExists(entry.folder)) {
        Report(failure, FailureKind::kBadProfilesIni, {}, ini.path,
               "the Path of section " + Section(entry.section) + " names a file, not a folder: " + entry.folder);
        return false;
    }
    return true;
}

bool ChooseProfile(ProfilesIni& ini, std::size_t& chosen, std::string* installation, Failure* failure) {
    // Cleared first so that repeated calls leave at most one entry marked.
    for (ProfileEntry& entry : ini.profiles) entry.choice = ProfileChoice::kNone;
    std::optional<std::size_t> pick;
    ProfileChoice why = ProfileChoice::kNone;
    if (!ini.installations.empty()) {
        // Each installation's profile; the newest prefs.js among them, the
        // first installation between equal times.
        std::size_t bestInstallation = 0;
        long long bestTime = 0;
        for (std::size_t i = 0; i < ini.installations.size(); ++i) {
            const InstallationEntry& install = ini.installations[i];
            const std::optional<std::size_t> profile = ProfileWithPath(ini, install.defaultPath);
            // One installation naming no profile fails the whole choice, even when the others are
            // fine.
            if (!profile) {
                Report(failure, FailureKind::kBadProfilesIni, {}, ini.path,
                       "section " + Section(install.section) + " gives Default=" + install.defaultPath +
                           ", which is the Path of no profile section");
                return false;
            }
            // An installation naming the profile already picked is skipped; its time would be
            // equal and never win, so the first installation stays credited.
            if (pick == profile) continue;
            const long long time = PrefsJsTime(ini.profiles[*profile]);
            // Strictly greater, so ties keep the earlier installation: A at 100 and B at 200 give
            // B, while A and B both at 100 give A.
            if (!pick || time > bestTime) {
                pick = profile;
                bestInstallation = i;
                bestTime = time;
            }
        }
        why = ProfileChoice::kInstallation;
        if (installation != nullptr) *installation = ini.installations[bestInstallation].section;
    } else {
        // The first Default=1 in file order wins.
        for (std::size_t i = 0; i < ini.profiles.size() && !pick; ++i) {
            if (ini.profiles[i].markedDefault) {
                pick = i;
                why = ProfileChoice::kMarkedDefault;
            }
        }
        for (std::size_t i = 0; i < ini.profiles.size() && !pick; ++i) {
            // The section name is compared lower-cased, so [PROFILE0] counts but [Profile00] does
            // not.
            if (AsciiLower(ini.profiles[i].section) == "profile0") {
                pick = i;
                why = ProfileChoice::kFirstProfile;
            }
        }
        if (installation != nullptr) installation->clear();
    }
    // Reachable only without installation sections, because the branch above either sets pick or
    // returns.
    if (!pick) {
        Report(failure, FailureKind::kNoProfile, {}, ini.didezuvFolder,
               std::string(kNoProfileFound) + ini.path + " names no Path in section [Profile0]");
        return false;
    }
    // The chosen entry is checked only after the choice; a bad one fails instead of falling back
    // to another, and its choice stays kNone.
    if (!CheckProfileEntry(ini, ini.profiles[*pick], failure)) return false;
    ini.profiles[*pick].choice = why;
    chosen = *pick;
    return true;
}

bool ReadProfilesIni(ProfilesIni& ini, Failure* failure) {
    // Reset so that on failure only what was found so far is filled.
    ini = {};
    Failure why;
    ini.didezuvFolder = platform::DidezuvFolder(&why);
    const auto none = [&](std::string reason) {
        Report(failure, FailureKind::kNoProfile, {}, ini.didezuvFolder, std::string(kNoProfileFound) + reason);
        return false;
    };
    if (ini.didezuvFolder.empty()) return none(why.reason);
    ini.path = ini.didezuvFolder + kSeparator + "profiles.ini";
    // "Does not exist" only when the system says so; a path it cannot even
    // look up (too long, a folder it may not search) gets the system's reason.
    switch (platform::LookUpEntryState(ini.didezuvFolder, &why)) {
        case platform::EntryState::kMissing: return none("the folder " + ini.didezuvFolder + " does not exist");
        case platform::EntryState::kUnreachable:
            return none("the folder " + ini.didezuvFolder + " could not be looked up: " + why.reason);
        case platform::EntryState::kPresent: break;
    }
    // The entry exists but is not a folder.
    if (!platform::IsDirectory(ini.didezuvFolder)) return none(ini.didezuvFolder + " is no folder");
    switch (platform::LookUpEntryState(ini.path, &why)) {
        case platform::EntryState::kMissing: return none(ini.path + " does not exist");
        case platform::EntryState::kUnreachable: return none(ini.path + " could not be read: " + why.reason);
        case platform::EntryState::kPresent: break;
    }
    std::string bytes;
    if (!platform::ReadWholeFile(ini.path, bytes, &why)) return none(ini.path + " could not be read: " + why.reason);
    // Decoded before parsing, since ParseProfiles expects decoded text.
    const std::string text = DecodeIniText(std::move(bytes));
    ProfilesIni parsed = ParseProfiles(text, ini.didezuvFolder);
    ini = std::move(parsed);
    return true;
}

std::vector<ProfileEntry> ListProfiles(Failure* failure) {
    ProfilesIni ini;
    if (!ReadProfilesIni(ini, failure)) {
        // The list is profiles.ini's: its path, where known.
        if (failure != nullptr && !ini.path.empty()) failure->path = ini.path;
        Explain(failure, "Could not read the list of profiles", ini.path);
        return {};
    }
    std::size_t chosen = 0;
    // The failure is ignored: when the choice fails, no entry is marked, because ChooseProfile
    // cleared every choice first.
    ChooseProfile(ini, chosen, nullptr, nullptr);
    std::vector<ProfileEntry> profiles;
    // One read of each distinct user.js, and only of its end.
    std::unordered_map<std::string, bool> saved;
    for (ProfileEntry& entry : ini.profiles) {
        // Sections without a Path name no folder and are left out of the list.
        if (!entry.hasPath) continue;
        // This adds the disk check to the Path problems found while parsing; an entry with any
        // problem gets no user.js read and keeps hasSavedChoices false.
        if (!entry.problem) CheckProfileEntry(ini, entry, &entry.problem);
        if (!entry.problem) {
            const std::string userJs = entry.folder + kSeparator + "user.js";
            // Keyed by the path string, so entries that resolve to the same spelling share one
            // tail read; different spellings of one folder are read separately.
            auto [known, added] = saved.try_emplace(userJs, false);
            if (added) known->second = EndsWithSavedChoices(userJs);
            entry.hasSavedChoices = known->second;
        }
        profiles.push_back(std::move(entry));
    }
    return profiles;
}

std::vector<std::string> SimilarProfileNames(const std::vector<ProfileEntry>& profiles, std::string_view wanted,
                                             std::size_t limit) {
    // Names longer than this are only compared whole or as a part.
    constexpr std::size_t kLongestCompared = 64;
    const std::string lowerWanted = AsciiLower(wanted);
    // At least 2, otherwise a third of wanted's byte length: "default" (7) gives 2 and
    // "development" (11) gives 3.
    const std::size_t bound = std::max<std::size_t>(2, wanted.size() / 3);
    struct Similar {
        std::size_t distance;
        std::size_t order;
        std::string name;
    };
    std::vector<Similar> similar;
    std::unordered_set<std::string> offered;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const std::string& name = profiles[i].name;
        // Empty names, the exact name asked for and repeated names are not offered.
        if (name.empty() || name == wanted || !offered.insert(name).second) continue;
        const std::string lower = AsciiLower(name);
        std::size_t distance = bound + 1;
        if (lower == lowerWanted) {
            distance = 0;
        } else if (name.size() <= kLongestCompared && wanted.size() <= kLongestCompared) {
            distance = EditDistance(name, wanted, bound);
        }
        // Containment ranks as `bound`, behind closer spellings: with wanted "work", bound 2,
        // "Work Laptop" is too far by edits but contains it, so it gets 2.
        if (distance > bound && !lowerWanted.empty() &&
            (lower.find(lowerWanted) != std::string::npos || lowerWanted.find(lower) != std::string::npos)) {
            distance = bound;
        }
        if (distance <= bound) similar.push_back({distance, i, name});
    }
    // A stable sort keeps file order among equal distances.
    std::stable_sort(similar.begin(), similar.end(),
                     [](const Similar& a, const Similar& b) { return a.distance < b.distance; });
    std::vector<std::string> names;
    for (Similar& item : similar) {
        // A limit of 0 gives an empty list.
        if (names.size() == limit) break;
        names.push_back(std::move(item.name));
    }
    return names;
}

}  // namespace zephrix
