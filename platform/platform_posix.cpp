// POSIX implementation of the platform services (Linux and other Unix systems).

#include "platform/platform.h"
#include "platform/link_rule.h"
#include "platform/read_in_pieces.h"
#include "platform/temporary_names.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zephrix::platform {
namespace {

using testing::ShouldFail;

// Owns an open file descriptor and closes it when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(fd_, -1); }
    // Closes it now; false (errno set) when the system reports a failure,
    // such as a write that could not be finished.
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Owns an open folder listing and closes it when it goes out of scope.
class FolderListing {
public:
    explicit FolderListing(const std::string& folder) : directory_(::opendir(folder.c_str())) {}
    // Lists the folder open at `folderFd` (which stays open).
    explicit FolderListing(int folderFd) : directory_(nullptr) {
        const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) return;
        directory_ = ::fdopendir(copy);
        if (directory_ == nullptr) {
            ::close(copy);
            return;
        }
        ::rewinddir(directory_);
    }
    ~FolderListing() {
        if (directory_ != nullptr) ::closedir(directory_);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    bool IsOpen() const { return directory_ != nullptr; }
    int Fd() const { return ::dirfd(directory_); }
    const dirent* Next() { return ::readdir(directory_); }

private:
    DIR* directory_;
};

std::string ErrnoText(int error) { return std::strerror(error); }

FailureKind KindOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return FailureKind::kMissing;
        case EISDIR: return FailureKind::kNotAFile;
        case EACCES:
        case EPERM:
        case EROFS: return FailureKind::kNoAccess;
        case EFBIG: return FailureKind::kTooLarge;
        case ENOMEM: return FailureKind::kOutOfMemory;
        default: return FailureKind::kSystem;
    }
}

