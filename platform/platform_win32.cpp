// Win32 implementation of the platform services. Every system call takes
// wide text: paths arrive as UTF-8 and are converted at the call, so a user
// name outside the ANSI code page works. File contents stay raw bytes.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zephrix::platform {
namespace {

using testing::ShouldFail;

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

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

// A new file in the folder of `target`, under a name no other file has. The
// name starts with the target's name, so a stray file would be recognisable.
HANDLE CreateTemporaryBeside(const std::string& target, std::wstring& temporary, std::string* reason) {
    static std::mt19937 random{std::random_device{}() ^ static_cast<unsigned>(::GetCurrentProcessId())};
    std::string folder = FolderOf(target);
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        temporary = Wide(folder + "." + BaseName(target) + suffix);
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

// Finishes a temporary file that holds the complete new content: flushes and
// closes it, then moves it over the target. Removes it on any failure.
bool CommitTemporary(HANDLE file, const std::wstring& temporary, const std::string& target, std::string* reason) {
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
    if (ShouldFail("CreateFileW", reason)) return false;
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FailWithLastError(reason);
    // Devices and pipes ("CON", "\\.\pipe\...") are refused before any read.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        if (reason != nullptr) *reason = "Not a regular file";
        return false;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) > kReadWholeFileLimit) {
        ::CloseHandle(file);
        if (reason != nullptr) *reason = "File too large";
        return false;
    }
    if (size.QuadPart > 0) bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        if (ShouldFail("ReadFile", reason)) {
            ::CloseHandle(file);
            bytes.clear();
            return false;
        }
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(file);
            bytes.clear();
            return Fail(reason, error);
        }
        if (got == 0) break;
        // A file that grows while it is read stops at the same limit.
        if (bytes.size() + got > kReadWholeFileLimit) {
            ::CloseHandle(file);
            bytes.clear();
            if (reason != nullptr) *reason = "File too large";
            return false;
        }
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return true;
}

bool ReplaceFileWithBytes(const std::string& target, std::string_view bytes, std::string* reason) {
    std::wstring temporary;
    const HANDLE file = CreateTemporaryBeside(target, temporary, reason);
    if (file == INVALID_HANDLE_VALUE) return false;
    if (!WriteAll(file, bytes, reason)) {
        ::CloseHandle(file);
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return CommitTemporary(file, temporary, target, reason);
}

bool ReplaceFileWithCopy(const std::string& source, const std::string& target, std::string* reason) {
    // The files are small: the whole source is read first, so nothing is
    // created before it is known to be readable.
    std::string bytes;
    if (!ReadWholeFile(source, bytes, reason)) return false;
    return ReplaceFileWithBytes(target, bytes, reason);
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
