// status and profiles: what the program finds, told without changing anything.

#include <algorithm>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/json_output.h"
#include "cli/session.h"
#include "optimizer/backup_restore.h"
#include "optimizer/profile_list.h"
#include "optimizer/profile_locator.h"
#include "optimizer/profile_state.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// What status found, gathered once; its text and its JSON are both made
// from it. profiles.ini and user.js are each read once: everything shown
// comes from those reads.
struct StatusReport {
    Target target;
    bool refused = false;                 // a profile that cannot be shown: target.missing says why
    bool didezuvFolderFound = false;
    bool profileFolderFound = false;
    bool hasProfile = false;
    std::string preferenceFileState;      // "found", "missing", "not a file"
    std::string backupFile;
    bool backupFileFound = false;
    std::string backupFileState;          // "found", "missing", "not a file"
    std::optional<UserDefHolds> backupHolds;  // what a readable user.def holds
    InForceState inForce;
    bool saved = false;                   // the file holds a saved choice
    bool didezuvRunning = false;          // another process holds the profile's lock
    std::string nothingSaved;             // why nothing is, when so
    Choices choices;                      // what the window starts with
};

// Reads the preference file once: its choices, whether it holds any saved
// choice at all, and what is at its path ("found", "missing", "not a file")
// as that read found it. One that is there but cannot be read fills
// `failure`.
Choices ReadChoices(const std::string& path, bool& saved, std::string& state, Failure* failure) {
    saved = false;
    state = "found";
    std::string content;
    if (Failure why; !platform::ReadWholeFile(path, content, &why)) {
        if (why.kind == FailureKind::kMissing) {
            state = "missing";
        } else if (why.kind == FailureKind::kNotAFile) {
            state = "not a file";
        } else {
            *failure = why;
            Explain(failure, "Could not read user.js", path);
        }
        return DesignTimeChoices();
    }
    saved = HoldsSavedChoices(content);
    return SavedChoicesIn(content);
}

// Fills the report; `refused` when there is a profile that cannot be shown
// (a bad entry, another user's, a --profile that is not there), `failure`
// when its choices could not be read. No profile at all is shown, not failed.
StatusReport GatherStatus(Session& s, Failure* failure) {
    StatusReport report;
    report.target = ResolveTarget(s, "Could not show the profile");
    const Target& target = report.target;
    report.hasProfile = !target.missing;
    if (target.missing &&
        (target.by != TargetBy::kLocated || target.missing.kind != FailureKind::kNoProfile)) {
        report.refused = true;
        return report;
    }
    if (target.by != TargetBy::kGivenFolder) report.didezuvFolderFound = platform::IsDirectory(target.didezuvFolder);
    report.profileFolderFound = report.hasProfile && platform::IsDirectory(target.folder);
    // Without a profile the choices are the design-time ones, read from the
    // path the window would use.
    const std::string& preferenceFile = report.hasProfile ? target.preferenceFile : target.windowPreferenceFile;
    Failure readFailure;
    bool saved = false;
    std::string state;
    if (!preferenceFile.empty()) report.choices = ReadChoices(preferenceFile, saved, state, &readFailure);
    report.nothingSaved = "no profile";
    if (report.hasProfile) {
        report.preferenceFileState = state;
        report.backupFile = UserDefPath(target.preferenceFile);
        report.backupFileFound = platform::FileExists(report.backupFile);
        const bool found = report.preferenceFileState == "found";
        report.saved = found && saved;
        report.didezuvRunning = platform::ProfileInUse(target.folder);
        report.backupFileState = EntryWord(report.backupFile);
        if (std::string held; platform::ReadWholeFile(report.backupFile, held, nullptr)) {
            report.backupHolds = WhatUserDefHolds(held);
        }
        report.inForce = ChoicesInForce(target.preferenceFile, target.folder, report.didezuvRunning);
        report.nothingSaved = found ? "user.js holds none" : "no user.js";
    }
    // Choices that could not be read are not shown as if they were saved; a
    // folder in the file's place holds none, and the window starts without.
    if (readFailure) *failure = readFailure;
    return report;
}

void PrintStatus(const StatusReport& r, std::ostream& out) {
    const Target& target = r.target;
    if (target.by == TargetBy::kGivenFolder) {
        out << "Profile folder:   " << EscapeControlBytes(target.folder) << " (" << ReasonWords(target) << ")\n";
    } else {
        out << "Didezuv folder:   " << EscapeControlBytes(target.didezuvFolder) << " ("
            << (r.didezuvFolderFound ? "found" : "missing") << ")\n";
        if (!r.hasProfile) {
            out << "Profile:          none (" << EscapeControlBytes(target.missing.reason) << ")\n";
        } else {
            out << "Profile:          " << EscapeControlBytes(ProfileLabel(target)) << " (" << ReasonWords(target)
                << ") " << EscapeControlBytes(target.folder) << (r.profileFolderFound ? "" : " (missing)") << "\n";
        }
    }
    if (!r.hasProfile) {
        // Without a profile there is no preference file to name.
        out << "Preference file:  none (no profile)\n";
        out << "Backup file:      none (no profile)\n";
    } else {
        out << "Preference file:  " << EscapeControlBytes(target.preferenceFile) << " (" << r.preferenceFileState << ")\n";
        out << "Backup file:      " << EscapeControlBytes(r.backupFile) << " (" << r.backupFileState
            << (r.backupHolds ? "; it holds " + std::string(UserDefHoldsWords(*r.backupHolds)) : std::string()) << ")\n";
        out << "Didezuv running:  " << (r.didezuvRunning ? "yes, with this profile (close it before optimize or restore)" : "no")
            << "\n";
        const char* inForce = r.inForce.state == InForce::kYes           ? "yes"
                              : r.inForce.state == InForce::kAtNextStart ? "not yet"
                                                                          : "cannot be told";
        out << "In force:         " << inForce << " (" << r.inForce.why << ")\n";
    }
    if (r.saved) {
        out << "Saved choices:\n";
    } else {
        out << "Saved choices:    none (" << r.nothingSaved << "); the window would start with:\n";
    }
    ChoiceLines(out, r.choices);
}

