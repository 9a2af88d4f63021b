/*
 * Makes and restores the backup of a preference file, which sits beside it with its extension
 * replaced by "def". BackupPreferenceFile asks before overwriting an existing backup and copies
 * through the platform layer. RestorePreferenceFile hands the restore to ChangeProfile and shows
 * its confirmation only after that call has not failed.
 */
#include "optimizer/backup_restore.h"

#include <utility>

#include "optimizer/profile_change.h"
#include "platform/platform.h"

namespace zephrix {

// For example, prefs/user.js gives prefs/user.def, and a path with no dot at all gains ".def".
std::string UserDefPath(const std::string& preferenceFilePath) {
    const std::size_t dot = preferenceFilePath.rfind('.');
    if (dot == std::string::npos) return preferenceFilePath + ".def";
    return preferenceFilePath.substr(0, dot + 1) + "def";
}

bool UserDefFound(const std::string& preferenceFilePath) {
    // Hidden, system and read-only backups are found too: the user's.
    return platform::FileExists(UserDefPath(preferenceFilePath));
}

BackupResult BackupPreferenceFile(std::string path, const MessageBoxFunction& ask, Failure* failure) {
    const std::string backup = UserDefPath(path);
    if (UserDefFound(path)) {
        const Message question{kOverwriteBackupQuestion, MessageIcon::Question, MessageButtons::YesNo, {}};
        // With no callback the answer is No, so an existing backup is never overwritten without a
        // question.
        const MessageAnswer answer = ask ? ask(question) : MessageAnswer::No;
        if (answer != MessageAnswer::Yes) return BackupResult::Declined;
    }
    // The backup holds what user.js holds: it gets user.js's permissions;
    // an old one's read-only, hidden and system attributes stay.
    if (!platform::ReplaceFileWithCopy(path, backup, failure, platform::AccessFrom::kSource,
                                       platform::TargetAttributes::kKept)) {
        Explain(failure, "Could not back up user.js", path + " -> " + backup);
        return BackupResult::Failed;
    }
    return BackupResult::Copied;
}

bool RestorePreferenceFile(std::string path, const MessageBoxFunction& show, Failure* failure, ProfileChange* change,
                           bool force) {
    ChangeRequest request;
    request.kind = ChangeKind::kRestore;
    request.force = force;
    ProfileChange ignored;
    // A caller that passes no ProfileChange still needs somewhere for ChangeProfile to write its
    // report, hence the local one that is then dropped.
    if (ChangeProfile(path, request, change != nullptr ? *change : ignored, failure) == WriteResult::kFailed) return false;
    if (show) show(Message{kRestoredMessage, MessageIcon::None, MessageButtons::Ok, {}});
    return true;
}

}  // namespace zephrix
