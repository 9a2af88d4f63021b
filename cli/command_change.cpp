// optimize and restore: both change the profile through one plan
// (optimizer/profile_change.h). The previews (--dry-run, --diff, --check)
// print the plan; the real run applies the very same plan, so both fail
// alike, with the same words and the same error kind.

#include <ostream>

#include "cli/json_output.h"
#include "cli/session.h"
#include "cli/unified_diff.h"
#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/preference_statements.h"
#include "optimizer/profile_change.h"
#include "optimizer/saved_choices.h"
#include "optimizer/tweak_selection.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// The user.js bytes the plan leaves: the new ones, or the current ones. A
// view into the snapshot or the request: previews never copy a whole file.
std::string_view UserJsAfter(const ChangePlan& plan, const ProfileSnapshot& snapshot) {
    if (plan.newUserJs) return *plan.newUserJs;
    return snapshot.userJs.bytes;
}

int ShowPlan(Session& s, const ProfileSnapshot& snapshot, const ChangePlan& plan, const char* label) {
    Terminal& t = s.t;
    s.result["didezuvRunning"] = snapshot.running;
    if (plan.refusal) return Failed(s, plan.refusal);
    const bool wouldChange = !plan.NothingToDo();
    s.result["wouldChange"] = wouldChange;
    s.result["keptUserJsAs"] = plan.keepUserJsAs.empty() ? json(nullptr) : PathJson(plan.keepUserJsAs);
    s.result["removedFromPrefs"] = LinesJson(plan.removedFromPrefsJs);
    s.result["restoredToPrefs"] = LinesJson(plan.restoredToPrefsJs);
    const ProfileFiles& files = plan.files;
    const std::string_view after = UserJsAfter(plan, snapshot);
    // Where those bytes come from: a restore gives user.js user.def's.
    const std::string& afterPath = plan.kind == ChangeKind::kRestore ? files.userDef : files.userJs;
    if (s.line.diff) {
        const std::string_view before = snapshot.userJs.Present() ? std::string_view(snapshot.userJs.bytes) : "";
        const std::string_view prefsBefore = snapshot.prefsJs.bytes;
        const bool prefsChange = !plan.prefsJsEdits.empty();
        // Each file is measured before anything is copied; the first that is
        // too big is named.
        const std::string* tooBig = nullptr;
        if (!DiffFits(before)) {
            tooBig = &files.userJs;
        } else if (!DiffFits(after)) {
            tooBig = &afterPath;
        } else if (prefsChange && !DiffFits(prefsBefore)) {
            tooBig = &files.prefsJs;
        }
        if (tooBig != nullptr) {
            return Failed(s, {FailureKind::kTooLarge, "Could not show the changes", *tooBig,
                              "a diff is shown for files of at most " + std::to_string(kDiffLineLimit) + " lines and " +
                                  std::to_string(kDiffByteLimit / (1024 * 1024)) + " MiB; this one is bigger"});
        }
        std::string text = UnifiedDiff(before, after, files.userJs, files.userJs + " (" + label + ")");
        if (prefsChange) {
            const std::string prefsAfter = ApplyTextEdits(prefsBefore, plan.prefsJsEdits);
            text += UnifiedDiff(prefsBefore, prefsAfter, files.prefsJs, files.prefsJs + " (" + label + ")");
        }
        t.out << text;
        if (s.line.json) s.result["diff"] = std::move(text);
    }
    // The new bytes go to standard output as they stand, whatever their size;
    // the JSON result holds them only up to kJsonContentLimit.
    bool contentTooLarge = false;
    if (s.line.dryRun) {
        t.out << after;
        if (s.line.json) {
            contentTooLarge = after.size() > kJsonContentLimit;
            if (!contentTooLarge) s.result["content"] = std::string(after);
        }
    }
    // What the real run would do beside user.js, on standard error.
    if (s.line.dryRun || s.line.diff) {
        if (plan.keepNoUserJs) {
            t.err << "zephrix: " << EscapeControlBytes(plan.keepUserJsAs)
                  << " would be made, empty, for restore to return to (there is no user.js)\n";
        } else if (!plan.keepUserJsAs.empty()) {
            t.err << "zephrix: your own user.js would first be kept as " << EscapeControlBytes(plan.keepUserJsAs)
                  << "\n";
        }
        if (!plan.removedFromPrefsJs.empty()) {
            t.err << "zephrix: these lines would leave " << EscapeControlBytes(files.prefsJs) << ":\n";
            for (const std::string& removed : plan.removedFromPrefsJs) {
                t.err << "  " << EscapeControlBytes(removed) << "\n";
            }
        }
        if (!plan.restoredToPrefsJs.empty()) {
            t.err << "zephrix: these lines of yours would come back into " << EscapeControlBytes(files.prefsJs)
                  << ":\n";
            for (const std::string& restored : plan.restoredToPrefsJs) {
                t.err << "  " << EscapeControlBytes(restored) << "\n";
            }
        }
    }
    if (s.line.check) {
        t.out << EscapeControlBytes(files.userJs)
              << (wouldChange ? " would be rewritten\n" : " already holds these choices\n");
    }
    if (contentTooLarge) {
        return Failed(s, {FailureKind::kTooLarge, "Could not show the new user.js", afterPath,
                          "--json gives the bytes of a file of at most " +
                              std::to_string(kJsonContentLimit / (1024 * 1024)) +
                              " MiB as \"content\"; this one is bigger (--dry-run without --json prints them all)"});
    }
    if (plan.prefsJsProblem) return Failed(s, plan.prefsJsProblem);
    if (s.line.check && wouldChange) return kFailed;
    return kSuccess;
}

