#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "platform/platform.h"

#ifdef _WIN32
#define ZEPHRIX_ENVIRONMENT _environ
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#define ZEPHRIX_ENVIRONMENT environ
#endif

namespace zephrix::test {

fs::path ProfileLockFile(const fs::path& profileFolder) {
#ifdef _WIN32
    return profileFolder / "parent.lock";
#else
    return profileFolder / ".parentlock";
#endif
}

HeldProfileLock::HeldProfileLock(const fs::path& profileFolder) {
    const fs::path file = ProfileLockFile(profileFolder);
    if (!fs::exists(file)) WriteBytes(file, "");
#ifdef _WIN32
    const HANDLE handle =
        ::CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "could not hold " << file;
        return;
    }
    handle_ = reinterpret_cast<long long>(handle);
    held_ = true;
#else
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(file.c_str(), O_RDWR);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
        char ignored = 0;
        // Holds the lock until the parent closes its end (or ends).
        while (::read(release[0], &ignored, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    handle_ = child;
    release_ = release[1];
    char answer = 'n';
    held_ = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    if (!held_) ADD_FAILURE() << "the child could not lock " << file;
#endif
}

HeldProfileLock::~HeldProfileLock() { Release(); }

void HeldProfileLock::Release() {
#ifdef _WIN32
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    if (release_ >= 0) ::close(release_);
    if (handle_ > 0) {
        int status = 0;
        ::waitpid(static_cast<pid_t>(handle_), &status, 0);
    }
    release_ = -1;
#endif
    handle_ = -1;
    held_ = false;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "could not write " << path;
}

std::vector<std::string> ListFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

fs::path DataFile(const std::string& relative) { return fs::path(ZEPHRIX_TEST_DATA_DIR) / relative; }

std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '/', platform::kSeparator);
    return path;
}

void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // The C runtime passes the change on to the process environment, which
    // the platform layer reads.
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

EnvironmentGuard::EnvironmentGuard(std::string name) : name_(std::move(name)) {
    if (const char* value = std::getenv(name_.c_str())) saved_ = value;
}

EnvironmentGuard::~EnvironmentGuard() {
    if (saved_) {
        SetEnvironment(name_, *saved_);
    } else {
        UnsetEnvironment(name_);
    }
}

void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

bool MakeReadOnly(const fs::path& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, error);
    return !error;
}

void MakeWritable(const fs::path& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                    fs::perms::others_read, fs::perm_options::replace, error);
}

bool RemoveLeftover(const fs::path& path) {
    std::error_code ignored;
    // A read-only file is one Windows will not delete.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove(path, ignored);
    return !fs::exists(path, ignored);
}

bool IsWritable(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

fs::path RunningProgram() {
#ifdef _WIN32
    return fs::path(_wpgmptr);
#else
    return fs::read_symlink("/proc/self/exe");
#endif
}

int RunShellCommand(const std::string& command) {
#ifdef _WIN32
    // cmd.exe drops the first and the last quote of its command line.
    return std::system(("\"" + command + "\"").c_str());
#else
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

std::string ShellQuote(const fs::path& path) {
#ifdef _WIN32
    return "\"" + fs::path(path).make_preferred().string() + "\"";
#else
    return "'" + path.string() + "'";
#endif
}

std::string ShellNullDevice() {
#ifdef _WIN32
    return "NUL";
#else
    return "/dev/null";
#endif
}

AppdataTree::AppdataTree() {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("zephrix-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    // Every variable named "appdata" in any case goes; the tree's APPDATA comes in.
    std::vector<std::string> names;
    for (char** entry = ZEPHRIX_ENVIRONMENT; *entry != nullptr; ++entry) {
        std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == "appdata") {
            savedEnvironment_.emplace_back(name, text.substr(name.size() + 1));
            names.push_back(name);
        }
    }
    for (const std::string& name : names) UnsetEnvironment(name);
    SetEnvironment("APPDATA", root_.string());
}

AppdataTree::~AppdataTree() {
    UnsetEnvironment("APPDATA");
    for (const auto& [name, value] : savedEnvironment_) SetEnvironment(name, value);
    std::error_code error;
    // Folders made read-only by a test must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(root_, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

fs::path AppdataTree::MakeProfile(const std::string& profile) {
    fs::create_directories(DidezuvFolder() / profile);
    WriteProfilesIni("[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=" +
                     profile + "\r\nDefault=1\r\n");
    return (DidezuvFolder() / profile / "user.js").make_preferred();
}

void AppdataTree::WriteProfilesIni(const std::string& content) {
    WriteBytes(DidezuvFolder() / "profiles.ini", content);
}

FaultSeamGuard::FaultSeamGuard() { platform::testing::FailNthCall(0); }
FaultSeamGuard::~FaultSeamGuard() { platform::testing::FailNthCall(0); }
void ArmFaultSeam(long n) { platform::testing::FailNthCall(n); }
long CountedCalls() { return platform::testing::CallsCounted(); }

const std::string kPrefsJsHeader =
    "// Didezuv Preferences\n"
    "\n"
    "/* Do not edit this file.\n"
    " * It is rewritten whenever Didezuv ends.\n"
    " */\n"
    "\n";

const std::string kPrefsJsUsersOwnLines =
    "user_pref(\"browser.startup.homepage\", \"https://example.org/?q=\\\"a\\\\b\\\"\");\n"
    "user_pref(\"print.print_footerleft\", \"&PT\");\n";

const std::string kPrefsJsUsersOwn = kPrefsJsHeader + kPrefsJsUsersOwnLines;

const std::string kPrefsJsAfterSlow = kPrefsJsHeader +
    "user_pref(\"browser.blink_allowed\", true);\n"
    "user_pref(\"browser.startup.homepage\", \"https://example.org/?q=\\\"a\\\\b\\\"\");\n"
    "user_pref(\"content.interrupt.parsing\", true);\n"
    "user_pref(\"content.max.tokenizing.time\", 3000000);\n"
    "user_pref(\"content.maxtextrun\", 8191);\n"
    "user_pref(\"didezuv.zephrix.speedmode\", 2);\n"
    "user_pref(\"network.http.max-connections\", 32);\n"
    "user_pref(\"print.print_footerleft\", \"&PT\");\n"
    "user_pref(\"ui.submenuDelay\", 65000);\n";

const std::string kMaxTextRunLine = "user_pref(\"content.maxtextrun\", 8191);\n";

std::string WithoutLine(std::string text, const std::string& line) {
    const std::size_t at = text.find(line);
    if (at != std::string::npos) text.erase(at, line.size());
    return text;
}

}  // namespace zephrix::test