bool Fail(Failure* failure, int error) { return FailWith(failure, KindOfErrno(error), ErrnoText(error)); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens an existing regular file for reading. Anything else (a folder, a FIFO,
// a device) is refused before a read could block or run forever.
FileDescriptor OpenRegularFileForReading(const std::string& path, Failure* failure) {
    if (ShouldFail("open", failure)) return FileDescriptor();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!file.IsOpen()) {
        Fail(failure, errno);
        return file;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        Fail(failure, errno);
        return FileDescriptor();
    }
    if (!S_ISREG(info.st_mode)) {
        FailWith(failure, FailureKind::kNotAFile, S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "Not a regular file");
        return FileDescriptor();
    }
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

// Writes all of `bytes`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes, Failure* failure) {
    while (!bytes.empty()) {
        if (ShouldFail("write", failure)) return false;
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(failure, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// ---- Temporary files ------------------------------------------------------
//
// A new file is written under a temporary name (temporary_names.h) in the
// target's folder and then renamed over the target. Where the file system
// offers unnamed files (O_TMPFILE) the content is written before the file has
// any name at all, and the name exists only between the link and the rename,
// with the terminating signals held back.

// Removes the temporary files of writes that were killed before they could
// clean up (SIGKILL, a power cut): only our names, only plain files, and only
// stale ones (temporary_names.h).
void RemoveStaleTemporaries(int folderFd, const std::string& targetName) {
    FolderListing listing(folderFd);
    if (!listing.IsOpen()) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = listing.Next()) {
        if (!IsOwnTemporaryName(entry->d_name, targetName)) continue;
        struct stat info {};
        if (::fstatat(listing.Fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        // Only a file of the user the program runs as, with no other name
        // (a hard link to another file is that file).
        if (info.st_uid != ::geteuid() || info.st_nlink != 1) continue;
        if (!IsStaleTemporary(static_cast<long long>(now - info.st_mtime))) continue;
        ::unlinkat(listing.Fd(), entry->d_name, 0);
    }
}

// A temporary name (no folder) for a file named `targetName`.
std::string RandomTemporaryName(const std::string& targetName) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    return TemporaryName(targetName, random());
}

// The temporary file that exists right now, by its folder's descriptor and
// its name, for the signal handler: it removes the file and then lets the
// signal end the process.
char pendingTemporary[NAME_MAX + 1];
int pendingTemporaryFolder = -1;
volatile std::sig_atomic_t pendingTemporaryArmed = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemovePendingTemporaryAndEnd(int signal) {
    const int savedErrno = errno;
    if (pendingTemporaryArmed != 0) ::unlinkat(pendingTemporaryFolder, pendingTemporary, 0);
    // SA_RESETHAND has put the default action back; the signal raised again
    // is delivered as soon as this handler returns, and ends the process.
    ::raise(signal);
    errno = savedErrno;
}

// Installs the handler for the ending signals that still have their default
// action (a signal the program ignores or handles itself is left alone).
void InstallEndingSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kEndingSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) != 0) continue;
            if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemovePendingTemporaryAndEnd;
            sigemptyset(&action.sa_mask);
            for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

// Holds the ending signals back for the life of the object (this thread).
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

// Call with the ending signals held.
void ArmPendingTemporary(int folderFd, const std::string& name) {
    if (name.size() > NAME_MAX) return;
    pendingTemporaryArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingTemporaryFolder = folderFd;
    std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingTemporaryArmed = 1;
}

void DisarmPendingTemporary() { pendingTemporaryArmed = 0; }

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Who may use the new file: the old file's owner, group and permissions, or
// for a file that is new, the permissions a new file gets under the umask.
// The access control list (on file systems that have them), whose named
// users and groups the permission bits alone do not show.
using AccessControlList = std::shared_ptr<std::remove_pointer_t<acl_t>>;

AccessControlList MakeAccessControlList(acl_t acl) {
    if (acl == nullptr) return {};
    return AccessControlList(acl, [](acl_t list) { ::acl_free(list); });
}

struct Access {
    bool known = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    AccessControlList acl;
    bool exactly = false;  // keep the permission bits as they are (else the owner may always write)
};

#ifndef O_PATH
#define O_PATH O_RDONLY
#endif

// The access of the plain file `name` in the open folder, if there is one.
Access AccessOfExisting(int folderFd, const std::string& name) {
    const FileDescriptor file(::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.IsOpen() || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // The list of this very file, which needs no permission to read it.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.Get());
    return {true, info.st_mode, info.st_uid, info.st_gid, MakeAccessControlList(::acl_get_file(procPath, ACL_TYPE_ACCESS))};
}

Access AccessOf(int fd, const struct stat& info) {
    return {true, info.st_mode, info.st_uid, info.st_gid, MakeAccessControlList(::acl_get_fd(fd))};
}

bool AccessControlListsUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// Gives the new file the owner, group and permission bits of `access`; the
// owner may always read and write it, unless `access.exactly`. A group that cannot be kept (only the
// superuser may give a file away) gets no permissions at all, so the file is
// never opened to another group than before.
bool SetAccess(int fd, const Access& access, Failure* failure) {
    mode_t mode = static_cast<mode_t>(0666) & ~CurrentUmask();
    if (access.known) {
        mode = access.exactly ? (access.mode & 07777) : ((access.mode & 0777) | S_IRUSR | S_IWUSR);
        struct stat mine {};
        if (::fstat(fd, &mine) == 0 && (mine.st_uid != access.owner || mine.st_gid != access.group)) {
            if (::fchown(fd, access.owner, access.group) != 0 && ::fchown(fd, static_cast<uid_t>(-1), access.group) != 0) {
                mode &= static_cast<mode_t>(~0070);
            }
        }
        // The old file's list, entries for named users and groups included;
        // it replaces whatever the new file inherited from the folder's
        // default list. The permission bits set after it keep the owner's
        // read and write and may narrow the group class (the list's mask).
        if (access.acl) {
            if (ShouldFail("acl_set_fd", failure)) return false;
            if (::acl_set_fd(fd, access.acl.get()) != 0 && !AccessControlListsUnsupported(errno)) {
                return Fail(failure, errno);
            }
        }
    }
    if (ShouldFail("fchmod", failure)) return false;
    if (::fchmod(fd, mode) != 0) return Fail(failure, errno);
    return true;
}

// Writes the content of the new file into an open, empty file.
using Fill = std::function<bool(int fd, Failure* failure)>;

bool FlushAndSetAccess(int fd, const Access& access, Failure* failure) {
    if (!SetAccess(fd, access, failure)) return false;
    if (ShouldFail("fsync", failure)) return false;
    if (::fsync(fd) != 0) return Fail(failure, errno);
    return true;
}

// Where a replace writes: the folder, opened once, and the file's name in it.
// Every later step works relative to that folder's descriptor, so a folder
// swapped for another (or for a link) meanwhile changes nothing.
struct Destination {
    FileDescriptor folder;
    std::string name;
};

std::string UidText(uid_t uid) { return "uid " + std::to_string(uid); }

// Opens the folder of `target`. A target that is a symbolic link is written
// through to its final target, which is replaced there while the link stays,
// when the link rule allows it (link_rule.h); otherwise nothing is changed.
bool OpenDestination(const std::string& target, Destination& destination, Failure* failure) {
    if (ShouldFail("open", failure)) return false;
    FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen()) return Fail(failure, errno);
    const std::string name = BaseName(target);
    struct stat link {};
    if (::fstatat(folder.Get(), name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode)) {
        destination = {std::move(folder), name};
        return true;
    }
    const FileDescriptor file(::openat(folder.Get(), name.c_str(), O_PATH | O_CLOEXEC));
    struct stat info {};
    LinkFacts facts;
    facts.targetFound = file.IsOpen() && ::fstat(file.Get(), &info) == 0;
    if (!facts.targetFound) facts.notFoundReason = ErrnoText(errno);
    facts.targetIsPlainFile = facts.targetFound && S_ISREG(info.st_mode);
    facts.sameOwner = facts.targetFound && info.st_uid == link.st_uid;
    facts.linkOwner = UidText(link.st_uid);
    facts.targetOwner = UidText(info.st_uid);
    if (!LinkIsWrittenThrough(facts, failure)) return false;
    // Where that very file lies, as the system knows it.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.Get());
    char real[PATH_MAX + 1];
    const ssize_t length = ::readlink(procPath, real, PATH_MAX);
    if (length <= 0) return RefuseLink(LinkTrouble::kFinalTargetUnknown, failure);
    const std::string finalPath(real, static_cast<std::size_t>(length));
    FileDescriptor finalFolder(::open(FolderOf(finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!finalFolder.IsOpen()) return Fail(failure, errno);
    const std::string finalName = BaseName(finalPath);
    struct stat check {};
    if (::fstatat(finalFolder.Get(), finalName.c_str(), &check, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(check.st_mode) ||
        check.st_dev != info.st_dev || check.st_ino != info.st_ino) {
        return RefuseLink(LinkTrouble::kFinalTargetChanged, failure);
    }
    destination = {std::move(finalFolder), finalName};
    return true;
}

// Renames the finished temporary file over the target (signals held, the
// temporary name armed). Removes the temporary file when that fails.
bool RenameOverTarget(const Destination& to, const std::string& temporary, Failure* failure) {
    const int folder = to.folder.Get();
    bool ok = !ShouldFail("rename", failure);
    if (ok && ::renameat(folder, temporary.c_str(), folder, to.name.c_str()) != 0) ok = Fail(failure, errno);
    if (!ok) ::unlinkat(folder, temporary.c_str(), 0);
    DisarmPendingTemporary();
    // So that the rename is on the disk.
    if (ok) ::fsync(folder);
    return ok;
}

enum class UnnamedResult { kDone, kFailed, kUnavailable };

// The write through an unnamed file. kUnavailable: the file system (or the
// system) offers none, or it could not be given a name; nothing is left.
UnnamedResult ReplaceThroughUnnamedFile(const Destination& to, const Access& access, const Fill& fill,
                                        Failure* failure) {
#ifdef O_TMPFILE
    if (!testing::UnnamedTemporaryFilesAllowed()) return UnnamedResult::kUnavailable;
    const int folder = to.folder.Get();
    FileDescriptor file(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!file.IsOpen()) return UnnamedResult::kUnavailable;
    if (!fill(file.Get(), failure) || !FlushAndSetAccess(file.Get(), access, failure)) return UnnamedResult::kFailed;
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.Get());
    EndingSignalsHeld held;
    std::string temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = RandomTemporaryName(to.name);
        if (ShouldFail("link", failure)) return UnnamedResult::kFailed;
        error = ::linkat(AT_FDCWD, procPath, folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (error != 0) {
        file.Close();
        // Without /proc the unnamed file cannot be linked: the named way works.
        if (error == ENOENT && ::access(procPath, F_OK) != 0) return UnnamedResult::kUnavailable;
        Fail(failure, error);
        return UnnamedResult::kFailed;
    }
    ArmPendingTemporary(folder, temporary);
    bool ok = !ShouldFail("close", failure);
    if (!file.Close() && ok) ok = Fail(failure, errno);
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        DisarmPendingTemporary();
        return UnnamedResult::kFailed;
    }
    return RenameOverTarget(to, temporary, failure) ? UnnamedResult::kDone : UnnamedResult::kFailed;
#else
    (void)to, (void)access, (void)fill, (void)failure;
    return UnnamedResult::kUnavailable;
#endif
}

// A new file under a random temporary name, created for this process only
// (mode 0600 until it is finished). Its name is armed for the signal handler.
FileDescriptor CreateNamedTemporary(const Destination& to, std::string& temporary, Failure* failure) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = RandomTemporaryName(to.name);
        if (ShouldFail("open", failure)) return FileDescriptor();
        EndingSignalsHeld held;
        FileDescriptor file(::openat(to.folder.Get(), temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.IsOpen()) {
            ArmPendingTemporary(to.folder.Get(), temporary);
            return file;
        }
        if (errno != EEXIST) {
            Fail(failure, errno);
            return FileDescriptor();
        }
    }
    Fail(failure, EEXIST);
    return FileDescriptor();
}

void RemoveNamedTemporary(const Destination& to, const std::string& temporary) {
    EndingSignalsHeld held;
    ::unlinkat(to.folder.Get(), temporary.c_str(), 0);
    DisarmPendingTemporary();
}

// Replaces `target` by a new file whose content `fill` writes. It gets the
// access of the file it replaces when `keepTargetAccess` and there is one,
// else `fallback`. See ReplaceFileWithBytes.
bool ReplaceFile(const std::string& target, const Access& fallback, bool keepTargetAccess, KeepAccess keep,
                 const Fill& fill, Failure* failure) {
    InstallEndingSignalHandlers();
    Destination to;
    if (!OpenDestination(target, to, failure)) return false;
    Access access = keepTargetAccess ? AccessOfExisting(to.folder.Get(), to.name) : Access{};
    if (!access.known) access = fallback;
    access.exactly = access.known && keep == KeepAccess::kExactly;
    RemoveStaleTemporaries(to.folder.Get(), to.name);
    const UnnamedResult unnamed = ReplaceThroughUnnamedFile(to, access, fill, failure);
    if (unnamed != UnnamedResult::kUnavailable) return unnamed == UnnamedResult::kDone;

    std::string temporary;
    FileDescriptor file = CreateNamedTemporary(to, temporary, failure);
    if (!file.IsOpen()) return false;
    bool ok = fill(file.Get(), failure) && FlushAndSetAccess(file.Get(), access, failure);
    if (ok && ShouldFail("close", failure)) ok = false;
    if (!file.Close() && ok) ok = Fail(failure, errno);
    if (!ok) {
        RemoveNamedTemporary(to, temporary);
        return false;
    }
    EndingSignalsHeld held;
    return RenameOverTarget(to, temporary, failure);
}

}  // namespace

std::string GetEnvironmentValue(std::string_view name) {
    // An exact match first, then the first one that matches ignoring case.
    if (const char* exact = std::getenv(std::string(name).c_str())) return exact;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (EqualsIgnoringAsciiCase(text.substr(0, equals), name)) return std::string(text.substr(equals + 1));
    }
    return {};
}

namespace {

// An environment variable by its exact name, as POSIX systems name them;
// empty when unset.
std::string ExactEnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The user's home folder without trailing separators ("" for "/"); false
// when neither HOME nor the user database gives one.
bool HomeFolder(std::string& home) {
    home = ExactEnvironmentValue("HOME");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr) {
            home = found->pw_dir;
        }
        if (home.empty()) return false;
    }
    while (!home.empty() && home.back() == '/') home.pop_back();
    return true;
}

}  // namespace

