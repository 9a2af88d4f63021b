// The command-line tool run by the superuser on the profile of an ordinary
// user: whatever the user put in their folder (links, a folder swapped during
// the run, files of other users), the run does there only what the user could
// do, and what it leaves is the user's.

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "platform/platform.h"
#include "reliability_support.h"

namespace zephrix {
namespace {

using reliability::Differences;
using reliability::ProgramRun;
using reliability::RunProgram;
using reliability::Snapshot;
using reliability::TakeSnapshot;
using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

struct stat Status(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Gives every entry of the tree (links too) to the user.
void GiveTree(const fs::path& root, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(root.c_str(), uid, gid), 0) << root;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
    }
}

// A profile of the unprivileged user "nobody", made by the superuser, and a
// folder only the superuser may enter with a secret in it.
class ActingAsUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, who alone can act for another user";
        const struct passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || nobody->pw_uid == 0) GTEST_SKIP() << "the system has no unprivileged user 'nobody'";
        uid_ = nobody->pw_uid;
        gid_ = nobody->pw_gid;
        userJs_ = tree_.MakeProfile();
        profile_ = userJs_.parent_path();
        std::random_device random;
        secretFolder_ = fs::temp_directory_path() / ("zephrix-root-only-" + std::to_string(random()));
        fs::create_directory(secretFolder_);
        ASSERT_EQ(::chmod(secretFolder_.c_str(), 0700), 0);
        secret_ = secretFolder_ / "secret";
        WriteBytes(secret_, "root's secret");
        ASSERT_EQ(::chmod(secret_.c_str(), 0600), 0);
    }
    void TearDown() override {
        std::error_code error;
        if (!secretFolder_.empty()) fs::remove_all(secretFolder_, error);
    }

    void GiveToUser() { GiveTree(tree_.Root(), uid_, gid_); }
    std::vector<std::string> Environment() const { return {"APPDATA=" + tree_.Root().string()}; }
    ProgramRun Run(const std::vector<std::string>& arguments) const { return RunProgram(arguments, Environment()); }

    // A failed run: one line on standard error that says `says`, nothing
    // changed in the user's tree or in the root-only folder.
    void ExpectRefused(const std::vector<std::string>& arguments, const std::string& says) {
        const Snapshot before = TakeSnapshot(tree_.Root());
        const Snapshot secretBefore = TakeSnapshot(secretFolder_);
        const ProgramRun run = Run(arguments);
        ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::vector<std::string> lines = reliability::Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(says), std::string::npos) << lines[0];
        EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
        const Snapshot after = TakeSnapshot(tree_.Root());
        EXPECT_EQ(before, after) << Differences(before, after);
        const Snapshot secretAfter = TakeSnapshot(secretFolder_);
        EXPECT_EQ(secretBefore, secretAfter) << Differences(secretBefore, secretAfter);
        EXPECT_EQ(ReadBytes(secret_), "root's secret");
    }

    AppdataTree tree_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    fs::path userJs_;
    fs::path profile_;
    fs::path secretFolder_;
    fs::path secret_;
};

