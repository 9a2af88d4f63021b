// Win32 implementation of the platform services. Every system call takes
// wide text: paths arrive as UTF-8 and are converted at the call by
// SystemPath (wide_text.h), so a user name outside the ANSI code page works
// and so does a path of any length. File contents stay raw bytes.

#include <windows.h>
#include <aclapi.h>
#include <io.h>
#include <shellapi.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/link_rule.h"
#include "platform/read_in_pieces.h"
#include "platform/temporary_names.h"
#include "platform/wide_text.h"

namespace zephrix::platform {

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                          nullptr);
    return narrow;
}

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view head) { return text.substr(0, head.size()) == head; }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:\..." or "\\server\share\...": a path that names its drive or server and
// its whole way from there. ("\name" and "C:name" depend on the current
// folder, as a relative path does.)
bool IsFullPath(std::wstring_view path) {
    const bool letter = !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    const bool drive = letter && path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
    return drive || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

// The system's absolute, canonical form of a path; empty when it has none.
std::wstring FullPathOf(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return {};
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size it needs, its terminating zero included
    }
    return {};
}

}  // namespace

std::wstring SystemPath(std::string_view path) { return SystemPath(Wide(path)); }

std::wstring SystemPath(std::wstring path) {
    if (path.empty() || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\") || StartsWith(path, L"\\??\\")) {
        return path;
    }
    if (IsFullPath(path) && path.size() < MAX_PATH) return path;
    std::wstring full = FullPathOf(path);
    if (full.empty()) return path;
    if (full.size() < MAX_PATH) return path.size() < MAX_PATH ? path : full;
    // A device ("\\.\CON") keeps the form the system gave it.
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    if (IsFullPath(full)) return L"\\\\?\\" + full;
    return full;
}

namespace {

using testing::ShouldFail;

// Owns an open file handle and closes it when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    FileHandle(FileHandle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) {
            if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Closes it now; false (last error set) when the system reports a failure.
    bool Close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

// Owns a folder search (FindFirstFileW) and ends it when it goes out of scope.
class FolderSearch {
public:
    FolderSearch(const std::wstring& pattern, WIN32_FIND_DATAW& found)
        : handle_(::FindFirstFileW(pattern.c_str(), &found)) {}
    ~FolderSearch() {
        if (handle_ != INVALID_HANDLE_VALUE) ::FindClose(handle_);
    }
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATAW& found) { return ::FindNextFileW(handle_, &found) != 0; }

private:
    HANDLE handle_;
};

std::string Narrow(const wchar_t* text, std::size_t length) { return Utf8(std::wstring_view(text, length)); }

std::string ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (length > 0 && buffer != nullptr) text = Narrow(buffer, length);
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
}

FailureKind KindOfError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return FailureKind::kMissing;
        case ERROR_DIRECTORY: return FailureKind::kNotAFile;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_PRIVILEGE_NOT_HELD: return FailureKind::kNoAccess;
        case ERROR_FILE_TOO_LARGE: return FailureKind::kTooLarge;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return FailureKind::kOutOfMemory;
        default: return FailureKind::kSystem;
    }
}

bool Fail(Failure* failure, DWORD error) { return FailWith(failure, KindOfError(error), ErrorText(error)); }

bool FailWithLastError(Failure* failure) { return Fail(failure, ::GetLastError()); }

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    if (slash == std::string::npos) return ".";
    // "C:\name" keeps its root's separator.
    if (slash == 2 && path[1] == ':') return path.substr(0, 3);
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = LastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path of `name` in `folder` (which may end in a separator, as a root does).
std::string InFolder(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    return path.append(name);
}

// Writes all of `bytes` to an open file.
bool WriteAll(HANDLE file, std::string_view bytes, Failure* failure) {
    while (!bytes.empty()) {
        if (ShouldFail("WriteFile", failure)) return false;
        const DWORD chunk = bytes.size() > 0x100000 ? 0x100000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return FailWithLastError(failure);
        bytes.remove_prefix(written);
    }
    return true;
}

// ---- Temporary files ------------------------------------------------------
//
// A new file is written under a temporary name (temporary_names.h) in the
// target's folder and then put in the target's place in one step.

// FILETIME counts 100-nanosecond units.
constexpr unsigned long long kFileTimeUnitsPerSecond = 10000000;