std::string DidezuvFolder(Failure* failure) {
    const std::string appdata = GetEnvironmentValue("appdata");
    if (!appdata.empty()) return appdata + "/Mozilla/Didezuv";
    std::string home;
    if (!HomeFolder(home)) {
        FailWith(failure, FailureKind::kNoProfile, "HOME is not set");
        return {};
    }
    // A folder that an older version began with stays Didezuv's folder; an
    // empty ~/.mozilla does not count.
    std::string legacy = home + "/.mozilla/didezuv";
    if (IsDirectory(legacy)) return legacy;
    // A relative XDG_CONFIG_HOME would depend on the current folder: it is
    // not used, as the base-directory rules say.
    std::string config = ExactEnvironmentValue("XDG_CONFIG_HOME");
    while (config.size() > 1 && config.back() == '/') config.pop_back();
    if (config.empty() || config.front() != '/') config = home + "/.config";
    if (config == "/") config.clear();
    return config + "/mozilla/didezuv";
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

bool LastWriteTime(const std::string& path, long long& time) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;
    time = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

std::string LookUpEntry(const std::string& path, unsigned mask) {
    if (path.empty() || ShouldFail("stat", nullptr)) return {};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    if (S_ISDIR(info.st_mode) && (mask & kDirectory) == 0) return {};
    // POSIX systems know no hidden or system attribute: every other entry is
    // admitted by every mask.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return BaseName(name);
}

EntryState LookUpEntryState(const std::string& path, Failure* failure) {
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) return EntryState::kPresent;
    const int error = path.empty() ? ENOENT : errno;
    Fail(failure, error);
    return error == ENOENT || error == ENOTDIR ? EntryState::kMissing : EntryState::kUnreachable;
}

