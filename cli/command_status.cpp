// status and profiles: what the program finds, told without changing anything.

#include <optional>
#include <ostream>

#include "cli/json_output.h"
#include "optimizer/profile_list.h"
#include "cli/session.h"
#include "optimizer/backup_restore.h"
#include "optimizer/profile_locator.h"
#include "optimizer/profile_state.h"
#include "platform/platform.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// What status found, gathered once; its text and its JSON are both made
// from it.
struct StatusReport {
    bool profileOption = false;           // --profile DIR
    std::string didezuvFolder;            // without --profile
    bool didezuvFolderFound = false;
    std::string profileName;              // as profiles.ini names it; empty: none
    bool profileFolderFound = false;
    std::string profileFolder;            // with --profile
    bool hasProfile = false;
    std::string preferenceFile;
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

// Fills the report, or `failure` when the profile folder given is not there
// or the choices could not be read.
StatusReport GatherStatus(Session& s, Failure* failure) {
    StatusReport report;
    Target target = ResolveTarget(s, "Could not show the profile");
    report.profileOption = s.line.profileFolder.has_value();
    report.hasProfile = !target.missing;
    report.profileFolder = target.folder;
    if (report.profileOption) {
        if (!report.hasProfile) {
            *failure = target.missing;
            return report;
        }
    } else {
        // The profile is read once: everything shown comes from that one read.
        report.didezuvFolder = DidezuvFolderPath();
        report.didezuvFolderFound = DidezuvFolderExists();
        report.profileName = target.profile;
        report.profileFolderFound = !target.profile.empty() && platform::IsDirectory(target.folder);
        // Without a profile the choices are the design-time ones, read from
        // the path the window would use.
        if (target.profile.empty()) target.preferenceFile = GetPreferenceFilePath();
    }
    Failure readFailure;
    report.choices = LoadSavedChoices(target.preferenceFile, &readFailure);
    report.nothingSaved = "no profile";
    if (report.hasProfile) {
        report.preferenceFile = target.preferenceFile;
        report.preferenceFileState = EntryWord(target.preferenceFile);
        report.backupFile = BackupFilePath(target.preferenceFile);
        report.backupFileFound = platform::FileExists(report.backupFile);
        const bool found = report.preferenceFileState == "found";
        report.saved = found && HoldsSavedChoices(target.preferenceFile);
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
    if (readFailure && report.preferenceFileState != "not a file") *failure = readFailure;
    return report;
}

void PrintStatus(const StatusReport& r, std::ostream& out) {
    if (r.profileOption) {
        out << "Profile folder:   " << EscapeControlBytes(r.profileFolder) << " (found)\n";
    } else {
        out << "Didezuv folder:   " << EscapeControlBytes(r.didezuvFolder) << " (" << (r.didezuvFolderFound ? "found" : "missing") << ")\n";
        if (r.profileName.empty()) {
            out << "Profile:          none (" << EscapeControlBytes(MissingProfileReason()) << ")\n";
        } else {
            out << "Profile:          " << EscapeControlBytes(r.profileName) << " (" << (r.profileFolderFound ? "found" : "missing") << ")\n";
        }
    }
    if (!r.hasProfile) {
        // Without a profile there is no preference file to name.
        out << "Preference file:  none (no profile)\n";
        out << "Backup file:      none (no profile)\n";
    } else {
        out << "Preference file:  " << EscapeControlBytes(r.preferenceFile) << " (" << r.preferenceFileState << ")\n";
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
    const auto text = [](const std::string& value) { return value.empty() ? json(nullptr) : PathJson(value); };
    const bool files = r != nullptr && r->hasProfile;
    result["didezuvFolder"] = r != nullptr ? text(r->didezuvFolder) : json(nullptr);
    result["profileName"] = r != nullptr ? text(r->profileName) : json(nullptr);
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

}  // namespace

int RunStatus(Session& s) {
    StatusJson(nullptr, s.result);
    Failure failure;
    const StatusReport report = GatherStatus(s, &failure);
    s.result["profile"] = report.profileFolder.empty() ? json(nullptr) : PathJson(report.profileFolder);
    s.result["preferenceFile"] = report.preferenceFile.empty() ? json(nullptr) : PathJson(report.preferenceFile);
    if (failure) return Failed(s, failure);
    StatusJson(&report, s.result);
    PrintStatus(report, s.t.out);
    return kSuccess;
}

int RunProfiles(Session& s) {
    Failure failure;
    const std::vector<ProfileEntry> profiles = ListProfiles(&failure);
    json list = json::array();
    for (const ProfileEntry& p : profiles) {
        list.push_back({{"section", p.section},
                        {"name", p.name},
                        {"folder", PathJson(p.folder)},
                        {"default", p.markedDefault},
                        {"savedChoices", p.hasSavedChoices},
                        {"usedByWindow", p.Used()}});
        s.t.out << EscapeControlBytes(p.section) << "\t" << EscapeControlBytes(p.name) << "\t" << EscapeControlBytes(p.folder);
        if (p.markedDefault) s.t.out << "\t(default)";
        if (p.hasSavedChoices) s.t.out << "\t(saved choices)";
        if (p.Used()) s.t.out << "\t(used)";
        s.t.out << "\n";
    }
    s.result["profiles"] = list;
    if (failure) return Failed(s, failure);
    if (profiles.empty()) s.t.out << "profiles.ini names no profile\n";
    return kSuccess;
}


}  // namespace zephrix::cli
