#pragma once

// The operating-system services the core needs. One source file per system
// implements them (platform_posix.cpp, platform_win32.cpp); nothing else in the
// core includes a system header.
//
// Texts are UTF-8 in memory; on Windows the implementation converts paths to
// wide text for every system call, so paths outside the ANSI code page work,
// and gives a path of 260 characters or more the long-path form.
// File contents are handled as raw bytes.

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace zephrix::platform {

// The separator between the pieces of a path on this system.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Whether the system reads a visual-style manifest beside a program
// (elsewhere such a file means nothing, and beside a packaged program it
// would belong to no package).
#ifdef _WIN32
inline constexpr bool kSystemReadsThemeManifest = true;
#else
inline constexpr bool kSystemReadsThemeManifest = false;
#endif

// File attributes, as the look-up masks and attribute settings use them.
enum Attribute : unsigned {
    kNormal = 0,
    kReadOnly = 1,
    kHidden = 2,
    kSystem = 4,
    kDirectory = 16,
    kArchive = 32,
};

// The value of an environment variable whose name matches `name` ignoring the
// letter case; empty when unset.
std::string GetEnvironmentValue(std::string_view name);

// The folder that holds Didezuv's profiles.ini on this system, without a
// trailing separator:
// - everywhere, "$APPDATA/Mozilla/Didezuv" (with the system's separator)
//   when a non-empty variable named "appdata" (in any letter case) is set;
// - Windows: nothing else; without APPDATA there is no Didezuv folder
//   (never a folder on the current drive): empty, *failure (kNoProfile)
//   says "APPDATA is not set";
// - elsewhere: "~/.mozilla/didezuv" when that folder exists (an
//   installation that began with an older version of Didezuv); otherwise
//   "$XDG_CONFIG_HOME/mozilla/didezuv", or "~/.config/mozilla/didezuv" when
//   XDG_CONFIG_HOME is unset, empty or not an absolute path. "~" is $HOME,
//   or the user's home folder from the user database when HOME is unset or
//   empty; without either the result is empty and *failure says "HOME is
//   not set".
std::string DidezuvFolder(Failure* failure = nullptr);

// Whether `path` is a whole path that does not depend on the current folder
// or drive: POSIX "/..."; Windows "C:\...", "C:/..." or "\\server\share..."
// ("\folder", on the current drive, and "C:folder" are not).
bool IsAbsolutePath(std::string_view path);

// When the file or folder at `path` was last written, in the system's own
// units (only for comparing two such times); false when it cannot be told.
bool LastWriteTime(const std::string& path, long long& time);

// Looks up one entry by its exact path. Returns the entry's file name, or an
// empty text when there is none that the mask admits: hidden and system
// entries need kHidden/kSystem in the mask, folders need kDirectory.
std::string LookUpEntry(const std::string& path, unsigned mask);

// True when a file is there, whatever its read-only, hidden and system
// attributes (a folder is not found).
inline bool FileExists(const std::string& path) { return !LookUpEntry(path, kReadOnly | kHidden | kSystem).empty(); }

// Whether an entry is there: kMissing when there is no such entry (or a piece
// of its path is no folder), kUnreachable when the system could not tell
// (a path too long, no permission to search a folder); *failure gets the
// kind and the system's words for both.
enum class EntryState { kPresent, kMissing, kUnreachable };
EntryState LookUpEntryState(const std::string& path, Failure* failure);

// True when `path` names an existing folder.
bool IsDirectory(const std::string& path);

// True when `path` names an existing plain file (following links): not a
// folder, a FIFO, a device.
bool IsPlainFile(const std::string& path);

// What ReplaceFileWithBytes would meet first at `target`, told without
// writing anything: false, with the kind and the system's words in *failure,
// when its folder is missing, it is a link the link rule refuses, it is a
// folder (or anything but a plain file), or (POSIX) its folder takes no new
// file from this process.
bool CanReplaceFile(const std::string& target, Failure* failure);

// Sets the file's attributes (kNormal clears read-only, hidden, system and
// archive). Where the system has no such attribute it is ignored; read-only
// maps to the file's write permission on POSIX systems.
bool SetAttributes(const std::string& path, unsigned attributes, Failure* failure);

// The biggest file ReadWholeFile reads. The files it reads (profiles.ini,
// user.js) are small; a bigger one could only exhaust the memory.
inline constexpr unsigned long long kReadWholeFileLimit = 256ull * 1024 * 1024;

// Reads a whole file. Fails on a missing file (kMissing), a folder or
// anything else that is no plain file (kNotAFile), a file bigger than
// kReadWholeFileLimit (kTooLarge, "File too large") and a file whose bytes
// the memory the system gives cannot hold (kOutOfMemory): never by an
// exception. The bytes are held once: the file's size, no more.
bool ReadWholeFile(const std::string& path, std::string& bytes, Failure* failure);

// Reads the last `limit` bytes of a plain file (all of it when it is no
// bigger), however big the file is. Fails as ReadWholeFile does on a missing
// file and on anything that is no plain file.
bool ReadFileTail(const std::string& path, std::size_t limit, std::string& bytes, Failure* failure);

// Replaces `target` with a file holding exactly `bytes`, atomically: the bytes
// go to a new temporary file in the same folder, are flushed to the disk, and
// the temporary file then takes the target's name in one step (a read-only,
// hidden or system target is replaced too). On any failure the old target
// keeps its bytes, no temporary file is left and the result is false.
//
// Who may use the new file: a replaced file keeps its owner and group and
// the permissions (POSIX) or access control list (Windows) it had; with
// KeepAccess::kOwnerMayWrite its owner may always read and write it (and
// on Windows its read-only, hidden and system attributes are cleared), with
// kExactly nothing changes (Windows: the attributes are set again). A new
// file gets what a new file gets (under the umask). The temporary file's name is never longer than
// the target's own name. Temporary files that writes killed on the way left
// in that folder, untouched for an hour, are removed first. On POSIX systems
// SIGINT, SIGTERM and SIGHUP during the write remove the temporary file before
// they end the process (unless the program handles or ignores them itself).
enum class KeepAccess { kOwnerMayWrite, kExactly };
bool ReplaceFileWithBytes(const std::string& target, std::string_view bytes, Failure* failure,
                          KeepAccess keep = KeepAccess::kOwnerMayWrite);

// The same, with the bytes of `parts` one after the other (so that a file
// made of pieces of another needs no copy of it in memory). With
// `accessLike` (an existing file), the new file gets that file's owner,
// group and permissions (Windows: its access control list) instead, as a
// copy of it would.
bool ReplaceFileWithParts(const std::string& target, const std::vector<std::string_view>& parts, Failure* failure,
                          KeepAccess keep = KeepAccess::kOwnerMayWrite, const std::string& accessLike = {});

// Removes a plain file (never a folder, and a link itself is refused:
// kLinkRefused). A file that is not there is no failure.
bool RemovePlainFile(const std::string& path, Failure* failure);

// Whose owner, group and permissions (Windows: access control list) a copy gets: those of the target it
// replaces (those of the source when there is no target yet), or always
// those of the source, so that a copy of a private file stays private.
enum class AccessFrom { kTarget, kSource };

// What a copy does with the read-only, hidden and system attributes of the
// file it replaces (Windows; POSIX systems have no such attributes, and who
// may write the copy follows AccessFrom there, its owner always): kCleared
// leaves the new file without them, as a file the program writes anew;
// kKept gives them back to it. A copy never takes the source's attributes.
enum class TargetAttributes { kCleared, kKept };

// The same, with the bytes of the file `source`, which must exist and be
// readable; they are read and written in pieces, so its size costs no memory.
// The source is never changed.
bool ReplaceFileWithCopy(const std::string& source, const std::string& target, Failure* failure,
                         AccessFrom accessFrom = AccessFrom::kTarget,
                         TargetAttributes attributes = TargetAttributes::kCleared);

// Where the system's copy cannot keep the holes of a sparse file (Windows),
// ReplaceFileWithCopy refuses a source bigger than this ("File too large").
inline constexpr unsigned long long kCopyLimitWithoutHoles = 1024ull * 1024 * 1024;

// Didezuv's own lock on a profile folder, which it holds while it runs with
// that profile: on POSIX systems a record (fcntl) write lock on the file
// ".parentlock" in the folder, on Windows the file "parent.lock" there kept
// open with no sharing. The file stays behind after a crash, but the lock
// ends with the process, so only a lock held right now counts.
enum class ProfileLockResult {
    kTaken,      // the lock is ours until the ProfileLock is released
    kNoLock,     // no lock file (it is never created), or one that cannot be locked: nobody holds it
    kHeld,       // another process holds it: Didezuv runs with the profile
};

// Holds a taken profile lock; releasing it (or the end of the object) lets
// Didezuv start again.
class ProfileLock {
public:
    ProfileLock() = default;
    ~ProfileLock() { Release(); }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool Held() const { return handle_ != kNone; }
    void Release();

private:
    friend ProfileLockResult LockProfile(const std::string& folder, ProfileLock& lock);
    static constexpr long long kNone = -1;
    long long handle_ = kNone;  // a file descriptor, or a HANDLE
};

// Takes Didezuv's lock of the profile folder, only when its lock file is
// there, and never waits for it.
ProfileLockResult LockProfile(const std::string& folder, ProfileLock& lock);

// Whether another process holds the profile's lock right now (Didezuv runs
// with it), told without keeping any lock.
bool ProfileInUse(const std::string& folder);

// When Didezuv last started with the profile, in LastWriteTime's units: on
// POSIX systems Didezuv takes its lock at every start, and both the lock
// file's modification time and the `lock` link's own time are the time of
// that start (the later of the two counts). False where it cannot be told:
// no lock file, and on Windows, where parent.lock's time does not show the
// start.
bool LastProfileStart(const std::string& folder, long long& time);

// Running as the superuser on a folder that belongs to another user (the
// first owner other than the superuser of a folder or link on the way to it,
// else the folder's own owner), becomes that user for good: their uid, their primary group and supplementary groups (the
// folder's group when the system knows no such user). Call it before anything
// in that folder is opened: from then on the program can do there only what
// the user could do, and every new file is theirs. Does nothing for another
// user than the superuser, for a folder of the superuser's own and for one
// that is not there. False with *failure when the change failed (then nothing
// more may be done). Windows: nothing.
bool ActAsOwnerOf(const std::string& folder, Failure* failure);

// True unless the program was started by the superuser and the folder (a
// profile folder) belongs to another user than the one it runs as now: a
// folder of yet another user than the one it acts for (kOtherUser). *failure says whose.
bool FolderIsOfCurrentUser(const std::string& folder, Failure* failure);

// The folder of the running executable (no trailing separator, except for a
// root such as "/" or "C:\") and its file name.
bool GetExecutableLocation(std::string& folder, std::string& fileName);

// True when standard input is a terminal, where a user can answer a question.
bool StandardInputIsTerminal();

// Hands a web address to the desktop's default browser. The result tells only
// whether it could be handed over.
bool OpenWebAddress(const std::string& address);

// The address by which OpenWebAddress opens a local file: Windows' shell takes
// the plain path, elsewhere it is a "file://" address.
std::string LocalFileAddress(const std::string& path);

// Text in the system's ANSI code page turned into UTF-8 (Windows); elsewhere
// there is no such code page and the bytes are given back as they are.
std::string TextFromAnsiCodePage(std::string_view bytes);

// The system's text for the last error of the calling thread.
std::string LastErrorText();

}  // namespace zephrix::platform

// A seam for tests: makes the n-th file-system call from now on fail.
namespace zephrix::platform::testing {

// Arms the seam: the n-th call (counting from 1) fails; 0 disarms it.
void FailNthCall(long n);
// How many file-system calls have been counted since the last FailNthCall.
long CallsCounted();
// Runs `hook` with the operation's name at every counted call (before the
// call); nullptr removes it. Lets a test act at an exact step of a write.
void SetCallHook(void (*hook)(std::string_view operation));
// Lets the writers use unnamed temporary files where the system offers them
// (the default); false makes them take the named way that every system has.
void AllowUnnamedTemporaryFiles(bool allowed);
bool UnnamedTemporaryFilesAllowed();
// Lets the profile lock use the system's record locks (the default); false
// makes every record-lock call of this process fail as on a file system
// that has none (POSIX: fcntl gives ENOLCK).
void AllowRecordLocks(bool allowed);
bool RecordLocksAllowed();
// Called by the implementations before every file-system call. Returns true
// (and fills *failure, kSystem) when this call is the one to fail.
bool ShouldFail(std::string_view operation, Failure* failure);

}  // namespace zephrix::platform::testing
