#pragma once

#include <string>

#include "optimizer/message_box.h"
#include "platform/failure.h"

namespace zephrix {

inline constexpr const char* kOverwriteBackupQuestion = "Backup file is already exist. Do you want to overwrite it?";
inline constexpr const char* kRestoredMessage = "Your settings has been restored successfuly";

// Everything up to and including the last "." of the path, then "def".
std::string UserDefPath(const std::string& preferenceFilePath);

// True when the backup file of the preference file is there, whatever its
// read-only, hidden and system attributes (the overwrite question's look-up).
bool UserDefFound(const std::string& preferenceFilePath);

enum class BackupResult { Copied, Declined, Failed };

// Copies the preference file to the backup file beside it. When a backup
// exists, `ask` is asked whether to overwrite it (Yes/No, question icon, no
// title of its own); only Yes goes on. The copy replaces the old backup in
// one step, so a failed copy keeps it, and it keeps the old backup's
// read-only, hidden and system attributes (a new backup has none).
BackupResult BackupPreferenceFile(std::string path, const MessageBoxFunction& ask, Failure* failure = nullptr);

// Puts the backup file back in place of the preference file, in one step, and
// then shows "Your settings has been restored successfuly" through `show`
// (OK only, no icon, no title of its own). Only when the backup exists and
// can be read; a missing preference file is made from it. On any failure the
// preference file keeps its bytes and no message is shown. It goes through
// ChangeProfile (profile_change.h): under Didezuv's profile lock (a running
// Didezuv fails it, unless `force` says to write user.js anyway), with our
// old values taken back out of prefs.js; *change tells.
struct ProfileChange;
bool RestorePreferenceFile(std::string path, const MessageBoxFunction& show, Failure* failure = nullptr,
                           ProfileChange* change = nullptr, bool force = false);

}  // namespace zephrix
