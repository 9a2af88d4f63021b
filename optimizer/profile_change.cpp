#include "optimizer/profile_change.h"

#include <chrono>
#include <utility>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_format.h"
#include "optimizer/saved_choices.h"
#include "optimizer/prefs_js.h"

namespace zephrix {
namespace {

bool HoldsSomething(std::string_view bytes) {
    return bytes.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos;
}

FileRead ReadOne(const std::string& path) {
    FileRead read;
    Failure failure;
    if (platform::ReadWholeFile(path, read.bytes, &failure)) {
        read.state = FileRead::State::kPresent;
    } else if (failure.kind == FailureKind::kMissing) {
        read.state = FileRead::State::kMissing;
    } else {
        read.state = FileRead::State::kUnreadable;
        read.unreadable = std::move(failure);
        read.unreadable.path = path;
    }
    Failure unwritable;
    if (!platform::CanReplaceFile(path, &unwritable)) {
        read.unwritable = std::move(unwritable);
        read.unwritable.path = path;
    }
    return read;
}

Failure WithAction(Failure failure, std::string action) {
    failure.action = std::move(action);
    return failure;
}

const char* WriteAction(ChangeKind kind) {
    return kind == ChangeKind::kRestore ? "Could not restore user.js" : "Could not write user.js";
}

constexpr const char* kRecordAction = "Could not update prefs.def, the record of your own prefs.js lines";

// Plans prefs.js and the record: the user's own lines of the preferences our
// user.js takes over are recorded, those of the ones it no longer gives come
// back (or, with no record, our old values leave).
Failure PlanPrefsJs(const ProfileSnapshot& snapshot, std::string_view newUserJs, ChangePlan& plan) {
    const FileRead& prefs = snapshot.prefsJs;
    const FileRead& record = snapshot.prefsDef;
    if (record.state == FileRead::State::kUnreadable) return WithAction(record.unreadable, kRecordAction);
    const PrefsRecord entries = record.Present() ? ParsePrefsRecord(record.bytes) : PrefsRecord{};
    PrefsJsInput input;
    // A folder (or anything but a plain file) in prefs.js's place holds no
    // lines, for Didezuv as for us.
    const bool noPlainFile =
        prefs.state == FileRead::State::kUnreadable && prefs.unreadable.kind == FailureKind::kNotAFile;
    input.state = prefs.Present() ? PrefsJsInput::State::kReadable
                  : (prefs.state == FileRead::State::kMissing || noPlainFile) ? PrefsJsInput::State::kMissing
                                                                              : PrefsJsInput::State::kUnreadable;
    if (prefs.Present()) input.text = prefs.bytes;
    input.didezuvRunning = plan.running;
    input.changeable = prefs.Present() && !plan.running && !prefs.unwritable;
    const std::optional<std::string_view> oldUserJs =
        snapshot.userJs.state == FileRead::State::kUnreadable
            ? std::nullopt
            : std::optional<std::string_view>(snapshot.userJs.Present() ? std::string_view(snapshot.userJs.bytes) : "");
    PrefsJsChange change = PlanPrefsJsChange(oldUserJs, newUserJs, input, entries);
    if (input.state == PrefsJsInput::State::kUnreadable) {
        // The user's own lines of the preferences our user.js now takes over
        // cannot be recorded: the change would lose them for good, so it
        // waits for a prefs.js that can be read.
        PrefsJsInput none = input;
        none.state = PrefsJsInput::State::kMissing;
        if (PlanPrefsJsChange(oldUserJs, newUserJs, none, entries).recordDuring != entries) {
            return WithAction(prefs.unreadable, "Could not read prefs.js to keep your own lines in it");
        }
    }
    if (prefs.state == FileRead::State::kUnreadable) {
        plan.prefsJsProblem = WithAction(prefs.unreadable, kPrefsJsAction);
    } else if (prefs.Present() && !plan.running && prefs.unwritable) {
        // Told only when a line would have had to change.
        PrefsJsInput could = input;
        could.changeable = true;
        if (!PlanPrefsJsChange(oldUserJs, newUserJs, could, entries).edits.empty()) {
            plan.prefsJsProblem = WithAction(prefs.unwritable, kPrefsJsAction);
        }
    }
    plan.prefsJsEdits = std::move(change.edits);
    plan.removedFromPrefsJs = std::move(change.removedLines);
    plan.restoredToPrefsJs = std::move(change.restoredLines);
    if (change.recordDuring != entries) {
        plan.recordBefore = FormatPrefsRecord(change.recordDuring);
    }
    if (change.recordAfter != change.recordDuring) {
        plan.recordAfter = change.recordAfter.empty() ? std::string() : FormatPrefsRecord(change.recordAfter);
    }
    if ((plan.recordBefore || plan.recordAfter) && record.unwritable) {
        return WithAction(record.unwritable, kRecordAction);
    }
    return {};
}

// A user.js that is not ours is never replaced unless its bytes are kept:
// as user.def when there is none yet (at the first Optimize also a user.js
// that gives nothing, or none: an empty user.def then stands for it), else
// beside user.def under a name that says what and when, unless user.def
// already holds the same bytes. A refusal when it cannot be kept.
Failure PlanKeep(const ProfileSnapshot& snapshot, const ChangeRequest& request, ChangePlan& plan) {
    const FileRead& user = snapshot.userJs;
    const FileRead& def = snapshot.userDef;
    const bool unread = user.state == FileRead::State::kUnreadable;
    const bool ours = user.Present() && HoldsSavedChoices(user.bytes);
    if (ours) return {};
    const bool own = unread || (user.Present() && IsUsersOwnUserJs(user.bytes));
    if (def.state == FileRead::State::kMissing && (own || request.kind == ChangeKind::kOptimize)) {
        if (!def.unwritable) {
            plan.keepUserJsAs = plan.files.userDef;
            plan.keepMayFail = unread;
            plan.keepNoUserJs = user.state == FileRead::State::kMissing;
            return {};
        }
        if (!own) return {};  // nothing of the user's to lose
    }
    if (!own || (def.Present() && user.Present() && def.bytes == user.bytes)) return {};
    // A new name in user.js's own folder, which takes the new user.js too.
    plan.keepUserJsAs = KeptUserJsPath(plan.files, request.keepStamp);
    plan.keepMayFail = unread;
    return {};
}

}  // namespace

namespace {

// The file `name` in `folder`.
std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.ends_with(platform::kSeparator) ? folder + name : folder + platform::kSeparator + name;
}

}  // namespace

