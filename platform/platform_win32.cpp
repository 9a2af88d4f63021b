// Win32 implementation of the platform services. Every system call takes
// wide text: paths arrive as UTF-8 and are converted at the call, so a user
// name outside the ANSI code page works. File contents stay raw bytes.

#include <windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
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

using testing::ShouldFail;

// Owns an open file handle and closes it when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }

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

bool Fail(std::string* reason, DWORD error) {
    if (reason != nullptr) *reason = ErrorText(error);
    return false;
}

bool FailWithLastError(std::string* reason) { return Fail(reason, ::GetLastError()); }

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

// Writes all of `bytes` to an open file.
bool WriteAll(HANDLE file, std::string_view bytes, std::string* reason) {
    while (!bytes.empty()) {
        if (ShouldFail("WriteFile", reason)) return false;
        const DWORD chunk = bytes.size() > 0x100000 ? 0x100000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return FailWithLastError(reason);
        bytes.remove_prefix(written);
    }
    return true;
}

// ---- Temporary files ------------------------------------------------------
//
// A new file is written under a temporary name in the target's folder and
// then put in the target's place in one step. The temporary name is ".zx" and
// 4 to 12 lowercase hex digits, never longer than the target's own name (a
// path the system accepts for the target it accepts for the temporary file
// too); older releases used "." + the target's name + "." + hex + ".tmp".

constexpr char kTemporaryPrefix[] = ".zx";
constexpr std::size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
// An hour, in the 100-nanosecond units of FILETIME.
constexpr unsigned long long kStaleTemporaryAge = 60ull * 60 * 10000000;

std::size_t TemporaryHexDigits(const std::string& targetName) {
    const std::size_t room = targetName.size() > kTemporaryPrefixLength ? targetName.size() - kTemporaryPrefixLength : 0;
    return room < 4 ? 4 : (room > 12 ? 12 : room);
}