unsigned long long FileTimeValue(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whole seconds from `written` to `now`; -1 for a time after `now`.
long long SecondsBetween(unsigned long long written, unsigned long long now) {
    return written > now ? -1 : static_cast<long long>((now - written) / kFileTimeUnitsPerSecond);
}

// The owner of the file or link open at `file` (opened with READ_CONTROL).
bool OwnerOf(HANDLE file, std::vector<unsigned char>& owner) {
    PSID sid = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool valid = sid != nullptr && ::IsValidSid(sid);
    if (valid) {
        const auto* bytes = static_cast<const unsigned char*>(sid);
        owner.assign(bytes, bytes + ::GetLengthSid(sid));
    }
    ::LocalFree(descriptor);
    return valid;
}

// The SID of the program's user (TokenUser) or of the owner its new files
// get (TokenOwner: the Administrators group for an elevated administrator).
bool TokenSid(TOKEN_INFORMATION_CLASS which, std::vector<unsigned char>& sidBytes) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    DWORD size = 0;
    ::GetTokenInformation(token, which, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    const bool ok = size != 0 && ::GetTokenInformation(token, which, buffer.data(), size, &size);
    ::CloseHandle(token);
    if (!ok) return false;
    const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                        : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    if (sid == nullptr || !::IsValidSid(sid)) return false;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    sidBytes.assign(bytes, bytes + ::GetLengthSid(sid));
    return true;
}

// A plain file with no other name, owned by the user the program runs as.
bool IsOwnFileWithOneName(const std::wstring& path) {
    FileHandle file(::CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info) || info.nNumberOfLinks != 1) return false;
    std::vector<unsigned char> owner;
    if (!OwnerOf(file.Get(), owner)) return false;
    for (const TOKEN_INFORMATION_CLASS which : {TokenUser, TokenOwner}) {
        std::vector<unsigned char> mine;
        if (TokenSid(which, mine) && owner == mine) return true;
    }
    return false;
}

// Removes the temporary files of writes that were ended on the way (a killed
// process, a power cut): only our names, only plain files, and only stale
// ones (temporary_names.h).
void RemoveStaleTemporaries(const std::string& folder, const std::string& targetName) {
    FILETIME nowTime{};
    ::GetSystemTimeAsFileTime(&nowTime);
    const unsigned long long now = FileTimeValue(nowTime);
    WIN32_FIND_DATAW found{};
    FolderSearch search(SystemPath(InFolder(folder, ".*")), found);
    if (!search.IsOpen()) return;
    do {
        const std::string name = Utf8(found.cFileName);
        if (!IsOwnTemporaryName(name, targetName)) continue;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        if (!IsStaleTemporary(SecondsBetween(FileTimeValue(found.ftLastWriteTime), now))) continue;
        const std::wstring file = SystemPath(InFolder(folder, name));
        if (!IsOwnFileWithOneName(file)) continue;
        ::DeleteFileW(file.c_str());
    } while (search.Next(found));
}

// A new file in the folder of `target`, under a name no other file has.
FileHandle CreateTemporaryBeside(const std::string& target, std::wstring& temporary, Failure* failure) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned>(::GetCurrentProcessId())};
    const std::string folder = FolderOf(target);
    const std::string targetName = BaseName(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = SystemPath(InFolder(folder, TemporaryName(targetName, random())));
        if (ShouldFail("CreateFileW", failure)) return FileHandle();
        FileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        if (file.IsOpen()) return file;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            Fail(failure, error);
            return FileHandle();
        }
    }
    Fail(failure, ERROR_FILE_EXISTS);
    return FileHandle();
}

// Gives the temporary file the access control list of `from` (an existing
// file), so that who may use the new file is who could use that one: a
// replaced private file stays private, a backup is as private as the file it
// copies. Without it the new file would get the folder's inherited list. A
// file without a list (a file system that keeps none) gives nothing to keep.
bool CarryAccessList(const std::wstring& from, const std::wstring& temporary, Failure* failure) {
    DWORD size = 0;
    const SECURITY_INFORMATION wanted = DACL_SECURITY_INFORMATION;
    if (::GetFileSecurityW(from.c_str(), wanted, nullptr, 0, &size) || size == 0) return true;
    std::vector<unsigned char> descriptor(size);
    if (!::GetFileSecurityW(from.c_str(), wanted, descriptor.data(), size, &size)) return FailWithLastError(failure);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor.data(), &present, &list, &defaulted) || !present || list == nullptr) {
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor.data(), &control, &revision);
    const SECURITY_INFORMATION apply = DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0
                                                                        ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                        : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if (ShouldFail("SetFileSecurityW", failure)) return false;
    if (!::SetFileSecurityW(temporary.c_str(), apply, descriptor.data())) return FailWithLastError(failure);
    return true;
}