// What the real run did beside user.js: the user's own user.js kept, our old
// values taken out of prefs.js, or prefs.js left alone for a running Didezuv
// (--force). A prefs.js that could not be cleaned up fails the command, after
// user.js was written.
int ReportChange(Session& s, const Target& target, const ChangePlan& plan, const ProfileChange& change) {
    s.result["keptUserJsAs"] = change.keptUserJsAs.empty() ? json(nullptr) : PathJson(change.keptUserJsAs);
    s.result["removedFromPrefs"] = LinesJson(change.removedFromPrefsJs);
    s.result["restoredToPrefs"] = LinesJson(change.restoredToPrefsJs);
    if (!change.keptUserJsAs.empty() && plan.keepNoUserJs) {
        s.t.err << "zephrix: " << EscapeControlBytes(change.keptUserJsAs)
                << " was made, empty, for restore to return to (there was no user.js)\n";
    } else if (!change.keptUserJsAs.empty()) {
        s.t.err << "zephrix: your own user.js (it held no saved choices) was kept as "
                << EscapeControlBytes(change.keptUserJsAs) << "\n";
    }
    if (change.running) {
        s.t.err << "zephrix: Didezuv is running with the profile " << EscapeControlBytes(target.folder)
                << ": user.js was written and prefs.js left alone; the new choices apply at Didezuv's next start\n";
    }
    if (change.prefsJsFailure) return Failed(s, change.prefsJsFailure);
    return kSuccess;
}

// Reads the target's profile once: under Didezuv's lock for the real run
// (held until the change is applied), only looking at the lock for a preview.
ProfileSnapshot ReadTarget(const Session& s, const Target& target, platform::ProfileLock& lock) {
    return ReadProfile(target.preferenceFile, s.line.Preview() ? nullptr : &lock);
}

// Shows the plan of the change (a preview) or applies it.
int RunChange(Session& s, const Target& target, const ProfileSnapshot& snapshot, const ChangeRequest& request,
              const char* label, const char* unchangedText, const char* doneText) {
    const ChangePlan plan = PlanChange(snapshot, request);
    if (s.line.Preview()) return ShowPlan(s, snapshot, plan, label);
    ProfileChange change;
    Failure failure;
    const WriteResult result = ApplyChange(plan, snapshot.prefsJs.bytes, change, &failure);
    s.result["didezuvRunning"] = change.running;
    if (result == WriteResult::kFailed) {
        // What was written before the failure is told all the same.
        s.result["keptUserJsAs"] = change.keptUserJsAs.empty() ? json(nullptr) : PathJson(change.keptUserJsAs);
        s.result["removedFromPrefs"] = LinesJson(change.removedFromPrefsJs);
        s.result["restoredToPrefs"] = LinesJson(change.restoredToPrefsJs);
        return Failed(s, failure);
    }
    s.result["wouldChange"] = result == WriteResult::kWritten;
    if (result == WriteResult::kUnchanged) {
        // The file is left alone: its time, its attributes and its bytes.
        s.t.out << EscapeControlBytes(target.preferenceFile) << unchangedText << "\n";
        return kSuccess;
    }
    s.result["changed"] = true;
    // The message stays the first line as it is; the next names the profile.
    s.t.out << doneText << "\n";
    ProfileLine(s.t.out, target);
    return ReportChange(s, target, plan, change);
}

void StartChangeKeys(Session& s) {
    s.result["didezuvRunning"] = false;
    s.result["keptUserJsAs"] = nullptr;
    s.result["removedFromPrefs"] = json::array();
    s.result["restoredToPrefs"] = json::array();
}

}  // namespace

int RunOptimize(Session& s) {
    StartChangeKeys(s);
    const Target target = ResolveTarget(s, "Could not write user.js");
    Describe(s, target);
    if (target.missing) return TargetFailed(s, target);
    platform::ProfileLock lock;
    const ProfileSnapshot snapshot = ReadTarget(s, target, lock);
    // The choices start from the saved ones, read from the file that is then
    // written (the same read); when they cannot be read, nothing is written.
    if (snapshot.userJs.state == FileRead::State::kUnreadable) {
        Failure unread = snapshot.userJs.unreadable;
        unread.action = "Could not read user.js";
        return Failed(s, unread);
    }
    Choices choices = SavedChoicesIn(snapshot.userJs.bytes);
    ApplyChoiceOptions(s.line, choices);
    s.result["choices"] = ChoicesJson(choices);
    ChangeRequest request;
    request.kind = ChangeKind::kOptimize;
    // The selection text always has its seven fields.
    request.newUserJs =
        ComposeUserJs(choices.speedMode, ComposeMiscTweakBlock(SelectionText(choices)).value_or(std::string()));
    request.force = s.line.force;
    return RunChange(s, target, snapshot, request, "optimized", " already holds these choices; it was not rewritten",
                     kOptimizedMessage);
}

int RunRestore(Session& s) {
    StartChangeKeys(s);
    s.result["backupFile"] = nullptr;
    const Target target = ResolveTarget(s, "Could not restore user.js");
    Describe(s, target);
    if (target.missing) return TargetFailed(s, target);
    s.result["backupFile"] = PathJson(UserDefPath(target.preferenceFile));
    platform::ProfileLock lock;
    const ProfileSnapshot snapshot = ReadTarget(s, target, lock);
    ChangeRequest request;
    request.kind = ChangeKind::kRestore;
    request.force = s.line.force;
    return RunChange(s, target, snapshot, request, "restored", " already holds the bytes of user.def; it was not rewritten",
                     kRestoredMessage);
}

}  // namespace zephrix::cli