bool IsLowerHex(const std::wstring& text, std::size_t from, std::size_t count) {
    if (count == 0 || from + count > text.size()) return false;
    for (std::size_t i = from; i < from + count; ++i) {
        const wchar_t c = text[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

bool IsOwnTemporaryName(const std::wstring& name, const std::wstring& targetName) {
    if (name.compare(0, kTemporaryPrefixLength, L".zx") == 0) {
        const std::size_t digits = name.size() - kTemporaryPrefixLength;
        return digits >= 4 && digits <= 12 && IsLowerHex(name, kTemporaryPrefixLength, digits);
    }
    // The older form, for this target only: "." name "." 8 hex ".tmp".
    const std::size_t head = 1 + targetName.size() + 1;
    return name.size() == head + 8 + 4 && name[0] == L'.' && name.compare(1, targetName.size(), targetName) == 0 &&
           name[head - 1] == L'.' && IsLowerHex(name, head, 8) && name.compare(head + 8, 4, L".tmp") == 0;
}

unsigned long long FileTimeValue(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Removes the temporary files of writes that were ended on the way (a killed
// process, a power cut): only names of the forms above, only plain files, and
// only when they have not been written for an hour, so a write running right
// now in another process keeps its file.
void RemoveStaleTemporaries(const std::string& folder, const std::string& targetName) {
    const std::wstring wideFolder = Wide(folder);
    const std::wstring wideTarget = Wide(targetName);
    FILETIME nowTime{};
    ::GetSystemTimeAsFileTime(&nowTime);
    const unsigned long long now = FileTimeValue(nowTime);
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((wideFolder + L"\\.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (!IsOwnTemporaryName(name, wideTarget)) continue;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
        const unsigned long long written = FileTimeValue(found.ftLastWriteTime);
        if (written > now || now - written < kStaleTemporaryAge) continue;
        ::DeleteFileW((wideFolder + L"\\" + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// A new file in the folder of `target`, under a name no other file has.
HANDLE CreateTemporaryBeside(const std::string& target, std::wstring& temporary, std::string* reason) {
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<unsigned>(::GetCurrentProcessId())};
    std::string folder = FolderOf(target);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    const std::size_t digits = TemporaryHexDigits(BaseName(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
        temporary = Wide(folder + kTemporaryPrefix + std::string(hex, digits));
        if (ShouldFail("CreateFileW", reason)) return INVALID_HANDLE_VALUE;
        const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            Fail(reason, error);
            return INVALID_HANDLE_VALUE;
        }
    }
    Fail(reason, ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Gives the temporary file the access control list of `from` (an existing
// file), so that who may use the new file is who could use that one: a
// replaced private file stays private, a backup is as private as the file it
// copies. Without it the new file would get the folder's inherited list. A
// file without a list (a file system that keeps none) gives nothing to keep.
bool CarryAccessList(const std::wstring& from, const std::wstring& temporary, std::string* reason) {
    DWORD size = 0;
    const SECURITY_INFORMATION wanted = DACL_SECURITY_INFORMATION;
    if (::GetFileSecurityW(from.c_str(), wanted, nullptr, 0, &size) || size == 0) return true;
    std::vector<unsigned char> descriptor(size);
    if (!::GetFileSecurityW(from.c_str(), wanted, descriptor.data(), size, &size)) return FailWithLastError(reason);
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
    if (ShouldFail("SetFileSecurityW", reason)) return false;
    if (!::SetFileSecurityW(temporary.c_str(), apply, descriptor.data())) return FailWithLastError(reason);
    return true;
}

// Finishes a temporary file that holds the complete new content: flushes and
// closes it, gives it the access control list of `accessFrom` (when not
// empty), then moves it over the target. Removes it on any failure.
bool CommitTemporary(HANDLE file, const std::wstring& temporary, const std::string& target,
                     const std::wstring& accessFrom, std::string* reason) {
    bool ok = !ShouldFail("FlushFileBuffers", reason);
    if (ok && !::FlushFileBuffers(file)) ok = FailWithLastError(reason);
    if (ok && ShouldFail("CloseHandle", reason)) ok = false;
    if (!::CloseHandle(file) && ok) ok = FailWithLastError(reason);

    const std::wstring wideTarget = Wide(target);
    DWORD oldAttributes = INVALID_FILE_ATTRIBUTES;
    if (ok) {
        // Windows refuses to replace a read-only file, and a hidden or system
        // one may be refused too: those attributes go first, whatever the
        // file system at hand would allow.
        oldAttributes = ::GetFileAttributesW(wideTarget.c_str());
        const DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (oldAttributes != INVALID_FILE_ATTRIBUTES && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            (oldAttributes & blocking) != 0) {
            if (ShouldFail("SetFileAttributesW", reason)) {
                ok = false;
            } else if (!::SetFileAttributesW(wideTarget.c_str(), oldAttributes & ~blocking)) {
                ok = FailWithLastError(reason);
            }
        } else {
            oldAttributes = INVALID_FILE_ATTRIBUTES;
        }
    }
    // After the attributes: where the read-only attribute lives in the list
    // (Wine keeps it in the file's mode), the new file must not inherit it.
    if (ok && !accessFrom.empty()) ok = CarryAccessList(accessFrom, temporary, reason);
    if (ok && ShouldFail("MoveFileExW", reason)) ok = false;
    if (ok && !::MoveFileExW(temporary.c_str(), wideTarget.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = FailWithLastError(reason);
    }
    if (!ok) {
        ::DeleteFileW(temporary.c_str());
        // The old file keeps its attributes as well as its bytes.
        if (oldAttributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(wideTarget.c_str(), oldAttributes);
        return false;
    }
    return true;
}

// The file whose access control list a new `target` takes: the target itself
// when it is an existing file, else `otherwise` (empty: the folder's).
std::wstring AccessSource(const std::string& target, const std::wstring& otherwise) {
    const std::wstring wideTarget = Wide(target);
    const DWORD attributes = ::GetFileAttributesW(wideTarget.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return wideTarget;
    return otherwise;
}

// Opens an existing file on a disk for reading; devices and pipes ("CON",
// "\\.\pipe\...") are refused before any read.
HANDLE OpenDiskFileForReading(const std::string& path, std::string* reason) {
    if (ShouldFail("CreateFileW", reason)) return INVALID_HANDLE_VALUE;
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FailWithLastError(reason);
        return INVALID_HANDLE_VALUE;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        if (reason != nullptr) *reason = "Not a regular file";
        return INVALID_HANDLE_VALUE;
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

std::string DidezuvFolder() { return GetEnvironmentValue("appdata") + "\\Mozilla\\Didezuv"; }

std::string LookUpEntry(const std::string& path, unsigned mask) {
    if (path.empty() || ShouldFail("GetFileAttributesW", nullptr)) return {};
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (mask & kDirectory) == 0) return {};
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0 && (mask & kHidden) == 0) return {};
    if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0 && (mask & kSystem) == 0) return {};
    std::string name = path;
    while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) name.pop_back();
    return BaseName(name);
}

EntryState LookUpEntryState(const std::string& path, std::string* reason) {
    if (!path.empty() && ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return EntryState::kPresent;
    }
    const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
    Fail(reason, error);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryState::kMissing
                                                                          : EntryState::kUnreachable;
}

bool IsDirectory(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SetAttributes(const std::string& path, unsigned attributes, std::string* reason) {
    DWORD native = 0;
    if ((attributes & kReadOnly) != 0) native |= FILE_ATTRIBUTE_READONLY;
    if ((attributes & kHidden) != 0) native |= FILE_ATTRIBUTE_HIDDEN;
    if ((attributes & kSystem) != 0) native |= FILE_ATTRIBUTE_SYSTEM;
    if ((attributes & kArchive) != 0) native |= FILE_ATTRIBUTE_ARCHIVE;
    if (native == 0) native = FILE_ATTRIBUTE_NORMAL;
    if (ShouldFail("SetFileAttributesW", reason)) return false;
    if (!::SetFileAttributesW(Wide(path).c_str(), native)) return FailWithLastError(reason);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* reason) {
    bytes.clear();
    const FileHandle file(OpenDiskFileForReading(path, reason));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.Get(), &size) && static_cast<unsigned long long>(size.QuadPart) > kReadWholeFileLimit) {
        if (reason != nullptr) *reason = "File too large";
        return false;
    }
    if (size.QuadPart > 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        if (ShouldFail("ReadFile", reason)) {
            bytes.clear();
            return false;
        }
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            bytes.clear();
            return Fail(reason, error);
        }
        if (got == 0) break;
        // A file that grows while it is read stops at the same limit.
        if (bytes.size() + got > kReadWholeFileLimit) {
            bytes.clear();
            if (reason != nullptr) *reason = "File too large";
            return false;
        }
        bytes.append(buffer, got);
    }
    return true;
}

bool ReplaceFileWithBytes(const std::string& target, std::string_view bytes, std::string* reason) {
    RemoveStaleTemporaries(FolderOf(target), BaseName(target));
    std::wstring temporary;
    const HANDLE file = CreateTemporaryBeside(target, temporary, reason);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!WriteAll(file, bytes, reason)) {
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return CommitTemporary(file, temporary, target, AccessSource(target, {}), reason);
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target, std::string* reason,
                         AccessFrom accessFrom) {
    // The source is read and written in pieces, so its size costs no memory.
    const HANDLE in = OpenDiskFileForReading(source, reason);
    if (in == INVALID_HANDLE_VALUE) return false;
    RemoveStaleTemporaries(FolderOf(target), BaseName(target));
    std::wstring temporary;
    const HANDLE out = CreateTemporaryBeside(target, temporary, reason);
    if (out == INVALID_HANDLE_VALUE) {
        ::CloseHandle(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        DWORD got = 0;
        bool failed = ShouldFail("ReadFile", reason);
        if (!failed && !::ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            failed = !FailWithLastError(reason);
        }
        if (!failed && got > 0) failed = !WriteAll(out, std::string_view(buffer.data(), got), reason);
        if (failed) {
            ::CloseHandle(in);
            ::CloseHandle(out);
            ::DeleteFileW(temporary.c_str());
            return false;
        }
        if (got == 0) break;
    }
    ::CloseHandle(in);
    const std::wstring wideSource = Wide(source);
    const std::wstring accessSource = accessFrom == AccessFrom::kSource ? wideSource : AccessSource(target, wideSource);
    return CommitTemporary(out, temporary, target, accessSource, reason);
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string* reason) {
    if (ShouldFail("CreateFileW", reason)) return false;
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailWithLastError(reason);
    const bool written = WriteAll(file, bytes, reason);
    if (!::CloseHandle(file) && written) return FailWithLastError(reason);
    return written;
}

bool RemoveFile(const std::string& path, std::string* reason) {
    if (ShouldFail("DeleteFileW", reason)) return false;
    if (!::DeleteFileW(Wide(path).c_str())) return FailWithLastError(reason);
    return true;
}

// An administrator's run works with the administrator's own access token;
// the files it replaces keep their access control lists.
bool ActAsOwnerOf(const std::string&, std::string*) { return true; }

bool FolderIsOfCurrentUser(const std::string&, std::string*) { return true; }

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

void InitCommonControls() {
    // Looked up by name at run time; a system without it draws plain
    // controls, and nothing is reported. The library stays loaded: the
    // window's controls live in it.
    const HMODULE library = ::LoadLibraryW(L"Comctl32.dll");
    if (library == nullptr) return;
    using Procedure = void(WINAPI*)();
    const FARPROC address = ::GetProcAddress(library, "InitCommonControls");
    if (address == nullptr) return;
    reinterpret_cast<Procedure>(reinterpret_cast<void*>(address))();
}

bool StandardInputIsTerminal() { return ::_isatty(0) != 0; }

bool OpenWebAddress(const std::string& address) {
    // No operation: the default action of http addresses, maximised.
    const HINSTANCE result = ::ShellExecuteW(::GetActiveWindow(), nullptr, Wide(address).c_str(), nullptr, nullptr,
                                             SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string ReadPrivateProfileValue(const std::string& section, const std::string& key, const std::string& iniPath) {
    // 255 characters, all zero; the call keeps one of them for its
    // terminating zero, so at most 254 come back. The default text is empty.
    wchar_t buffer[255] = {};
    const std::wstring wideSection = Wide(section);
    const std::wstring wideKey = Wide(key);
    const DWORD count = ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", buffer, 255,
                                                   Wide(iniPath).c_str());
    if (count == 0) return {};
    return Narrow(buffer, count < 255 ? count : 254);
}

std::string LastErrorText() { return ErrorText(::GetLastError()); }

}  // namespace zephrix::platform