// Finishes a temporary file that holds the complete new content: flushes and
// closes it, gives it the access control list of `accessFrom` (when not
// empty), then moves it over the target. Removes it on any failure.
bool CommitTemporary(FileHandle file, const std::wstring& temporary, const std::string& target,
                     const std::wstring& accessFrom, Failure* failure,
                     KeepAccess keep = KeepAccess::kOwnerMayWrite) {
    bool ok = !ShouldFail("FlushFileBuffers", failure);
    if (ok && !::FlushFileBuffers(file.Get())) ok = FailWithLastError(failure);
    if (ok && ShouldFail("CloseHandle", failure)) ok = false;
    if (!file.Close() && ok) ok = FailWithLastError(failure);

    const std::wstring wideTarget = SystemPath(target);
    DWORD oldAttributes = INVALID_FILE_ATTRIBUTES;
    if (ok) {
        // Windows refuses to replace a read-only file, and a hidden or system
        // one may be refused too: those attributes go first, whatever the
        // file system at hand would allow.
        oldAttributes = ::GetFileAttributesW(wideTarget.c_str());
        const DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (oldAttributes != INVALID_FILE_ATTRIBUTES && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            (oldAttributes & blocking) != 0) {
            if (ShouldFail("SetFileAttributesW", failure)) {
                ok = false;
            } else if (!::SetFileAttributesW(wideTarget.c_str(), oldAttributes & ~blocking)) {
                ok = FailWithLastError(failure);
            }
        } else {
            oldAttributes = INVALID_FILE_ATTRIBUTES;
        }
    }
    // After the attributes: where the read-only attribute lives in the list
    // (Wine keeps it in the file's mode), the new file must not inherit it.
    if (ok && !accessFrom.empty()) ok = CarryAccessList(accessFrom, temporary, failure);
    // Nor from the list of another file (the backup of a read-only user.js):
    // the new file's attributes are the ones set here, never carried. (The
    // temporary name's dot may show as hidden; it does not stay with it.)
    if (ok) {
        const DWORD carried = ::GetFileAttributesW(temporary.c_str());
        if (carried != INVALID_FILE_ATTRIBUTES && (carried & FILE_ATTRIBUTE_READONLY) != 0) {
            if (ShouldFail("SetFileAttributesW", failure)) {
                ok = false;
            } else if (!::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL)) {
                ok = FailWithLastError(failure);
            }
        }
    }
    if (ok && ShouldFail("MoveFileExW", failure)) ok = false;
    if (ok && !::MoveFileExW(temporary.c_str(), wideTarget.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = FailWithLastError(failure);
    }
    if (!ok) {
        // A temporary file that took a read-only file's access list may be
        // read-only itself (Wine keeps that in the file's mode): it goes too.
        ::SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(temporary.c_str());
        // The old file keeps its attributes as well as its bytes.
        if (oldAttributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(wideTarget.c_str(), oldAttributes);
        return false;
    }
    // A file kept exactly as it was gets its read-only, hidden and system
    // attributes back.
    if (keep == KeepAccess::kExactly && oldAttributes != INVALID_FILE_ATTRIBUTES) {
        ::SetFileAttributesW(wideTarget.c_str(), oldAttributes);
    }
    return true;
}

// The file whose access control list a new `target` takes: the target itself
// when it is an existing file, else `otherwise` (empty: the folder's).
std::wstring AccessSource(const std::string& target, const std::wstring& otherwise) {
    const std::wstring wideTarget = SystemPath(target);
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return wideTarget;
    return otherwise;
}

// Where a write of `target` goes. A target that is a link (a reparse point:
// a symbolic link or a junction on the way to it) is written through to its
// final target, which is then replaced the same way while the link stays,
// when the link rule allows it (link_rule.h).
bool ResolveWriteTarget(const std::string& target, std::string& resolved, Failure* failure) {
    resolved = target;
    const std::wstring wideTarget = SystemPath(target);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // The entry itself, not what it may point to.
    FileHandle link(::CreateFileW(wideTarget.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION entry{};
    if (!link.IsOpen() || !::GetFileInformationByHandle(link.Get(), &entry) ||
        (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    FileHandle file(::CreateFileW(wideTarget.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    LinkFacts facts;
    facts.targetFound = file.IsOpen();
    if (!facts.targetFound) facts.notFoundReason = ErrorText(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    facts.targetIsPlainFile = facts.targetFound && ::GetFileInformationByHandle(file.Get(), &info) &&
                              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                              ::GetFileType(file.Get()) == FILE_TYPE_DISK;
    std::vector<unsigned char> linkOwner;
    std::vector<unsigned char> fileOwner;
    facts.sameOwner = facts.targetFound && OwnerOf(link.Get(), linkOwner) && OwnerOf(file.Get(), fileOwner) &&
                      linkOwner == fileOwner;
    if (!LinkIsWrittenThrough(facts, failure)) return false;
    std::vector<wchar_t> path(MAX_PATH + 1);
    DWORD length = ::GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file.Get(), path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
    }
    if (length == 0 || length >= path.size()) return RefuseLink(LinkTrouble::kFinalTargetUnknown, failure);
    resolved = Utf8(std::wstring_view(path.data(), length));
    return true;
}

// Opens an existing file on a disk for reading; devices and pipes ("CON",
// "\\.\pipe\...") are refused before any read.
FileHandle OpenDiskFileForReading(const std::string& path, Failure* failure) {
    if (ShouldFail("CreateFileW", failure)) return FileHandle();
    FileHandle file(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        const DWORD error = ::GetLastError();
        // A folder opened as a file is refused with "Access denied".
        if (IsDirectory(path)) {
            FailWith(failure, FailureKind::kNotAFile, ErrorText(error));
        } else {
            Fail(failure, error);
        }
        return file;
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        FailWith(failure, FailureKind::kNotAFile, "Not a regular file");
        return FileHandle();
    }
    return file;
}

}  // namespace

std::string GetEnvironmentValue(std::string_view name) {
    // Windows itself looks environment names up ignoring their case.
    const std::wstring wideName = Wide(name);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD length =
            ::GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) return Narrow(buffer.data(), length);
        buffer.resize(length);
    }
}

std::string DidezuvFolder(Failure* failure) {
    // Without APPDATA there is no Didezuv folder: "\Mozilla\Didezuv" would be
    // a folder on whatever drive is current.
    const std::string appdata = GetEnvironmentValue("appdata");
    if (appdata.empty()) {
        FailWith(failure, FailureKind::kNoProfile, "APPDATA is not set");
        return {};
    }
    return appdata + "\\Mozilla\\Didezuv";
}

bool IsAbsolutePath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && separator(path[2]);
    // "\\server\share", "\\?\C:\..." and "\\.\..." name no current drive.
    const bool network = path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
    return drive || network;
}

bool LastWriteTime(const std::string& path, long long& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
    time = static_cast<long long>(FileTimeValue(data.ftLastWriteTime));
    return true;
}

std::string LookUpEntry(const std::string& path, unsigned mask) {
    if (path.empty() || ShouldFail("GetFileAttributesW", nullptr)) return {};
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (mask & kDirectory) == 0) return {};
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && (mask & kHidden) == 0) return {};
    if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0 && (mask & kSystem) == 0) return {};
    std::string name = path;
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return BaseName(name);
}

