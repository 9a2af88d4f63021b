#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zephrix::test {

namespace fs = std::filesystem;

// Reads a file's bytes; empty when it cannot be read.
std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> ListFolder(const fs::path& folder);
// A file of tests/data.
fs::path DataFile(const std::string& relative);
// A path written with "/" in the system's own separator.
std::string Native(std::string path);

// The process environment, the same way on every system.
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// Sets or unsets one environment variable for the guard's life, then puts
// back what was there: the old value, or no variable at all.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::string name);
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
    void Set(const std::string& value) { SetEnvironment(name_, value); }
    void Unset() { UnsetEnvironment(name_); }

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Takes the write permission away (the read-only attribute on Windows).
bool MakeReadOnly(const fs::path& path);
// Gives the write permission back.
void MakeWritable(const fs::path& path);
// Removes a file an earlier run left, read-only or not; true when it is gone.
bool RemoveLeftover(const fs::path& path);
// True when the file may be written (no read-only attribute on Windows).
bool IsWritable(const fs::path& path);

// The path of the running test program.
fs::path RunningProgram();
// Runs a command line through the system's shell; its exit status, or -1.
int RunShellCommand(const std::string& command);
// A path quoted for that shell.
std::string ShellQuote(const fs::path& path);
// The shell's name for "no input".
std::string ShellNullDevice();

// Makes the file-system calls fail one at a time. `reset` puts the files
// back, `run` runs the operation; `run` is run once with no failure to count
// its calls, then once for each of them with that call failing (after
// `reset` each time), and `check(n, result)` judges each of those runs. The
// seam is disarmed again whatever happens. Returns the number of calls.
template <typename Result>
long FailEachCallInTurn(const std::function<void()>& reset, const std::function<Result()>& run,
                        const std::function<void(long n, const Result& result)>& check);

// Disarms the fault-injection seam when it goes out of scope.
struct FaultSeamGuard {
    FaultSeamGuard();
    ~FaultSeamGuard();
    FaultSeamGuard(const FaultSeamGuard&) = delete;
    FaultSeamGuard& operator=(const FaultSeamGuard&) = delete;
};

// prefs.js as Didezuv leaves it after it ran with our Slow user.js (the
// window's first tweaks): our values sorted among the user's own settings
// (two strings with escapes), under Didezuv's header.
extern const std::string kPrefsJsHeader;
extern const std::string kPrefsJsAfterSlow;
// The same without a value of ours: the user's own lines alone.
extern const std::string kPrefsJsUsersOwn;
// Its line of content.maxtextrun, which only Slow gives.
extern const std::string kMaxTextRunLine;
// The text without the first occurrence of `line`.
std::string WithoutLine(std::string text, const std::string& line);

// Holds Didezuv's lock on a profile folder, as a running Didezuv does, for
// the object's life: on POSIX systems a child process takes the fcntl write
// lock on ".parentlock" (a lock of this process would not keep this process
// out); on Windows "parent.lock" is kept open with no sharing (which keeps
// every other open out, this process's own included). The lock file is made
// when it is not there; when the holder ends, the file stays behind, as
// after a crash of Didezuv.
class HeldProfileLock {
public:
    explicit HeldProfileLock(const fs::path& profileFolder);
    ~HeldProfileLock();
    HeldProfileLock(const HeldProfileLock&) = delete;
    HeldProfileLock& operator=(const HeldProfileLock&) = delete;
    bool Held() const { return held_; }
    // Ends the holder now: the profile is free again.
    void Release();

private:
    bool held_ = false;
    long long handle_ = -1;  // the child's pid, or the open HANDLE
    int release_ = -1;       // the pipe whose end lets the child go
};

// The lock file that HeldProfileLock uses on this system.
fs::path ProfileLockFile(const fs::path& profileFolder);

// A throwaway "appdata" tree for one test: sets APPDATA to a new temporary
// folder for the test's life and gives back the old environment after it.
class AppdataTree {
public:
    AppdataTree();
    ~AppdataTree();
    AppdataTree(const AppdataTree&) = delete;
    AppdataTree& operator=(const AppdataTree&) = delete;

    const fs::path& Root() const { return root_; }
    fs::path DidezuvFolder() const { return root_ / "Mozilla" / "Didezuv"; }
    // Makes the Didezuv folder, a profiles.ini naming `profile` in
    // [Profile0] and the profile folder. Returns the preference file path.
    fs::path MakeProfile(const std::string& profile = "Profiles/abcd1234.default");
    void WriteProfilesIni(const std::string& content);

private:
    fs::path root_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
};

void ArmFaultSeam(long n);
long CountedCalls();

template <typename Result>
long FailEachCallInTurn(const std::function<void()>& reset, const std::function<Result()>& run,
                        const std::function<void(long n, const Result& result)>& check) {
    FaultSeamGuard guard;
    reset();
    ArmFaultSeam(0);
    run();
    const long calls = CountedCalls();
    for (long n = 1; n <= calls; ++n) {
        reset();
        ArmFaultSeam(n);
        const Result result = run();
        ArmFaultSeam(0);
        check(n, result);
    }
    return calls;
}

}  // namespace zephrix::test