// Files the run makes where there were none are the user's.
TEST_F(ActingAsUserTest, NewFilesBelongToTheUser) {
    GiveToUser();
    ProgramRun run = Run({"optimize", "--mode", "slow"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    run = Run({"backup", "--yes"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    for (const fs::path& file : {userJs_, profile_ / "user.def"}) {
        const struct stat info = Status(file);
        EXPECT_EQ(info.st_uid, uid_) << file;
        EXPECT_EQ(info.st_gid, gid_) << file;
    }
}

// A link the user made to a file they may not read gives them nothing.
TEST_F(ActingAsUserTest, ALinkToAFileOnlyTheSuperuserMayReadIsRefused) {
    struct Case {
        const char* name;
        const char* link;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"restore from a user.def that links to it", "user.def", {"restore"}},
        {"backup of a user.js that links to it", "user.js", {"backup", "--yes"}},
        {"optimize of a user.js that links to it", "user.js", {"optimize", "--mode", "fast"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(profile_ / "user.js");
        fs::remove(profile_ / "user.def");
        if (std::string(c.link) != "user.js") WriteBytes(userJs_, "the user's own\r\n");
        fs::create_symlink(secret_, profile_ / c.link);
        GiveToUser();
        ExpectRefused(c.arguments, "ermission denied");
    }
}

// A user.js or user.def that the user keeps elsewhere (a dotfiles folder) and
// links into the profile is written through: the link stays, the file it
// links to gets the new bytes and stays the user's.
TEST_F(ActingAsUserTest, ALinkToTheUsersOwnFileIsWrittenThrough) {
    const fs::path dotfiles = tree_.Root() / "dotfiles";
    fs::create_directory(dotfiles);
    WriteBytes(dotfiles / "user.js", "user_pref(\"mine\", 1);\r\n");
    WriteBytes(dotfiles / "user.def", "old backup\r\n");
    fs::create_symlink(dotfiles / "user.js", userJs_);
    fs::create_symlink(dotfiles / "user.def", profile_ / "user.def");
    GiveToUser();
    ProgramRun run = Run({"backup", "--yes"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    EXPECT_EQ(ReadBytes(dotfiles / "user.def"), "user_pref(\"mine\", 1);\r\n");
    run = Run({"optimize", "--mode", "slow"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    for (const char* name : {"user.js", "user.def"}) {
        EXPECT_TRUE(fs::is_symlink(profile_ / name)) << name;
        const struct stat info = Status(dotfiles / name);
        EXPECT_EQ(info.st_uid, uid_) << name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    }
    EXPECT_TRUE(ReadBytes(dotfiles / "user.js").ends_with("user_pref(\"didezuv.zephrix.speedmode\", 2);"));
}

// A link to a file of another user (even one the user may write), or to no
// file at all, is refused with one line, and nothing changes.
TEST_F(ActingAsUserTest, ALinkToAnotherUsersFileOrToNothingIsRefused) {
    const fs::path elsewhere = tree_.Root() / "elsewhere";
    fs::create_directory(elsewhere);
    WriteBytes(elsewhere / "theirs.js", "theirs\r\n");
    WriteBytes(userJs_, "the user's own\r\n");
    fs::create_symlink(elsewhere / "theirs.js", profile_ / "user.def");
    GiveToUser();
    ASSERT_EQ(::chown((elsewhere / "theirs.js").c_str(), uid_ - 1, gid_), 0);
    ASSERT_EQ(::chmod((elsewhere / "theirs.js").c_str(), 0666), 0);
    ExpectRefused({"backup", "--yes"}, "another owner");

    fs::remove(profile_ / "user.def");
    fs::remove(userJs_);
    fs::create_symlink(elsewhere / "theirs.js", userJs_);
    ASSERT_EQ(::lchown(userJs_.c_str(), uid_, gid_), 0);
    WriteBytes(profile_ / "user.def", "backup\r\n");
    ASSERT_EQ(::chown((profile_ / "user.def").c_str(), uid_, gid_), 0);
    ExpectRefused({"restore"}, "another owner");

    fs::remove(userJs_);
    fs::create_symlink(elsewhere / "gone.js", userJs_);
    ASSERT_EQ(::lchown(userJs_.c_str(), uid_, gid_), 0);
    ExpectRefused({"restore"}, "does not exist");
}

// A profile folder that belongs to neither the superuser nor the user the run
// acts for is refused.
TEST_F(ActingAsUserTest, AProfileFolderOfYetAnotherUserIsRefused) {
    WriteBytes(userJs_, "theirs\r\n");
    GiveToUser();
    const uid_t other = uid_ - 1;
    ASSERT_EQ(::chown(profile_.c_str(), other, gid_), 0);
    ASSERT_EQ(::chown(userJs_.c_str(), other, gid_), 0);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"optimize"}, {"backup", "--yes"}, {"restore"}}) {
        ExpectRefused(arguments, "belongs to");
    }
}

// A --profile path that passes through a link of the user to a folder only
// the superuser may enter is worked on as the user: nothing lands there.
TEST_F(ActingAsUserTest, APathThroughTheUsersLinkIsWorkedOnAsTheUser) {
    fs::create_directory(secretFolder_ / "profile");
    fs::create_symlink(secretFolder_, tree_.Root() / "link");
    GiveToUser();
    const std::string profile = (tree_.Root() / "link" / "profile").string();
    ExpectRefused({"optimize", "--profile", profile}, profile);
    EXPECT_FALSE(fs::exists(secretFolder_ / "profile" / "user.js"));
}

// The user swaps the profile folder for a link to the root-only folder and
// back, again and again, while the run writes: nothing ever lands there.
TEST_F(ActingAsUserTest, AFolderSwappedDuringTheRunGivesNothing) {
    const fs::path real = profile_.parent_path() / "real";
    const fs::path link = profile_.parent_path() / "link";
    fs::rename(profile_, real);
    fs::create_symlink(secretFolder_, link);
    fs::create_symlink(real, profile_);
    GiveToUser();
    const pid_t swapper = ::fork();
    if (swapper == 0) {
        // The user's side: as the user, swap the profile's name between the
        // real folder and the link, as fast as it goes.
        if (::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(2);
        const fs::path next = profile_.parent_path() / "next";
        for (;;) {
            ::symlink(secretFolder_.c_str(), next.c_str());
            ::rename(next.c_str(), profile_.c_str());
            ::symlink(real.c_str(), next.c_str());
            ::rename(next.c_str(), profile_.c_str());
        }
    }
    ASSERT_GT(swapper, 0);
    for (int i = 0; i < 60; ++i) {
        const char* mode = i % 2 == 0 ? "fast" : "slow";
        const ProgramRun run = Run({i % 3 == 2 ? "backup" : "optimize", i % 3 == 2 ? "--yes" : "--mode", mode});
        EXPECT_TRUE(run.exited) << "ended by signal " << run.status;
    }
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(secretFolder_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"secret"});
    EXPECT_EQ(ReadBytes(secret_), "root's secret");
}

}  // namespace
}  // namespace zephrix

namespace zephrix {
namespace {

namespace fs = std::filesystem;
using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;

// The output of a shell command, and whether it succeeded.
bool CommandOutput(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    return ::pclose(pipe) == 0;
}

// The file's access control list as getfacl writes it, without its header.
std::string AccessList(const fs::path& path) {
    std::string listing;
    EXPECT_TRUE(CommandOutput("getfacl -cp " + test::ShellQuote(path) + " 2>&1", listing)) << listing;
    return listing;
}

bool SetAccessList(const std::string& arguments, const fs::path& path) {
    std::string output;
    return CommandOutput("setfacl " + arguments + " " + test::ShellQuote(path) + " 2>&1", output);
}

// Whether the user `uid` may open the file for reading (asked in a child
// that becomes that user).
bool UserMayRead(uid_t uid, gid_t gid, const fs::path& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(::access(path.c_str(), R_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Skips the test where the tools or the file system have no access lists.
class AccessListTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string output;
        if (!CommandOutput("command -v setfacl getfacl", output)) GTEST_SKIP() << "setfacl and getfacl (package acl) are missing";
        userJs_ = tree_.MakeProfile();
        WriteBytes(userJs_, "old\r\n");
        ASSERT_EQ(::chmod(userJs_.c_str(), 0640), 0);
        if (!SetAccessList("-m u:nobody:---", userJs_)) GTEST_SKIP() << "this file system keeps no access lists";
        const struct passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) GTEST_SKIP() << "the system has no user 'nobody'";
        nobodyUid_ = nobody->pw_uid;
        nobodyGid_ = nobody->pw_gid;
    }
    AppdataTree tree_;
    fs::path userJs_;
    uid_t nobodyUid_ = 0;
    gid_t nobodyGid_ = 0;
};

// An entry that denies one user stays on user.js after optimize and is on the
// backup too; the user still cannot read either.
TEST_F(AccessListTest, AnEntryThatDeniesAUserIsKept) {
    // Every folder on the way may be searched by everyone; a plain file of
    // the same mode shows that the user could read it without the entry.
    for (fs::path folder = userJs_.parent_path(); folder != tree_.Root().parent_path(); folder = folder.parent_path()) {
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0) << folder;
    }
    const fs::path plain = userJs_.parent_path() / "plain";
    WriteBytes(plain, "x");
    ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(UserMayRead(nobodyUid_, nobodyGid_, plain));
    }
    const std::string before = AccessList(userJs_);
    ASSERT_NE(before.find("user:nobody:---"), std::string::npos) << before;
    ASSERT_EQ(::chmod(userJs_.c_str(), 0644), 0);  // others may read, nobody may not
    const std::string open = AccessList(userJs_);
    BuildMiscTweakBlock("true:false:true:false:false:false:65000");
    ASSERT_TRUE(ApplySpeedMode(kSlow));
    EXPECT_EQ(AccessList(userJs_), open);
    // Optimize kept the user's own file as user.def already: the backup
    // overwrites it with a copy of the new user.js.
    ASSERT_EQ(BackupPreferenceFile(userJs_.string(), [](const Message&) { return MessageAnswer::Yes; }),
              BackupResult::Copied);
    const fs::path userDef = userJs_.parent_path() / "user.def";
    EXPECT_EQ(AccessList(userDef), open);
    if (::geteuid() == 0) {
        EXPECT_FALSE(UserMayRead(nobodyUid_, nobodyGid_, userJs_));
        EXPECT_FALSE(UserMayRead(nobodyUid_, nobodyGid_, userDef));
    }
}

// A default list on the folder, which a new file inherits, does not widen the
// file that takes user.js's place.
TEST_F(AccessListTest, TheFoldersDefaultListDoesNotWidenAReplacedFile) {
    const fs::path profile = userJs_.parent_path();
    ASSERT_TRUE(SetAccessList("-m d:u:nobody:rw,d:o:r", profile));
    WriteBytes(userJs_, "private\r\n");
    ASSERT_TRUE(SetAccessList("-b", userJs_));
    ASSERT_EQ(::chmod(userJs_.c_str(), 0600), 0);
    const std::string before = AccessList(userJs_);
    for (const bool unnamed : {true, false}) {
        const reliability::TemporaryWay way(unnamed);
        BuildMiscTweakBlock(unnamed ? "true:false:true:false:false:false:65000" : "true:true:true:false:false:false:65000");
        ASSERT_TRUE(ApplySpeedMode(unnamed ? kFast : kMedium));
        EXPECT_EQ(AccessList(userJs_), before) << (unnamed ? "unnamed" : "named");
    }
}

// The clean-up of stale temporary files takes only files of the user the
// program runs as that have no other name: in a folder shared with others
// (a sticky /tmp, any folder --profile names) another user's file of the same
// name, or a second name of a file kept elsewhere, stays.
TEST(StaleTemporaryTest, OnlyOurOwnFilesWithOneNameGo) {
    AppdataTree tree;
    const fs::path folder = tree.Root();
    const auto make = [&](const std::string& name) {
        WriteBytes(folder / name, "partial");
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    make(".zx1a2b");  // ours: goes
    make(".zx3c4d");  // a second name of "kept"
    fs::create_hard_link(folder / ".zx3c4d", folder / "kept");
    std::vector<std::string> expected{".zx3c4d", "kept", "user.js"};
    if (::geteuid() == 0) {
        if (const struct passwd* nobody = ::getpwnam("nobody"); nobody != nullptr && nobody->pw_uid != 0) {
            make(".zx5e6f");  // another user's
            ASSERT_EQ(::chown((folder / ".zx5e6f").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
            expected.insert(expected.begin() + 1, ".zx5e6f");
        }
    }
    ASSERT_TRUE(platform::ReplaceFileWithBytes((folder / "user.js").string(), "new", nullptr));
    EXPECT_EQ(test::ListFolder(folder), expected);
    EXPECT_EQ(ReadBytes(folder / "kept"), "partial");
}

}  // namespace
}  // namespace zephrix