EntryState LookUpEntryState(const std::string& path, Failure* failure) {
    if (!path.empty() && ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return EntryState::kPresent;
    }
    const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
    Fail(failure, error);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryState::kMissing
                                                                          : EntryState::kUnreachable;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPlainFile(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    // A device name ("NUL", "CON") answers as a file: only a file on a disk counts.
    const FileHandle file(::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.IsOpen() && ::GetFileType(file.Get()) == FILE_TYPE_DISK;
}

bool CanReplaceFile(const std::string& target, Failure* failure) {
    // The same first steps as a replace: the link rule, then the folder.
    std::string resolved;
    if (!ResolveWriteTarget(target, resolved, failure)) return false;
    if (IsDirectory(resolved)) return FailWith(failure, FailureKind::kNotAFile, ErrorText(ERROR_ACCESS_DENIED));
    if (!IsDirectory(FolderOf(resolved))) return Fail(failure, ERROR_PATH_NOT_FOUND);
    return true;
}

bool SetAttributes(const std::string& path, unsigned attributes, Failure* failure) {
    DWORD native = 0;
    if ((attributes & kReadOnly) != 0) native |= FILE_ATTRIBUTE_READONLY;
    if ((attributes & kHidden) != 0) native |= FILE_ATTRIBUTE_HIDDEN;
    if ((attributes & kSystem) != 0) native |= FILE_ATTRIBUTE_SYSTEM;
    if ((attributes & kArchive) != 0) native |= FILE_ATTRIBUTE_ARCHIVE;
    if (native == 0) native = FILE_ATTRIBUTE_NORMAL;
    if (ShouldFail("SetFileAttributesW", failure)) return false;
    if (!::SetFileAttributesW(SystemPath(path).c_str(), native)) return FailWithLastError(failure);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, Failure* failure) {
    bytes.clear();
    const FileHandle file = OpenDiskFileForReading(path, failure);
    if (!file.IsOpen()) return false;
    LARGE_INTEGER size{};
    const unsigned long long knownSize =
        ::GetFileSizeEx(file.Get(), &size) ? static_cast<unsigned long long>(size.QuadPart) : 0;
    const ReadPiece read = [&file](char* buffer, std::size_t capacity, Failure* why) -> long long {
        DWORD got = 0;
        if (::ReadFile(file.Get(), buffer, static_cast<DWORD>(capacity), &got, nullptr)) return got;
        FailWithLastError(why);
        return -1;
    };
    return ReadInPieces(knownSize, "ReadFile", read, bytes, failure);
}

bool ReadFileTail(const std::string& path, std::size_t limit, std::string& bytes, Failure* failure) {
    bytes.clear();
    const FileHandle file = OpenDiskFileForReading(path, failure);
    if (!file.IsOpen()) return false;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) return FailWithLastError(failure);
    const auto whole = static_cast<unsigned long long>(size.QuadPart);
    LARGE_INTEGER from{};
    from.QuadPart = whole > limit ? static_cast<LONGLONG>(whole - limit) : 0;
    if (!::SetFilePointerEx(file.Get(), from, nullptr, FILE_BEGIN)) return FailWithLastError(failure);
    bytes.resize(static_cast<std::size_t>(whole - static_cast<unsigned long long>(from.QuadPart)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        bool failed = ShouldFail("ReadFile", failure);
        if (!failed &&
            !::ReadFile(file.Get(), bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &read, nullptr)) {
            failed = !FailWithLastError(failure);
        }
        if (failed) {
            bytes.clear();
            return false;
        }
        if (read == 0) break;  // the file shrank while it was read
        got += read;
    }
    bytes.resize(got);
    return true;
}

bool ReplaceFileWithBytes(const std::string& linkOrTarget, std::string_view bytes, Failure* failure, KeepAccess keep) {
    return ReplaceFileWithParts(linkOrTarget, {bytes}, failure, keep);
}

bool ReplaceFileWithParts(const std::string& linkOrTarget, const std::vector<std::string_view>& parts,
                          Failure* failure, KeepAccess keep, const std::string& accessLike) {
    std::string target;
    if (!ResolveWriteTarget(linkOrTarget, target, failure)) return false;
    RemoveStaleTemporaries(FolderOf(target), BaseName(target));
    std::wstring temporary;
    FileHandle file = CreateTemporaryBeside(target, temporary, failure);
    if (!file.IsOpen()) return false;
    for (const std::string_view part : parts) {
        if (!WriteAll(file.Get(), part, failure)) {
            file.Close();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
    }
    const std::wstring like = accessLike.empty() ? std::wstring() : AccessSource(accessLike, {});
    return CommitTemporary(std::move(file), temporary, target, like.empty() ? AccessSource(target, {}) : like, failure,
                           keep);
}

bool RemovePlainFile(const std::string& path, Failure* failure) {
    if (ShouldFail("DeleteFileW", failure)) return false;
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? true : Fail(failure, error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FailWith(failure, FailureKind::kLinkRefused, "it is a link");
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FailWith(failure, FailureKind::kNotAFile, "Not a regular file");
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ::SetFileAttributesW(Wide(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!::DeleteFileW(Wide(path).c_str())) return FailWithLastError(failure);
    return true;
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& linkOrTarget, Failure* failure,
                         AccessFrom accessFrom, TargetAttributes attributes) {
    // The source is read and written in pieces, so its size costs no memory.
    FileHandle in = OpenDiskFileForReading(source, failure);
    if (!in.IsOpen()) return false;
    // Holes are not kept here: a copy writes every byte of a sparse file, so
    // a source over kCopyLimitWithoutHoles is refused rather than fill a disk.
    if (LARGE_INTEGER size{}; ::GetFileSizeEx(in.Get(), &size) &&
                              static_cast<unsigned long long>(size.QuadPart) > kCopyLimitWithoutHoles) {
        return FailWith(failure, FailureKind::kTooLarge, "File too large");
    }
    std::string target;
    if (!ResolveWriteTarget(linkOrTarget, target, failure)) return false;
    RemoveStaleTemporaries(FolderOf(target), BaseName(target));
    std::wstring temporary;
    FileHandle out = CreateTemporaryBeside(target, temporary, failure);
    if (!out.IsOpen()) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        bool failed = ShouldFail("ReadFile", failure);
        if (!failed && !::ReadFile(in.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            failed = !FailWithLastError(failure);
        }
        if (!failed && got > 0) failed = !WriteAll(out.Get(), std::string_view(buffer.data(), got), failure);
        if (failed) {
            in.Close();
            out.Close();
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        if (got == 0) break;
    }
    in.Close();
    const std::wstring wideSource = SystemPath(source);
    const std::wstring accessSource = accessFrom == AccessFrom::kSource ? wideSource : AccessSource(target, wideSource);
    return CommitTemporary(std::move(out), temporary, target, accessSource, failure,
                           attributes == TargetAttributes::kKept ? KeepAccess::kExactly : KeepAccess::kOwnerMayWrite);
}

// An administrator's run works with the administrator's own access token;
// the files it replaces keep their access control lists.
bool ActAsOwnerOf(const std::string&, Failure*) { return true; }

bool FolderIsOfCurrentUser(const std::string&, Failure*) { return true; }

namespace {

enum class LockFileOpen { kOpened, kMissing, kShared };

// Opens the profile's parent.lock with no sharing, never creating it. A file
// that another process keeps open (Didezuv with no sharing) gives kShared.
LockFileOpen OpenProfileLockFile(const std::string& folder, HANDLE& handle) {
    const std::wstring path = SystemPath(InFolder(folder, "parent.lock"));
    handle = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return LockFileOpen::kOpened;
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? LockFileOpen::kShared : LockFileOpen::kMissing;
}

}  // namespace

void ProfileLock::Release() {
    if (handle_ == kNone) return;
    ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle_)));
    handle_ = kNone;
}

ProfileLockResult LockProfile(const std::string& folder, ProfileLock& lock) {
    lock.Release();
    HANDLE handle = INVALID_HANDLE_VALUE;
    switch (OpenProfileLockFile(folder, handle)) {
        case LockFileOpen::kShared: return ProfileLockResult::kHeld;
        case LockFileOpen::kMissing: return ProfileLockResult::kNoLock;
        case LockFileOpen::kOpened: break;
    }
    // Held open with no sharing, it keeps Didezuv from starting.
    lock.handle_ = static_cast<long long>(reinterpret_cast<std::intptr_t>(handle));
    return ProfileLockResult::kTaken;
}

// Opening parent.lock at a start does not change its time.
bool LastProfileStart(const std::string&, long long&) { return false; }

bool ProfileInUse(const std::string& folder) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const LockFileOpen result = OpenProfileLockFile(folder, handle);
    if (result == LockFileOpen::kOpened) ::CloseHandle(handle);
    return result == LockFileOpen::kShared;
}

bool GetExecutableLocation(std::string& folder, std::string& fileName) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return false;
        if (length < buffer.size()) {
            const std::string path = Narrow(buffer.data(), length);
            folder = FolderOf(path);
            fileName = BaseName(path);
            return !fileName.empty();
        }
        if (buffer.size() >= 32768) return false;
        buffer.resize(buffer.size() * 2);
    }
}

bool StandardInputIsTerminal() { return ::_isatty(0) != 0; }

bool OpenWebAddress(const std::string& address) {
    // No operation: the default action of http addresses, maximised.
    const HINSTANCE result = ::ShellExecuteW(::GetActiveWindow(), nullptr, Wide(address).c_str(), nullptr, nullptr,
                                             SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// The shell opens a plain path with the file's program.
std::string LocalFileAddress(const std::string& path) { return path; }

std::string TextFromAnsiCodePage(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (size <= 0) return std::string(bytes);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
    return Utf8(wide);
}

std::string LastErrorText() { return ErrorText(::GetLastError()); }

}  // namespace zephrix::platform