// Every key is there whatever happens; null where there is nothing.
void StatusJson(const StatusReport* r, json& result) {
    const auto text = [](const std::string& value) { return value.empty() ? json(nullptr) : json(value); };
    const auto path = [](const std::string& value) { return value.empty() ? json(nullptr) : PathJson(value); };
    const bool files = r != nullptr && r->hasProfile;
    result["didezuvFolder"] = r != nullptr ? path(r->target.didezuvFolder) : json(nullptr);
    result["profileName"] = files ? text(r->target.name) : json(nullptr);
    result["profileSection"] = files ? text(r->target.section) : json(nullptr);
    result["profileReason"] = files ? text(ReasonWord(r->target)) : json(nullptr);
    result["preferenceFileState"] = files ? json(r->preferenceFileState) : json(nullptr);
    result["preferenceFileFound"] = files ? json(r->preferenceFileState == "found") : json(nullptr);
    result["backupFile"] = files ? PathJson(r->backupFile) : json(nullptr);
    result["backupFileFound"] = files ? json(r->backupFileFound) : json(nullptr);
    result["backupFileState"] = files ? json(r->backupFileState) : json(nullptr);
    result["backupFileHolds"] =
        files && r->backupHolds ? json(std::string(UserDefHoldsKey(*r->backupHolds))) : json(nullptr);
    result["inForce"] = files && r->inForce.state != InForce::kCannotTell ? json(r->inForce.state == InForce::kYes)
                                                                          : json(nullptr);
    result["didezuvRunning"] = files ? json(r->didezuvRunning) : json(nullptr);
    result["savedChoices"] = r != nullptr && r->saved ? ChoicesJson(r->choices) : json(nullptr);
    result["choices"] = r != nullptr ? ChoicesJson(r->choices) : json(nullptr);
}

// The marks of a profile in the list, in words: "Default=1", "saved
// choices", "bad entry: ...", "used: the installation's profile".
std::string Marks(const ProfileEntry& p) {
    std::vector<std::string> marks;
    if (p.markedDefault) marks.emplace_back("Default=1");
    if (p.hasSavedChoices) marks.emplace_back("saved choices");
    if (p.problem) marks.push_back("bad entry: " + p.problem.reason);
    if (p.Used()) marks.push_back("used: " + std::string(ChoiceWords(p.choice)));
    std::string text;
    for (const std::string& mark : marks) text += (text.empty() ? "" : ", ") + mark;
    return text;
}

// Characters, not bytes, of a UTF-8 text: for lining up the columns.
std::size_t Width(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Rows of cells, each column as wide as its widest cell; the last column is
// not padded.
void PrintColumns(std::ostream& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], Width(row[i]));
    }
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) line += std::string(widths[i] - Width(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
}

}  // namespace

int RunStatus(Session& s) {
    StatusJson(nullptr, s.result);
    Failure failure;
    const StatusReport report = GatherStatus(s, &failure);
    Describe(s, report.target);
    if (report.refused) return TargetFailed(s, report.target);
    if (failure) return Failed(s, failure);
    StatusJson(&report, s.result);
    PrintStatus(report, s.t.out);
    return kSuccess;
}

int RunProfiles(Session& s) {
    Failure failure;
    const std::vector<ProfileEntry> profiles = ListProfiles(&failure);
    json list = json::array();
    std::vector<std::vector<std::string>> rows = {{"SECTION", "NAME", "FOLDER", "MARKS"}};
    for (const ProfileEntry& p : profiles) {
        list.push_back({{"section", p.section},
                        {"name", p.name},
                        {"folder", PathJson(p.folder)},
                        {"default", p.markedDefault},
                        {"savedChoices", p.hasSavedChoices},
                        {"problem", p.problem ? FailureJson(p.problem) : json(nullptr)},
                        {"used", p.Used()},
                        {"reason", p.Used() ? json(ReasonWord(p.choice)) : json(nullptr)}});
        rows.push_back({EscapeControlBytes(p.section), EscapeControlBytes(p.name), EscapeControlBytes(p.folder),
                        EscapeControlBytes(Marks(p))});
        if (p.Used()) {
            // The profile every other command works on.
            s.result["profile"] = PathJson(p.folder);
            s.result["preferenceFile"] = PathJson(p.folder + platform::kSeparator + "user.js");
        }
    }
    s.result["profiles"] = list;
    if (failure) return Failed(s, failure);
    if (profiles.empty()) {
        s.t.out << "profiles.ini names no profile\n";
    } else {
        PrintColumns(s.t.out, rows);
    }
    return kSuccess;
}

}  // namespace zephrix::cli