bool IsPlainFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanReplaceFile(const std::string& target, Failure* failure) {
    // The same first steps as a replace: the folder and the link rule.
    Destination to;
    if (!OpenDestination(target, to, failure)) return false;
    struct stat info {};
    if (::fstatat(to.folder.Get(), to.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        return FailWith(failure, FailureKind::kNotAFile, S_ISDIR(info.st_mode) ? ErrnoText(EISDIR) : "Not a regular file");
    }
    if (::faccessat(to.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) return Fail(failure, errno);
    return true;
}

bool SetAttributes(const std::string& path, unsigned attributes, Failure* failure) {
    if (ShouldFail("stat", failure)) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(failure, errno);
    mode_t mode = info.st_mode & 07777;
    if ((attributes & kReadOnly) != 0) {
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else {
        // Give back the write permission the umask allows, as a new file has.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode |= (S_IWUSR | S_IWGRP | S_IWOTH) & ~mask;
        mode |= S_IWUSR;
    }
    if (ShouldFail("chmod", failure)) return false;
    if (::chmod(path.c_str(), mode) != 0) return Fail(failure, errno);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, Failure* failure) {
    bytes.clear();
    const FileDescriptor file = OpenRegularFileForReading(path, failure);
    if (!file.IsOpen()) return false;
    struct stat info {};
    const unsigned long long size =
        ::fstat(file.Get(), &info) == 0 ? static_cast<unsigned long long>(info.st_size) : 0;
    const ReadPiece read = [&file](char* buffer, std::size_t capacity, Failure* why) -> long long {
        for (;;) {
            const ssize_t got = ::read(file.Get(), buffer, capacity);
            if (got >= 0) return got;
            if (errno == EINTR) continue;
            Fail(why, errno);
            return -1;
        }
    };
    return ReadInPieces(size, "read", read, bytes, failure);
}

bool ReadFileTail(const std::string& path, std::size_t limit, std::string& bytes, Failure* failure) {
    bytes.clear();
    const FileDescriptor file = OpenRegularFileForReading(path, failure);
    if (!file.IsOpen()) return false;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return Fail(failure, errno);
    const auto size = static_cast<unsigned long long>(info.st_size);
    off_t from = size > limit ? static_cast<off_t>(size - limit) : 0;
    bytes.resize(static_cast<std::size_t>(size - static_cast<unsigned long long>(from)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        if (ShouldFail("pread", failure)) {
            bytes.clear();
            return false;
        }
        const ssize_t read = ::pread(file.Get(), bytes.data() + got, bytes.size() - got, from);
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) {
            bytes.clear();
            return Fail(failure, errno);
        }
        if (read == 0) break;  // the file shrank while it was read
        got += static_cast<std::size_t>(read);
        from += read;
    }
    bytes.resize(got);
    return true;
}

bool ReplaceFileWithBytes(const std::string& target, std::string_view bytes, Failure* failure, KeepAccess keep) {
    return ReplaceFileWithParts(target, {bytes}, failure, keep);
}

bool ReplaceFileWithParts(const std::string& target, const std::vector<std::string_view>& parts, Failure* failure,
                          KeepAccess keep, const std::string& accessLike) {
    const Fill fill = [&parts](int fd, Failure* why) {
        for (const std::string_view part : parts) {
            if (!WriteAll(fd, part, why)) return false;
        }
        return true;
    };
    Access like;
    if (!accessLike.empty()) {
        const FileDescriptor folder(::open(FolderOf(accessLike).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen()) like = AccessOfExisting(folder.Get(), BaseName(accessLike));
    }
    return ReplaceFile(target, like, !like.known, keep, fill, failure);
}

bool RemovePlainFile(const std::string& path, Failure* failure) {
    if (ShouldFail("unlink", failure)) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? true : Fail(failure, errno);
    if (S_ISLNK(info.st_mode)) return FailWith(failure, FailureKind::kLinkRefused, "it is a link");
    if (!S_ISREG(info.st_mode)) return FailWith(failure, FailureKind::kNotAFile, "Not a regular file");
    if (::unlink(path.c_str()) != 0) return errno == ENOENT ? true : Fail(failure, errno);
    return true;
}

// No attributes here besides the permissions, which follow accessFrom.
bool ReplaceFileWithCopy(const std::string& source, const std::string& target, Failure* failure,
                         AccessFrom accessFrom, TargetAttributes) {
    const FileDescriptor sourceFile = OpenRegularFileForReading(source, failure);
    if (!sourceFile.IsOpen()) return false;
    const int in = sourceFile.Get();
    struct stat sourceInfo {};
    if (::fstat(in, &sourceInfo) != 0) return Fail(failure, errno);
    const Access sourceAccess = AccessOf(in, sourceInfo);
    const off_t size = sourceInfo.st_size;
    const Fill copy = [in, size](int out, Failure* why) {
        // Only the ranges that hold data are copied; the holes of a sparse
        // file stay holes (the length is set at the end), so a copy never
        // takes more of the disk than its source. Where the system cannot
        // tell data from holes, everything counts as data. (The content may
        // be written a second time, see ReplaceFile.)
        char buffer[65536];
        off_t position = 0;
        while (position < size) {
            off_t data = ::lseek(in, position, SEEK_DATA);
            if (data < 0 && errno == ENXIO) break;  // only a hole is left
            if (data < 0) data = position;
            off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > size) hole = size;
            for (off_t at = data; at < hole;) {
                if (ShouldFail("read", why)) return false;
                const std::size_t want = static_cast<std::size_t>(std::min<off_t>(hole - at, sizeof buffer));
                const ssize_t got = ::pread(in, buffer, want, at);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return Fail(why, errno);
                if (got == 0) {  // the source became shorter meanwhile
                    if (::ftruncate(out, at) != 0) return Fail(why, errno);
                    return true;
                }
                if (::lseek(out, at, SEEK_SET) != at) return Fail(why, errno);
                if (!WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), why)) return false;
                at += got;
            }
            position = std::max(hole, data + 1);
        }
        if (ShouldFail("ftruncate", why)) return false;
        if (::ftruncate(out, size) != 0) return Fail(why, errno);
        return true;
    };
    return ReplaceFile(target, sourceAccess, accessFrom == AccessFrom::kTarget, KeepAccess::kOwnerMayWrite, copy,
                       failure);
}

namespace {

// Whether the program was started by the superuser: after ActAsOwnerOf the
// process no longer is, but a folder is still checked for its owner.
const bool startedAsSuperuser = ::geteuid() == 0;

std::string UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return std::string(found->pw_name) + " (uid " + std::to_string(uid) + ")";
    }
    return "uid " + std::to_string(uid);
}

