// Who may read a written file, what a write leaves in the folder when it is
// ended by a signal or was killed long ago, and paths at the system's limit.
// Every write is tried both ways the platform writes: through an unnamed
// temporary file (where the file system offers one) and through a named one.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "platform/platform.h"
#include "reliability_support.h"

namespace zephrix {
namespace {

using reliability::TemporaryWay;
using test::AppdataTree;
using test::ListFolder;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

// Sets the umask for one test and gives the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

const char* WayName(bool unnamed) { return unnamed ? "unnamed temporary file" : "named temporary file"; }

struct stat Status(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t Mode(const fs::path& path) { return Status(path).st_mode & 07777; }

void SetMode(const fs::path& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

// A replaced file keeps the permissions of the old one for group and others,
// its owner may read and write it; a new file gets the default of the umask.
TEST(FileAccessTest, AReplacedFileIsNeverMoreReadableThanTheOldOne) {
    constexpr int kNoFile = -1;
    struct Case {
        const char* name;
        int oldMode;
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {"private stays private", 0600, 022, 0600},
        {"private stays private under umask 000", 0600, 000, 0600},
        {"group may read", 0640, 077, 0640},
        {"everyone may write, as before", 0666, 022, 0666},
        {"read-only: its owner may write again", 0444, 022, 0644},
        {"write-only: its owner may read", 0200, 022, 0600},
        {"no special bits", 06755, 022, 0755},
        {"new file, umask 022", kNoFile, 022, 0644},
        {"new file, umask 077", kNoFile, 077, 0600},
        {"new file, umask 000", kNoFile, 000, 0666},
    };
    for (const bool unnamed : {true, false}) {
        TemporaryWay way(unnamed);
        for (const Case& c : cases) {
            AppdataTree tree;
            const fs::path target = tree.Root() / "user.js";
            if (c.oldMode != kNoFile) {
                WriteBytes(target, "old");
                SetMode(target, static_cast<mode_t>(c.oldMode));
            }
            Umask mask(c.umask);
            Failure reason;
            ASSERT_TRUE(platform::ReplaceFileWithBytes(target.string(), "new", &reason)) << c.name << ": " << reason.Describe();
            EXPECT_EQ(ReadBytes(target), "new") << c.name;
            EXPECT_EQ(Mode(target), c.expected) << c.name << ", " << WayName(unnamed) << std::oct << ": 0"
                                                << Mode(target);
            EXPECT_EQ(ListFolder(tree.Root()), std::vector<std::string>{"user.js"}) << c.name;
        }
    }
}

// The backup holds what user.js holds and gets its permissions, also over an
// older backup that was more open; restore keeps those of user.js.
TEST(FileAccessTest, BackupTakesThePermissionsOfUserJsAndRestoreKeepsThem) {
    for (const bool unnamed : {true, false}) {
        TemporaryWay way(unnamed);
        AppdataTree tree;
        const fs::path userJs = tree.MakeProfile();
        const fs::path userDef = userJs.parent_path() / "user.def";
        Umask mask(000);
        WriteBytes(userJs, "private");
        SetMode(userJs, 0600);
        ASSERT_EQ(BackupPreferenceFile(userJs.string(), nullptr), BackupResult::Copied);
        EXPECT_EQ(Mode(userDef), 0600u) << WayName(unnamed);

        SetMode(userJs, 0640);
        SetMode(userDef, 0666);
        ASSERT_EQ(BackupPreferenceFile(userJs.string(), [](const Message&) { return MessageAnswer::Yes; }),
                  BackupResult::Copied);
        EXPECT_EQ(Mode(userDef), 0640u) << WayName(unnamed);

        SetMode(userDef, 0604);
        SetMode(userJs, 0600);
        ASSERT_TRUE(RestorePreferenceFile(userJs.string(), nullptr));
        EXPECT_EQ(Mode(userJs), 0600u) << WayName(unnamed);
        EXPECT_EQ(ReadBytes(userJs), "private");
    }
}

// Run by the superuser for another user, the files stay the user's.
TEST(FileAccessTest, ARunAsTheSuperuserLeavesTheFilesToTheirOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file away";
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65534;
    for (const bool unnamed : {true, false}) {
        TemporaryWay way(unnamed);
        AppdataTree tree;
        const fs::path userJs = tree.MakeProfile();
        WriteBytes(userJs, "theirs");
        ASSERT_EQ(::chown(userJs.c_str(), kUser, kGroup), 0);
        SetMode(userJs, 0600);
        BuildMiscTweakBlock("true:false:true:false:false:false:65000");
        ASSERT_TRUE(ApplySpeedMode(kSlow));
        // Optimize kept the user's own file as user.def already, as theirs;
        // the backup overwrites it with a copy of the new user.js.
        ASSERT_EQ(BackupPreferenceFile(userJs.string(), [](const Message&) { return MessageAnswer::Yes; }),
                  BackupResult::Copied);
        for (const fs::path& file : {userJs, userJs.parent_path() / "user.def"}) {
            const struct stat info = Status(file);
            EXPECT_EQ(info.st_uid, kUser) << file << ", " << WayName(unnamed);
            EXPECT_EQ(info.st_gid, kGroup) << file << ", " << WayName(unnamed);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << file << ", " << WayName(unnamed);
        }
    }
}

// Temporary files that killed writes left behind go at the next write in that
// folder once they are an hour old; everything else stays.
TEST(TemporaryFilesTest, StaleOnesOfOurOwnAreRemovedAndNothingElse) {
    AppdataTree tree;
    const fs::path folder = tree.Root();
    const auto make = [&](const std::string& name, std::chrono::minutes age) {
        WriteBytes(folder / name, "partial");
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - age);
    };
    using std::chrono::minutes;
    make(".zx1a2b", minutes(61));               // ours, user.js's length
    make(".zx1a2b3", minutes(24 * 60));         // ours, user.def's length
    make(".user.js.0123456789ab.tmp", minutes(120));   // ours, the older form
    make(".zx9f9f", minutes(50));               // another write may still be running
    make(".user.def.0123456789ab.tmp", minutes(120));  // the older form, another file's
    make(".zxZZZZ", minutes(120));              // not hex
    make(".zx12", minutes(120));                // too short
    make(".zx1a2b3c4d5e6f7", minutes(120));     // too long
    make("notes.txt", minutes(120));
    fs::create_directory(folder / ".zxabcd");   // a folder
    fs::last_write_time(folder / ".zxabcd", fs::file_time_type::clock::now() - minutes(120));
    fs::create_symlink("notes.txt", folder / ".zxabce");  // a link
    const fs::path userJs = folder / "user.js";

    ASSERT_TRUE(platform::ReplaceFileWithBytes(userJs.string(), "new", nullptr));
    EXPECT_EQ(ListFolder(folder), (std::vector<std::string>{".user.def.0123456789ab.tmp", ".zx12", ".zx1a2b3c4d5e6f7",
                                                             ".zx9f9f", ".zxZZZZ", ".zxabcd", ".zxabce", "notes.txt",
                                                             "user.js"}));
    EXPECT_EQ(ReadBytes(folder / "notes.txt"), "partial");
}

// The path of a directory (PATH_MAX - 1 characters at most) whose entries
// `name` have paths of exactly `length` characters.
fs::path FolderForPathLength(const fs::path& root, std::size_t length, const std::string& name) {
    std::string path = root.string();
    const std::size_t folderLength = length - name.size() - 1;
    while (path.size() < folderLength) {
        const std::size_t left = folderLength - path.size() - 1;
        // No piece shorter than two characters, none longer than 200.
        std::size_t piece = left > 202 ? 200 : left;
        if (left > 200 && left < 203) piece = left - 3;
        path += "/" + std::string(piece, 'd');
    }
    EXPECT_EQ(path.size(), folderLength);
    fs::create_directories(path);
    return path;
}

// A path the system accepts for user.js it accepts for the temporary file too:
// the temporary name is never longer than the file's own.
TEST(TemporaryFilesTest, APathAtTheSystemsLimitCanBeWritten) {
    for (const bool unnamed : {true, false}) {
        TemporaryWay way(unnamed);
        AppdataTree tree;
        // prefs.def, two characters longer, is at the limit itself.
        const fs::path folder = FolderForPathLength(tree.Root(), PATH_MAX - 3, "user.js");
        const std::string userJs = (folder / "user.js").string();
        ASSERT_EQ(userJs.size(), static_cast<std::size_t>(PATH_MAX - 3));
        Failure reason;
        EXPECT_TRUE(platform::ReplaceFileWithBytes(userJs, "new", &reason)) << WayName(unnamed) << ": " << reason.Describe();
        Failure failure;
        EXPECT_EQ(BackupPreferenceFile(userJs, nullptr, &failure), BackupResult::Copied) << failure.Describe();
        EXPECT_TRUE(RestorePreferenceFile(userJs, nullptr, &failure)) << failure.Describe();
        EXPECT_EQ(ListFolder(folder), (std::vector<std::string>{"user.def", "user.js"}));
    }
}

// A Didezuv folder or profiles.ini whose path is past the system's limit is
// reported with the system's reason, not as missing.
TEST(TemporaryFilesTest, APathPastTheLimitSaysWhyNotThatTheFileIsMissing) {
    AppdataTree tree;
    const std::string didezuv = "/Mozilla/Didezuv";
    // profiles.ini is past the limit, its folder is not.
    const fs::path appdata = FolderForPathLength(tree.Root(), PATH_MAX - 1 - 1, "x" + didezuv);
    fs::create_directories(appdata.string() + didezuv);
    test::SetEnvironment("APPDATA", appdata.string());
    ASSERT_TRUE(DidezuvFolderExists());
    std::string reason = MissingProfileReason();
    EXPECT_NE(reason.find("File name too long"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("does not exist"), std::string::npos) << reason;

    // The Didezuv folder itself is past the limit.
    test::SetEnvironment("APPDATA", appdata.string() + didezuv + "/" + std::string(40, 'x'));
    reason = MissingProfileReason();
    EXPECT_NE(reason.find("File name too long"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("does not exist"), std::string::npos) << reason;
}

// The signal and the step at which the child process raises it.
int signalToRaise = 0;
const char* stepToRaiseAt = "";
void RaiseAtStep(std::string_view step) {
    if (step == stepToRaiseAt) ::raise(signalToRaise);
}

// Runs `write` in a child process that raises `signal` at the first file-system
// call named `step`. Returns the child's wait status.
template <typename Write>
int RunSignalledWrite(int signal, const char* step, bool unnamed, Write write) {
    const pid_t child = ::fork();
    if (child == 0) {
        platform::testing::AllowUnnamedTemporaryFiles(unnamed);
        signalToRaise = signal;
        stepToRaiseAt = step;
        platform::testing::SetCallHook(RaiseAtStep);
        write();
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
}

// SIGINT, SIGTERM or SIGHUP in the middle of a write: the process ends as the
// signal asks, the temporary file is gone and the old files keep their bytes.
// Once the new file is complete and only its name is to change, the signal
// waits for that one step: the new file is then in place, whole.
TEST(TemporaryFilesTest, AnEndingSignalRemovesTheTemporaryFile) {
    struct Step {
        const char* operation;
        const char* step;
        bool unnamed;
        bool replaced;
    };
    const Step steps[] = {
        {"optimize", "write", false, false},  {"optimize", "fsync", false, false},
        {"optimize", "rename", false, true},  {"optimize", "write", true, false},
        {"optimize", "link", true, true},     {"optimize", "rename", true, true},
        {"backup", "read", false, false},     {"backup", "fsync", false, false},
        {"backup", "read", true, false},      {"restore", "fchmod", false, false},
    };
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const Step& s : steps) {
            const std::string what = std::string(::strsignal(signal)) + " at " + s.step + " of " + s.operation +
                                     ", " + WayName(s.unnamed);
            AppdataTree tree;
            const fs::path userJs = tree.MakeProfile();
            const fs::path userDef = userJs.parent_path() / "user.def";
            // Ours, of the same mode: no copy of it is kept, no record changes,
            // and the first file written is user.js.
            const std::string oldUserJs = ComposeUserJs(kFast, *ComposeMiscTweakBlock("false:true:true:false:true:true:250"));
            WriteBytes(userJs, oldUserJs);
            WriteBytes(userDef, "old user.def");
            const char* const selection = "true:false:true:false:false:false:65000";
            ASSERT_TRUE(BuildMiscTweakBlock(selection));
            const std::string operation = s.operation;
            const int status = RunSignalledWrite(signal, s.step, s.unnamed, [&] {
                if (operation == "optimize") ApplySpeedMode(kFast);
                if (operation == "backup") {
                    BackupPreferenceFile(userJs.string(), [](const Message&) { return MessageAnswer::Yes; });
                }
                if (operation == "restore") RestorePreferenceFile(userJs.string(), nullptr);
            });
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << what << ": status " << status;
            EXPECT_EQ(ListFolder(userJs.parent_path()), (std::vector<std::string>{"user.def", "user.js"})) << what;
            std::string expectedJs = oldUserJs;
            std::string expectedDef = "old user.def";
            if (s.replaced && operation == "optimize") {
                expectedJs = ComposeUserJs(kFast, *ComposeMiscTweakBlock(selection));
            }
            EXPECT_EQ(ReadBytes(userJs), expectedJs) << what;
            EXPECT_EQ(ReadBytes(userDef), expectedDef) << what;
        }
    }
}

}  // namespace
}  // namespace zephrix
