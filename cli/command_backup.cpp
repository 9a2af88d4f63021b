// backup: user.js copied to user.def beside it, after a question when
// user.def holds other bytes.

#include <istream>
#include <ostream>

#include "cli/json_output.h"
#include "cli/session.h"
#include "optimizer/backup_restore.h"
#include "optimizer/profile_state.h"
#include "platform/platform.h"

namespace zephrix::cli {
namespace {

// True when both files can be read and hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b) {
    std::string first;
    std::string second;
    return platform::ReadWholeFile(a, first, nullptr) && platform::ReadWholeFile(b, second, nullptr) &&
           first == second;
}

}  // namespace

int RunBackup(Session& s) {
    Terminal& t = s.t;
    s.result["backupFile"] = nullptr;
    const Target target = ResolveTarget(s, "Could not back up user.js");
    Describe(s, target);
    if (target.missing) return TargetFailed(s, target);
    const std::string& preferenceFile = target.preferenceFile;
    const std::string backupFile = UserDefPath(preferenceFile);
    s.result["backupFile"] = PathJson(backupFile);
    if (UserDefFound(preferenceFile) && SameBytes(preferenceFile, backupFile)) {
        // Nothing to copy, and so nothing to ask.
        t.out << EscapeControlBytes(backupFile) << " already holds the bytes of " << EscapeControlBytes(preferenceFile)
              << "; nothing was copied\n";
        return kSuccess;
    }
    bool askedWithoutTerminal = false;
    // The question goes to the terminal (standard error, so that a redirected
    // standard output does not hide it); an empty answer is No.
    const MessageBoxFunction ask = [&](const Message& question) {
        if (s.line.yes) return MessageAnswer::Yes;
        if (!t.interactive) {
            askedWithoutTerminal = true;
            return MessageAnswer::No;
        }
        // The question's own words name no folder: the line before does, and
        // what would be lost: the kept original, or saved choices.
        t.err << "Profile: " << EscapeControlBytes(target.folder) << "\n";
        std::string held;
        if (platform::ReadWholeFile(backupFile, held, nullptr)) {
            t.err << EscapeControlBytes(backupFile) << " holds " << UserDefHoldsWords(WhatUserDefHolds(held)) << ".\n";
        }
        t.err << question.text << " [y/N] " << std::flush;
        std::string answer;
        if (!std::getline(t.in, answer)) {
            t.err << "\n";
            return MessageAnswer::No;
        }
        const bool saidYes = answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
        return saidYes ? MessageAnswer::Yes : MessageAnswer::No;
    };
    Failure failure;
    switch (BackupPreferenceFile(preferenceFile, ask, &failure)) {
        case BackupResult::Copied:
            s.result["changed"] = true;
            t.out << "Backed up " << EscapeControlBytes(preferenceFile) << " to " << EscapeControlBytes(backupFile) << "\n";
            return kSuccess;
        case BackupResult::Declined:
            if (askedWithoutTerminal) {
                return Failed(s, {FailureKind::kDeclined, "The backup file already exists and was kept", backupFile,
                                  "run 'zephrix backup --yes' to overwrite it"});
            }
            t.out << "The backup file " << EscapeControlBytes(backupFile) << " was kept.\n";
            return kSuccess;
        case BackupResult::Failed:
            break;
    }
    return Failed(s, failure);
}

}  // namespace zephrix::cli