// The user the program is to act for on `folder`: the first owner other than
// the superuser of an entry on the way to it (each folder or link of the
// path, from the root on; a user who owns a folder decides what lies below
// it), else the owner of the folder itself.
bool FolderOwner(const std::string& folder, uid_t& uid, gid_t& gid) {
    std::string path = folder;
    if (path.empty()) return false;
    if (path.front() != '/') {
        char here[PATH_MAX + 1];
        if (::getcwd(here, sizeof here) == nullptr) return false;
        path = std::string(here) + "/" + path;
    }
    struct stat info {};
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && prefix.back() != '/' && ::lstat(prefix.c_str(), &info) == 0 && info.st_uid != 0) {
            uid = info.st_uid;
            gid = info.st_gid;
            return true;
        }
        if (end == std::string::npos) break;
    }
    if (::stat(path.c_str(), &info) != 0) return false;
    uid = info.st_uid;
    gid = info.st_gid;
    return true;
}

}  // namespace

bool ActAsOwnerOf(const std::string& folder, Failure* failure) {
    if (::geteuid() != 0) return true;
    uid_t uid = 0;
    gid_t gid = 0;
    if (folder.empty() || !FolderOwner(folder, uid, gid) || uid == 0) return true;
    std::vector<gid_t> groups{gid};
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        gid = found->pw_gid;
        int count = 64;
        groups.assign(static_cast<std::size_t>(count), 0);
        while (::getgrouplist(found->pw_name, gid, groups.data(), &count) < 0) {
            groups.assign(static_cast<std::size_t>(count) + 64, 0);
            count = static_cast<int>(groups.size());
        }
        groups.resize(static_cast<std::size_t>(count));
    }
    const std::string who = UserName(uid);
    // Groups first: once the uid is the user's, they could not be changed.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
        return FailWith(failure, FailureKind::kSystem,
                        "could not act as " + who + ", the owner of " + folder + ": " + ErrnoText(errno));
    }
    // For good: the superuser's rights must not come back.
    if (::setuid(0) == 0 || ::seteuid(0) == 0) {
        return FailWith(failure, FailureKind::kSystem, "could not give up the superuser's rights to act as " + who);
    }
    return true;
}

