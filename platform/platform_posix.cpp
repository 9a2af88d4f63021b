// POSIX implementation of the platform services (Linux and other Unix systems).

#include "platform/platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zephrix::platform {
namespace {

using testing::ShouldFail;

std::string ErrnoText(int error) { return std::strerror(error); }

bool Fail(std::string* reason, int error) {
    if (reason != nullptr) *reason = ErrnoText(error);
    return false;
}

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
int OpenRegularFileForReading(const std::string& path, std::string* reason) {
    if (ShouldFail("open", reason)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        Fail(reason, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        if (reason != nullptr) *reason = error == EISDIR ? ErrnoText(EISDIR) : "Not a regular file";
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Writes all of `bytes`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view bytes, std::string* reason) {
    while (!bytes.empty()) {
        if (ShouldFail("write", reason)) return false;
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Fail(reason, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A new file in the folder of `target`, under a name no other file has. The
// name starts with the target's name, so a stray file would be recognisable.
int CreateTemporaryBeside(const std::string& target, std::string& temporary, std::string* reason) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned long>(::getpid())};
    const std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                      static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        temporary = folder + "/." + BaseName(target) + suffix;
        if (ShouldFail("open", reason)) return -1;
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            Fail(reason, errno);
            return -1;
        }
    }
    Fail(reason, EEXIST);
    return -1;
}

// Flushes the folder that holds `path`, so that a rename in it is on the disk.
void SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Finishes a temporary file that holds the complete new content: flushes and
// closes it, then gives it the target's name. Removes it on any failure.
bool CommitTemporary(int fd, const std::string& temporary, const std::string& target, std::string* reason) {
    bool ok = !ShouldFail("fsync", reason);
    if (ok && ::fsync(fd) != 0) ok = Fail(reason, errno);
    if (ok && ShouldFail("close", reason)) ok = false;
    if (::close(fd) != 0 && ok) ok = Fail(reason, errno);
    // A read-only target is made writable first, as on systems where a
    // read-only file cannot be replaced; it gets its mode back if the rename
    // fails after all.
    struct stat old {};
    const bool madeWritable = ok && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
                              (old.st_mode & S_IWUSR) == 0;
    if (madeWritable) ok = SetAttributes(target, kNormal, reason);
    if (ok && ShouldFail("rename", reason)) ok = false;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = Fail(reason, errno);
    if (!ok && madeWritable) ::chmod(target.c_str(), old.st_mode & 07777);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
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

std::string DidezuvFolder() {
    const std::string appdata = GetEnvironmentValue("appdata");
    if (!appdata.empty()) return appdata + "/Mozilla/Didezuv";
    return GetEnvironmentValue("HOME") + "/.mozilla/didezuv";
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

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SetAttributes(const std::string& path, unsigned attributes, std::string* reason) {
    if (ShouldFail("stat", reason)) return false;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(reason, errno);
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
    if (ShouldFail("chmod", reason)) return false;
    if (::chmod(path.c_str(), mode) != 0) return Fail(reason, errno);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* reason) {
    bytes.clear();
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && static_cast<unsigned long long>(info.st_size) > kReadWholeFileLimit) {
        ::close(fd);
        return Fail(reason, EFBIG);
    }
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        if (ShouldFail("read", reason)) {
            ::close(fd);
            bytes.clear();
            return false;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return Fail(reason, error);
        }
        if (got == 0) break;
        // A file that grows while it is read stops at the same limit.
        if (bytes.size() + static_cast<std::size_t>(got) > kReadWholeFileLimit) {
            ::close(fd);
            bytes.clear();
            return Fail(reason, EFBIG);
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

bool ReplaceFileWithBytes(const std::string& target, std::string_view bytes, std::string* reason) {
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary, reason);
    if (fd < 0) return false;
    if (!WriteAll(fd, bytes, reason)) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    return CommitTemporary(fd, temporary, target, reason);
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target, std::string* reason) {
    const int in = OpenRegularFileForReading(source, reason);
    if (in < 0) return false;
    std::string temporary;
    const int out = CreateTemporaryBeside(target, temporary, reason);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    for (;;) {
        bool failed = ShouldFail("read", reason);
        ssize_t got = 0;
        if (!failed) {
            got = ::read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed = !Fail(reason, errno);
        }
        if (!failed && got > 0) failed = !WriteAll(out, std::string_view(buffer, static_cast<std::size_t>(got)), reason);
        if (failed) {
            ::close(in);
            ::close(out);
            ::unlink(temporary.c_str());
            return false;
        }
        if (got == 0) break;
    }
    ::close(in);
    return CommitTemporary(out, temporary, target, reason);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* reason) {
    if (ShouldFail("open", reason)) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(reason, errno);
    const bool written = WriteAll(fd, bytes, reason);
    if (::close(fd) != 0 && written) return Fail(reason, errno);
    return written;
}

bool RemoveFile(const std::string& path, std::string* reason) {
    if (ShouldFail("unlink", reason)) return false;
    if (::unlink(path.c_str()) != 0) return Fail(reason, errno);
    return true;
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

void InitCommonControls() {
    // The toolkit draws its controls in the desktop's style by itself.
}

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

std::string LastErrorText() { return ErrnoText(errno); }

}  // namespace zephrix::platform
