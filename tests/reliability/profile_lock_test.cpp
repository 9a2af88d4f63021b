// Didezuv's profile lock (a record lock on .parentlock) around a change: held
// from before the first read until both files are written, so that Didezuv
// cannot start in between; and each way the lock file may be found (read
// only, a folder, a FIFO, on a file system without record locks) either still
// tells a running Didezuv or lets the change go on, never waiting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "optimizer/preference_writer.h"
#include "optimizer/profile_change.h"
#include "optimizer/tweak_selection.h"
#include "platform/platform.h"
#include "reliability_support.h"

namespace zephrix {
namespace {

using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

std::string Block() { return ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or(""); }
std::string FileFor(SpeedMode mode) { return ComposeUserJs(mode, Block()); }

// What another process meets when it asks for Didezuv's lock now, as Didezuv
// does at its start (a write lock on the whole of .parentlock, never
// waiting). Asked from a child process: a descriptor of the lock file opened
// and closed here would end this process's own lock.
enum class Probe { kRefused, kTaken, kNoFile };
Probe ProbeLock(const fs::path& lockFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) ::_exit(2);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        ::_exit(::fcntl(fd, F_SETLK, &whole) == 0 ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code == 0 ? Probe::kRefused : code == 1 ? Probe::kTaken : Probe::kNoFile;
}

// Runs `work` in a child process with a time bound, as an ordinary user: run
// by the superuser (whom no permission stops), the child becomes "nobody",
// to whom `tree` is given first. Its exit status (`work`'s result), or -1
// when it ended by a signal (the bound included) or could not become nobody.
int InChildProcess(const fs::path& tree, const std::function<int()>& work, int seconds = 20) {
    const struct passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0) {
        if (nobody == nullptr) return -1;
        for (const auto& entry : fs::recursive_directory_iterator(tree)) {
            if (::lchown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return -1;
        }
        if (::lchown(tree.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(static_cast<unsigned>(seconds));
        if (nobody != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                                  ::setuid(nobody->pw_uid) != 0)) {
            ::_exit(125);
        }
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
    return WEXITSTATUS(status);
}

class ProfileLockTest : public ::testing::Test {
protected:
    test::AppdataTree tree_;
    fs::path userJs_ = tree_.MakeProfile();
    fs::path folder_ = userJs_.parent_path();
    fs::path lockFile_ = test::ProfileLockFile(folder_);

    void SetUp() override {
        WriteBytes(userJs_, FileFor(kSlow));
        WriteBytes(folder_ / "prefs.js", test::kPrefsJsAfterSlow);
    }

    // Slow to Fast, as the window and `zephrix optimize` make it.
    WriteResult OptimizeFast(ProfileChange& change) {
        ChangeRequest request;
        request.newUserJs = FileFor(kFast);
        Failure failure;
        return ChangeProfile(userJs_.string(), request, change, &failure);
    }
};

// What another process met at each rename of the change, and whether user.js
// was still the old one then.
struct AtRename {
    Probe probe;
    bool userJsOld;
};
fs::path probedLock;
fs::path probedUserJs;
std::string oldUserJs;
std::vector<AtRename> atRenames;
void ProbeAtRename(std::string_view operation) {
    if (operation != "rename") return;
    atRenames.push_back({ProbeLock(probedLock), ReadBytes(probedUserJs) == oldUserJs});
}

TEST_F(ProfileLockTest, NoOtherProcessTakesTheLockWhileTheFilesAreReplaced) {
    WriteBytes(lockFile_, "");
    ASSERT_EQ(ProbeLock(lockFile_), Probe::kTaken) << "nobody holds it before";
    probedLock = lockFile_;
    probedUserJs = userJs_;
    oldUserJs = ReadBytes(userJs_);
    atRenames.clear();
    platform::testing::SetCallHook(ProbeAtRename);
    ProfileChange change;
    const WriteResult result = OptimizeFast(change);
    platform::testing::SetCallHook(nullptr);
    ASSERT_EQ(result, WriteResult::kWritten);
    ASSERT_EQ(ReadBytes(userJs_), FileFor(kFast));
    ASSERT_FALSE(ReadBytes(folder_ / "prefs.js").empty());
    EXPECT_EQ(ReadBytes(folder_ / "prefs.js").find(test::kMaxTextRunLine), std::string::npos);

    // The record's pending entry, prefs.js, user.js, the record again.
    ASSERT_GE(atRenames.size(), 3u);
    for (std::size_t i = 0; i < atRenames.size(); ++i) {
        EXPECT_EQ(atRenames[i].probe, Probe::kRefused) << "rename " << i << " of " << atRenames.size();
    }
    // One of them is user.js's own: the last before which user.js was old.
    std::size_t userJsRename = atRenames.size();
    for (std::size_t i = 0; i < atRenames.size(); ++i) {
        if (atRenames[i].userJsOld) userJsRename = i;
    }
    ASSERT_LT(userJsRename, atRenames.size());
    EXPECT_TRUE(userJsRename + 1 == atRenames.size() || !atRenames[userJsRename + 1].userJsOld);
    EXPECT_EQ(atRenames[userJsRename].probe, Probe::kRefused) << "at the rename of user.js";

    // The change is over: Didezuv may start.
    EXPECT_EQ(ProbeLock(lockFile_), Probe::kTaken);
}

// A read-only lock file: Didezuv that holds it is still seen; with nobody
// holding it the change goes on (a write lock cannot be taken on it, and
// none is needed to see that nobody runs).
TEST_F(ProfileLockTest, AReadOnlyLockFileStillTellsARunningDidezuv) {
    WriteBytes(lockFile_, "");
    test::HeldProfileLock running(folder_);
    ASSERT_TRUE(running.Held());
    ASSERT_EQ(::chmod(lockFile_.c_str(), 0444), 0);
    const std::string folder = folder_.string();
    const std::string userJs = userJs_.string();
    const std::string fast = FileFor(kFast);
    // 1: the lock could not be opened for writing (as Didezuv's own user);
    // 2: held; 3: in use; 4: the change was refused for a running Didezuv.
    const int heldCode = InChildProcess(tree_.Root(), [&] {
        if (::access(lockFile_.c_str(), W_OK) == 0) return 1;
        platform::ProfileLock lock;
        if (platform::LockProfile(folder, lock) != platform::ProfileLockResult::kHeld || lock.Held()) return 2;
        if (!platform::ProfileInUse(folder)) return 3;
        ChangeRequest request;
        request.newUserJs = fast;
        ProfileChange change;
        Failure failure;
        if (ChangeProfile(userJs, request, change, &failure) != WriteResult::kFailed ||
            failure.kind != FailureKind::kRunning) {
            return 4;
        }
        return 0;
    });
    if (heldCode == -1 && ::geteuid() == 0 && ::getpwnam("nobody") == nullptr) GTEST_SKIP() << "no user 'nobody'";
    EXPECT_EQ(heldCode, 0);
    EXPECT_EQ(ReadBytes(userJs_), FileFor(kSlow));

    running.Release();
    const int freeCode = InChildProcess(tree_.Root(), [&] {
        platform::ProfileLock lock;
        if (platform::LockProfile(folder, lock) != platform::ProfileLockResult::kNoLock || lock.Held()) return 2;
        if (platform::ProfileInUse(folder)) return 3;
        ChangeRequest request;
        request.newUserJs = fast;
        ProfileChange change;
        Failure failure;
        return ChangeProfile(userJs, request, change, &failure) == WriteResult::kWritten ? 0 : 4;
    });
    EXPECT_EQ(freeCode, 0);
    EXPECT_EQ(ReadBytes(userJs_), FileFor(kFast));
}

// A folder or a FIFO where the lock file belongs is no lock: nobody can hold
// it, the change goes on at once (a FIFO is never opened to wait for a
// writer, not even one that may only be read), and nothing is made in its
// place.
TEST_F(ProfileLockTest, ALockFileThatIsNoPlainFileIsNoLockAndNeverWaits) {
    for (const mode_t fifo : {mode_t{0}, mode_t{0600}, mode_t{0444}}) {
        const std::string what = fifo == 0 ? "a folder" : fifo == 0600 ? "a FIFO of mode 0600" : "a FIFO of mode 0444";
        fs::remove_all(lockFile_);
        if (fifo != 0) {
            ASSERT_EQ(::mkfifo(lockFile_.c_str(), fifo), 0);
            ASSERT_EQ(::chmod(lockFile_.c_str(), fifo), 0);  // whatever the umask
        } else {
            fs::create_directory(lockFile_);
        }
        WriteBytes(userJs_, FileFor(kSlow));
        const std::string folder = folder_.string();
        const int code = InChildProcess(tree_.Root(), [&] {
            platform::ProfileLock lock;
            if (platform::LockProfile(folder, lock) != platform::ProfileLockResult::kNoLock || lock.Held()) return 2;
            if (platform::ProfileInUse(folder)) return 3;
            ProfileChange change;
            return OptimizeFast(change) == WriteResult::kWritten ? 0 : 4;
        });
        if (code == -1 && ::geteuid() == 0 && ::getpwnam("nobody") == nullptr) GTEST_SKIP() << "no user 'nobody'";
        EXPECT_EQ(code, 0) << what << " (-1: it waited, or ended by a signal)";
        EXPECT_EQ(ReadBytes(userJs_), FileFor(kFast)) << what;
        EXPECT_TRUE(fifo != 0 ? fs::is_fifo(lockFile_) : fs::is_directory(lockFile_)) << what;
    }
}

// Turns the system's record locks off for this process for the guard's life,
// as on a file system that has none.
struct NoRecordLocks {
    NoRecordLocks() { platform::testing::AllowRecordLocks(false); }
    ~NoRecordLocks() { platform::testing::AllowRecordLocks(true); }
    NoRecordLocks(const NoRecordLocks&) = delete;
    NoRecordLocks& operator=(const NoRecordLocks&) = delete;
};

// On a file system without record locks nobody can hold the lock: the lock
// is not taken (and not waited for), nobody is seen running, the change goes
// on.
TEST_F(ProfileLockTest, AFileSystemWithoutRecordLocksLetsTheChangeGoOn) {
    WriteBytes(lockFile_, "");
    {
        NoRecordLocks none;
        platform::ProfileLock lock;
        EXPECT_EQ(platform::LockProfile(folder_.string(), lock), platform::ProfileLockResult::kNoLock);
        EXPECT_FALSE(lock.Held());
        EXPECT_FALSE(platform::ProfileInUse(folder_.string()));
        ProfileChange change;
        EXPECT_EQ(OptimizeFast(change), WriteResult::kWritten);
        EXPECT_FALSE(change.running);
        EXPECT_EQ(ReadBytes(userJs_), FileFor(kFast));
    }
    // With record locks the same lock file is taken and held.
    platform::ProfileLock lock;
    EXPECT_EQ(platform::LockProfile(folder_.string(), lock), platform::ProfileLockResult::kTaken);
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(ProbeLock(lockFile_), Probe::kRefused);
}

}  // namespace
}  // namespace zephrix