bool FolderIsOfCurrentUser(const std::string& folder, Failure* failure) {
    if (!startedAsSuperuser) return true;
    struct stat link {};
    struct stat info {};
    if (::lstat(folder.c_str(), &link) != 0 || ::stat(folder.c_str(), &info) != 0) return true;
    const uid_t me = ::geteuid();
    const uid_t other = link.st_uid != me ? link.st_uid : info.st_uid;
    if (other == me) return true;
    return FailWith(failure, FailureKind::kOtherUser,
                    "the profile folder belongs to " + UserName(other) + ", not to " + UserName(me) +
                        " for whom the program runs; run it as that user");
}

namespace {

constexpr const char* kProfileLockName = ".parentlock";

// Opens the profile's lock file, never creating it: read and write where
// that is allowed (a write lock needs it), else read only. Anything but a
// plain file is no lock file.
FileDescriptor OpenProfileLockFile(const std::string& folder, bool& writable) {
    const std::string path = folder + "/" + kProfileLockName;
    writable = true;
    FileDescriptor file(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.IsOpen() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        file = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    }
    struct stat info {};
    if (file.IsOpen() && (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) return FileDescriptor();
    return file;
}

// A record-lock call (F_GETLK, F_SETLK). The test seam makes it fail as on a
// file system without record locks.
int RecordLockCall(int fd, int command, struct flock* lock) {
    if (!testing::RecordLocksAllowed()) {
        errno = ENOLCK;
        return -1;
    }
    return ::fcntl(fd, command, lock);
}

// Whether another process holds a lock on the whole file that a write lock
// would meet.
bool LockedByAnother(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    return RecordLockCall(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

void ProfileLock::Release() {
    if (handle_ == kNone) return;
    // Closing the descriptor ends the record lock.
    ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

ProfileLockResult LockProfile(const std::string& folder, ProfileLock& lock) {
    lock.Release();
    bool writable = false;
    FileDescriptor file = OpenProfileLockFile(folder, writable);
    if (!file.IsOpen()) return ProfileLockResult::kNoLock;
    if (!writable) return LockedByAnother(file.Get()) ? ProfileLockResult::kHeld : ProfileLockResult::kNoLock;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
    while (RecordLockCall(file.Get(), F_SETLK, &whole) != 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return ProfileLockResult::kHeld;
        // A file system without record locks: nobody can hold one there.
        return ProfileLockResult::kNoLock;
    }
    // The lock lives as long as the descriptor, which the ProfileLock now owns.
    lock.handle_ = file.Release();
    return ProfileLockResult::kTaken;
}

bool LastProfileStart(const std::string& folder, long long& time) {
    bool found = false;
    time = 0;
    for (const char* name : {kProfileLockName, "lock"}) {
        struct stat info {};
        if (::lstat((folder + "/" + name).c_str(), &info) != 0) continue;
        const long long at = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        if (!found || at > time) time = at;
        found = true;
    }
    return found;
}

bool ProfileInUse(const std::string& folder) {
    bool writable = false;
    const FileDescriptor file = OpenProfileLockFile(folder, writable);
    return file.IsOpen() && LockedByAnother(file.Get());
}

bool GetExecutableLocation(std::string& folder, std::string& fileName) {
    char buffer[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return false;
    const std::string path(buffer, static_cast<std::size_t>(length));
    folder = FolderOf(path);
    fileName = BaseName(path);
    return !fileName.empty();
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool OpenWebAddress(const std::string& address) {
    // The address goes to xdg-open as one argument; no shell sees it. A
    // grandchild runs it, so no child is left for this process to reap.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::fork() == 0) {
            ::setsid();
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
            }
            const char* argv[] = {"xdg-open", address.c_str(), nullptr};
            ::execvp("xdg-open", const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string LocalFileAddress(const std::string& path) { return "file://" + path; }

// No ANSI code page here: bytes that are not UTF-8 stay as they are.
std::string TextFromAnsiCodePage(std::string_view bytes) { return std::string(bytes); }

std::string LastErrorText() { return ErrnoText(errno); }

}  // namespace zephrix::platform
