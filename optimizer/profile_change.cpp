#include "optimizer/profile_change.h"

#include <utility>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_format.h"
#include "optimizer/stored_preferences.h"
#include "platform/platform.h"

namespace zephrix {
namespace {

// Reads prefs.js: false with *failure filled when it is there but cannot be
// read; a missing one reads as empty.
bool ReadStoredPreferences(const std::string& storedPath, std::string& bytes, bool& present, Failure* failure) {
    bytes.clear();
    present = platform::LookUpEntryState(storedPath, nullptr) != platform::EntryState::kMissing;
    if (!present) return true;
    if (platform::ReadWholeFile(storedPath, bytes, failure)) return true;
    Explain(failure, kStoredPreferencesWhat, storedPath);
    return false;
}

// Takes back out of prefs.js what the old user.js put there.
void CleanUpStoredPreferences(const std::string& path, const std::string& oldBytes, const std::string& newBytes,
                              ProfileChange& change) {
    const std::string storedPath = StoredPreferencesPath(path);
    std::string stored;
    bool present = false;
    if (!ReadStoredPreferences(storedPath, stored, present, &change.storedFailure) || !present) return;
    StoredPreferencesCleanup cleanup = CleanStoredPreferences(stored, oldBytes, newBytes);
    // Only a line that leaves makes prefs.js be written; otherwise it is only read.
    if (!cleanup.Changed()) return;
    if (!platform::ReplaceFileWithBytes(storedPath, cleanup.bytes, &change.storedFailure,
                                        platform::KeepAccess::kExactly)) {
        Explain(&change.storedFailure, kStoredPreferencesWhat, storedPath);
        return;
    }
    change.removedFromStored = std::move(cleanup.removedLines);
}

bool HoldsSomething(const std::string& bytes) {
    return bytes.find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

}  // namespace

std::string FolderOfFile(const std::string& path) {
    const std::size_t cut = path.find_last_of(platform::kSeparator == '/' ? "/" : "/\\");
    if (cut == std::string::npos) return ".";
    if (cut == 0) return path.substr(0, 1);
    return path.substr(0, cut);
}

bool IsUsersOwnPreferenceFile(const std::string& bytes) {
    return HoldsSomething(bytes) && bytes.find(kSpeedModeKey) == std::string::npos &&
           bytes.find(kTweakMarkerKey) == std::string::npos;
}

WriteResult ChangeProfile(const ProfileChangeRequest& request, ProfileChange& change, Failure* failure) {
    change = {};
    platform::ProfileLock lock;
    if (platform::LockProfile(FolderOfFile(request.path), lock) == platform::ProfileLockResult::kHeld) {
        change.running = true;
        if (request.ifRunning == IfRunning::kStop) {
            Report(failure, FailureKind::kRunning, kDidezuvRunningWhat, FolderOfFile(request.path),
                   "Didezuv is running with this profile; close it first");
            return WriteResult::kFailed;
        }
    }
    std::string oldBytes;
    const bool oldRead = platform::ReadWholeFile(request.path, oldBytes, nullptr);
    if (!oldRead) oldBytes.clear();
    // A file that already holds exactly these bytes is left alone, its
    // modification time included, and so is prefs.js.
    if (oldRead && oldBytes == request.newBytes) return WriteResult::kUnchanged;

    // A user.js that is there but could not be read may be the user's own
    // too: it is kept when it can be copied at all.
    const bool oldPresent =
        oldRead || platform::LookUpEntryState(request.path, nullptr) != platform::EntryState::kMissing;
    if (request.keepUsersOwnFile && (oldRead ? IsUsersOwnPreferenceFile(oldBytes) : oldPresent)) {
        const std::string backup = BackupFilePath(request.path);
        if (platform::LookUpEntryState(backup, nullptr) == platform::EntryState::kMissing) {
            // Its own lines would be gone: the user.def it can be restored from
            // gets them first, with user.js's permissions.
            if (platform::ReplaceFileWithCopy(request.path, backup, failure, platform::AccessFrom::kSource)) {
                change.backedUp = true;
            } else if (oldRead) {
                Explain(failure, "Could not keep your own user.js as user.def", request.path + " -> " + backup);
                return WriteResult::kFailed;
            }
        }
    }

    if (!change.running) CleanUpStoredPreferences(request.path, oldBytes, request.newBytes, change);

    if (!request.write(failure)) {
        Explain(failure, request.failureWhat, request.failurePath.empty() ? request.path : request.failurePath);
        return WriteResult::kFailed;
    }
    return WriteResult::kWritten;
}

StoredPreferencesCleanup PreviewStoredPreferences(const std::string& path, const std::string& newBytes,
                                                  std::string* stored, Failure* failure) {
    std::string storedBytes;
    bool present = false;
    std::string oldBytes;
    const bool readable = ReadStoredPreferences(StoredPreferencesPath(path), storedBytes, present, failure);
    if (stored != nullptr) *stored = storedBytes;
    if (!readable || !present || !platform::ReadWholeFile(path, oldBytes, nullptr) || oldBytes == newBytes) {
        return {storedBytes, {}};
    }
    return CleanStoredPreferences(storedBytes, oldBytes, newBytes);
}

}  // namespace zephrix
