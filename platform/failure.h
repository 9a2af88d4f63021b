#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zephrix {

// What kind of failure it was. Behaviour depends on the kind only, never on
// the words of a message; each kind has one stable word (KindWord), which the
// command-line tool's JSON gives as `error.what` in every command.
enum class FailureKind : std::uint8_t {
    kNone,           // no failure
    kRunning,        // Didezuv runs with the profile (it holds the profile's lock)
    kMissing,        // no such file or folder
    kNotAFile,       // a folder, a FIFO, a device ... where a plain file belongs
    kNoAccess,       // the system refused access (permissions, a read-only file system)
    kTooLarge,       // bigger than the program reads or copies
    kLinkRefused,    // a link that is not written through: to another owner's file, to nothing, to no plain file
    kOtherUser,      // run by the superuser on a folder of another user than the one it acts for
    kBadProfilesIni, // profiles.ini names a profile that cannot be the one (an empty or bad Path ...)
    kNoProfile,      // no Didezuv folder, no profiles.ini, or no profile in it
    kNoBackup,       // there is no readable user.def to restore
    kDeclined,       // the user (or a run without a terminal) said No
    kUsage,          // a wrong command line
    kOutOfMemory,    // the memory for the work could not be had
    kSystem,         // anything else the system reported (a full disk, an I/O error ...)
};

// The stable word of a kind: "running", "missing", "not-a-file", "no-access",
// "too-large", "link-refused", "other-user", "bad-profiles-ini",
// "no-profile", "no-backup", "declined", "usage", "out-of-memory", "system";
// empty for kNone.
std::string_view KindWord(FailureKind kind);

// Why an operation failed: its kind, what it was doing, the path it worked
// on and the system's own words for the error. The operations keep their
// plain results (true/false, no effect); this is the extra detail a caller
// may ask for. Tested one way: a Failure is true when it holds a failure.
struct Failure {
    FailureKind kind = FailureKind::kNone;
    std::string action;  // what was being done: "Could not write user.js"
    std::string path;
    std::string reason;

    explicit operator bool() const { return kind != FailureKind::kNone; }

    // One line: "action: path: reason", leaving out the empty pieces, with
    // control bytes escaped.
    std::string Describe() const;
};

// A text for a message of one line: every control byte (0x00-0x1F and 0x7F,
// a line break or an escape sequence in a file name) is shown as "\xNN" with
// two upper-case hex digits; everything else is kept as it is.
std::string EscapeControlBytes(std::string_view text);

// Fills *failure when the caller asked for the detail.
void Report(Failure* failure, FailureKind kind, std::string action, std::string path, std::string reason);

// Fills *failure (when given) with a kind and the system's words, leaving its
// action and path to the caller; returns false, for `return FailWith(...)`.
bool FailWith(Failure* failure, FailureKind kind, std::string reason);

// Gives a failure that the platform reported (its kind, path and reason) the
// action that was under way, and the path when the platform gave none.
void Explain(Failure* failure, std::string action, const std::string& path);

}  // namespace zephrix