std::string KeptUserJsPath(const ProfileFiles& files, const std::string& stamp) {
    return InFolder(files.folder, "user.js.kept-" + stamp);
}

std::string KeepStamp(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const sys_days day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(when - day));
    const auto two = [](long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return std::to_string(static_cast<int>(date.year())) + "-" + two(static_cast<unsigned>(date.month())) + "-" +
           two(static_cast<unsigned>(date.day())) + "T" + two(time.hours().count()) + two(time.minutes().count()) +
           two(time.seconds().count()) + "Z";
}

std::string FolderOfFile(const std::string& path) {
    const std::size_t cut = path.find_last_of(platform::kSeparator == '/' ? "/" : "/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

ProfileFiles ProfileFilesOf(const std::string& userJsPath) {
    ProfileFiles files;
    files.folder = FolderOfFile(userJsPath);
    files.userJs = userJsPath;
    files.userDef = UserDefPath(userJsPath);
    files.prefsJs = InFolder(files.folder, "prefs.js");
    files.prefsDef = InFolder(files.folder, "prefs.def");
    return files;
}

bool IsUsersOwnUserJs(std::string_view bytes) { return HoldsSomething(bytes) && !HoldsSavedChoices(bytes); }

ProfileSnapshot ReadProfile(const std::string& userJsPath, platform::ProfileLock* lock) {
    ProfileSnapshot snapshot;
    snapshot.files = ProfileFilesOf(userJsPath);
    snapshot.running = lock != nullptr
                           ? platform::LockProfile(snapshot.files.folder, *lock) == platform::ProfileLockResult::kHeld
                           : platform::ProfileInUse(snapshot.files.folder);
    snapshot.userJs = ReadOne(snapshot.files.userJs);
    snapshot.userDef = ReadOne(snapshot.files.userDef);
    snapshot.prefsJs = ReadOne(snapshot.files.prefsJs);
    snapshot.prefsDef = ReadOne(snapshot.files.prefsDef);
    return snapshot;
}

ChangePlan PlanChange(const ProfileSnapshot& snapshot, const ChangeRequest& request) {
    ChangePlan plan;
    plan.kind = request.kind;
    plan.files = snapshot.files;
    const ProfileFiles& files = snapshot.files;
    const auto refuse = [&plan](Failure failure) {
        plan.refusal = std::move(failure);
        return plan;
    };
    if (snapshot.running) {
        if (!request.force) {
            return refuse({FailureKind::kRunning, "Didezuv is running with this profile", files.folder,
                           "close it first"});
        }
        plan.running = true;
    }

    // What user.js is to hold.
    std::string_view target = request.newUserJs;
    if (request.kind == ChangeKind::kRestore) {
        const FileRead& def = snapshot.userDef;
        if (def.state == FileRead::State::kMissing) {
            return refuse({FailureKind::kNoBackup, "Could not restore user.js", files.userDef,
                           "there is no user.def to restore (make one with Backup)"});
        }
        if (def.state == FileRead::State::kUnreadable) return refuse(WithAction(def.unreadable, "Could not read user.def"));
        target = def.bytes;
    }

    const FileRead& user = snapshot.userJs;
    if (!(user.Present() && user.bytes == target)) {
        if (user.unwritable) return refuse(WithAction(user.unwritable, WriteAction(request.kind)));
        plan.newUserJs = target;
    }
    if (user.state == FileRead::State::kUnreadable && !request.overwriteUnread) {
        return refuse(WithAction(user.unreadable, "Could not read user.js"));
    }

    if (plan.newUserJs) {
        if (Failure refusal = PlanKeep(snapshot, request, plan)) return refuse(std::move(refusal));
    }

    if (Failure refusal = PlanPrefsJs(snapshot, target, plan)) return refuse(std::move(refusal));
    return plan;
}

WriteResult ApplyChange(const ChangePlan& plan, std::string_view prefsJs, ProfileChange& change, Failure* failure) {
    change = {};
    change.running = plan.running || (plan.refusal.kind == FailureKind::kRunning);
    if (plan.refusal) {
        if (failure != nullptr) *failure = plan.refusal;
        return WriteResult::kFailed;
    }
    change.prefsJsFailure = plan.prefsJsProblem;
    if (plan.NothingToDo()) return WriteResult::kUnchanged;
    const ProfileFiles& files = plan.files;

    if (!plan.keepUserJsAs.empty()) {
        // Its own lines would be gone: the copy it can be restored from gets
        // them first, with user.js's permissions. A name beside user.def that
        // is taken meanwhile gives way to the next free one.
        std::string keepAs = plan.keepUserJsAs;
        for (int n = 2; keepAs != files.userDef && n < 100 &&
                        platform::LookUpEntryState(keepAs, nullptr) != platform::EntryState::kMissing;
             ++n) {
            keepAs = plan.keepUserJsAs + "-" + std::to_string(n);
        }
        Failure keepFailure;
        const bool kept = plan.keepNoUserJs
                              ? platform::ReplaceFileWithBytes(keepAs, "", &keepFailure)
                              : platform::ReplaceFileWithCopy(files.userJs, keepAs, &keepFailure,
                                                              platform::AccessFrom::kSource);
        if (kept) {
            change.keptUserJsAs = keepAs;
            change.keptNoUserJs = plan.keepNoUserJs;
        } else if (!plan.keepMayFail) {
            Explain(&keepFailure, "Could not keep your own user.js", files.userJs + " -> " + keepAs);
            if (failure != nullptr) *failure = std::move(keepFailure);
            return WriteResult::kFailed;
        }
    }

    const auto writeRecord = [&files](const std::string& text, Failure* why) {
        if (!text.empty()) {
            // It holds lines of prefs.js as user.def holds user.js's: it gets
            // what user.def gets, user.js's owner and permissions.
            return platform::ReplaceFileWithParts(files.prefsDef, {text}, why, platform::KeepAccess::kOwnerMayWrite,
                                                  files.userJs);
        }
        // An empty record goes; one that is a link is emptied instead.
        Failure removal;
        if (platform::RemovePlainFile(files.prefsDef, &removal)) return true;
        return platform::ReplaceFileWithBytes(files.prefsDef, "", why);
    };
    if (plan.recordBefore && !writeRecord(*plan.recordBefore, failure)) {
        Explain(failure, kRecordAction, files.prefsDef);
        return WriteResult::kFailed;
    }

    bool prefsWritten = plan.prefsJsEdits.empty();
    if (!plan.prefsJsEdits.empty()) {
        Failure prefsFailure;
        if (platform::ReplaceFileWithParts(files.prefsJs, EditedPieces(prefsJs, plan.prefsJsEdits), &prefsFailure,
                                           platform::KeepAccess::kExactly)) {
            change.removedFromPrefsJs = plan.removedFromPrefsJs;
            change.restoredToPrefsJs = plan.restoredToPrefsJs;
            prefsWritten = true;
        } else {
            Explain(&prefsFailure, kPrefsJsAction, files.prefsJs);
            change.prefsJsFailure = std::move(prefsFailure);
        }
    }

    if (plan.newUserJs) {
        const bool written =
            plan.kind == ChangeKind::kRestore
                // A copy: user.js gets the permissions it had, or user.def's when it is new.
                ? platform::ReplaceFileWithCopy(files.userDef, files.userJs, failure)
                : platform::ReplaceFileWithBytes(files.userJs, *plan.newUserJs, failure);
        if (!written) {
            Explain(failure, WriteAction(plan.kind),
                    plan.kind == ChangeKind::kRestore ? files.userDef + " -> " + files.userJs : files.userJs);
            return WriteResult::kFailed;
        }
    }

    // The entries given back leave the record only once prefs.js holds the
    // user's lines again: otherwise they stay pending.
    if (plan.recordAfter && prefsWritten) {
        if (Failure recordFailure; !writeRecord(*plan.recordAfter, &recordFailure)) {
            Explain(&recordFailure, kRecordAction, files.prefsDef);
            if (!change.prefsJsFailure) change.prefsJsFailure = std::move(recordFailure);
        }
    }
    return WriteResult::kWritten;
}

WriteResult ChangeProfile(const std::string& userJsPath, const ChangeRequest& request, ProfileChange& change,
                          Failure* failure) {
    platform::ProfileLock lock;
    const ProfileSnapshot snapshot = ReadProfile(userJsPath, &lock);
    const ChangePlan plan = PlanChange(snapshot, request);
    return ApplyChange(plan, snapshot.prefsJs.bytes, change, failure);
}

}  // namespace zephrix
