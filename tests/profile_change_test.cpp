// Replacing user.js with what goes with it: Didezuv's profile lock, our old
// values taken back out of prefs.js, a user.js of the user's own kept as
// user.def, links written through, a profile recorded with its whole path.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_change.h"
#include "optimizer/profile_locator.h"
#include "optimizer/tweak_selection.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

using test::kMaxTextRunLine;
using test::kPrefsJsAfterSlow;

std::string Block() { return ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or(""); }
std::string FileFor(SpeedMode mode) { return ComposeUserJs(mode, Block()); }

class ProfileChangeTest : public ::testing::Test {
protected:
    AppdataTree tree;
    fs::path userJs = tree.MakeProfile("Profiles/abcd1234.default");
    fs::path folder = userJs.parent_path();
    fs::path prefsJs = folder / "prefs.js";
    fs::path userDef = folder / "user.def";

    WriteResult Optimize(SpeedMode mode, ProfileChange& change, Failure* failure = nullptr,
                         bool force = false) {
        return WritePreferenceFile(mode, userJs.string(), Block(), failure, &change, WriteOptions{force, false});
    }
};

// Slow, Didezuv runs and ends, then Fast: content.maxtextrun, which Fast does
// not give, leaves prefs.js; every other byte stays, the user's string with
// its escapes included.
TEST_F(ProfileChangeTest, OptimizeTakesBackWhatTheNewUserJsNoLongerGives) {
    WriteBytes(userJs, FileFor(kSlow));
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kFast));
    EXPECT_EQ(ReadBytes(prefsJs), test::WithoutLine(kPrefsJsAfterSlow, kMaxTextRunLine));
    EXPECT_EQ(change.removedFromPrefsJs, std::vector<std::string>{"user_pref(\"content.maxtextrun\", 8191);"});
    EXPECT_FALSE(change.prefsJsFailure);
    EXPECT_FALSE(change.running);
    EXPECT_TRUE(change.keptUserJsAs.empty());
    EXPECT_EQ(test::ListFolder(folder), (std::vector<std::string>{"prefs.js", "user.js"}));
}

// Restore to the user's own user.def: all of our values that Didezuv copied
// leave prefs.js, the user's own setting stays.
TEST_F(ProfileChangeTest, RestoreTakesBackEveryValueOfOurs) {
    const std::string own = "user_pref(\"browser.startup.homepage\", \"https://example.org/\\\"q\\\"\");\r\n";
    WriteBytes(userJs, FileFor(kSlow));
    WriteBytes(userDef, own);
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    std::vector<Message> shown;
    ProfileChange change;
    ASSERT_TRUE(RestorePreferenceFile(
        userJs.string(), [&](const Message& m) { shown.push_back(m); return MessageAnswer::Ok; }, nullptr, &change));
    EXPECT_EQ(ReadBytes(userJs), own);
    EXPECT_EQ(ReadBytes(prefsJs), test::kPrefsJsUsersOwn);
    EXPECT_EQ(change.removedFromPrefsJs.size(), 7u);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Your settings has been restored successfuly");
}

// Nothing leaves: prefs.js is only read, its time included; a missing one
// is normal and none is made.
TEST_F(ProfileChangeTest, PrefsJsIsRewrittenOnlyWhenALineLeaves) {
    WriteBytes(userJs, FileFor(kFast));
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    // Whole seconds: every file system keeps them exactly.
    const auto old = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::last_write_time(prefsJs, old);
    ProfileChange change;
    // Slow gives every name that Fast gives.
    ASSERT_EQ(Optimize(kSlow, change), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(prefsJs), kPrefsJsAfterSlow);
    EXPECT_EQ(fs::last_write_time(prefsJs), old);
    EXPECT_TRUE(change.removedFromPrefsJs.empty());

    fs::remove(prefsJs);
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_FALSE(fs::exists(prefsJs));
    EXPECT_FALSE(change.prefsJsFailure);
}

// A prefs.js that cannot be read never stops the user.js change: user.js is
// written, prefs.js keeps every byte, and the failure is told on its own.
TEST_F(ProfileChangeTest, AnUnreadablePrefsJsIsReportedAndUserJsIsWrittenAnyway) {
    WriteBytes(userJs, FileFor(kSlow));
    fs::create_directories(prefsJs / "inside");  // a folder in its place
    ProfileChange change;
    Failure failure;
    ASSERT_EQ(Optimize(kFast, change, &failure), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kFast));
    EXPECT_TRUE(fs::is_directory(prefsJs / "inside"));
    EXPECT_EQ(change.prefsJsFailure.action, kPrefsJsAction);
    EXPECT_EQ(change.prefsJsFailure.path, prefsJs.string());
    EXPECT_FALSE(change.prefsJsFailure.reason.empty());
    EXPECT_FALSE(failure);
}

#ifndef _WIN32
// The cleaned prefs.js keeps its permissions; one that cannot be written
// keeps its bytes.
TEST_F(ProfileChangeTest, ACleanedPrefsJsKeepsItsPermissions) {
    WriteBytes(userJs, FileFor(kSlow));
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    ASSERT_EQ(::chmod(prefsJs.c_str(), 0640), 0);
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    struct stat info {};
    ASSERT_EQ(::stat(prefsJs.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ProfileChangeTest, APrefsJsThatCannotBeReadKeepsItsBytes) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    WriteBytes(userJs, FileFor(kSlow));
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    ASSERT_EQ(::chmod(prefsJs.c_str(), 0200), 0);
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_EQ(change.prefsJsFailure.action, kPrefsJsAction);
    ::chmod(prefsJs.c_str(), 0600);
    EXPECT_EQ(ReadBytes(prefsJs), kPrefsJsAfterSlow);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kFast));
}

// user.js, user.def and prefs.js kept in a dotfiles folder and linked into
// the profile: the new bytes go to the link's target, the links stay.
TEST_F(ProfileChangeTest, LinksAreWrittenThrough) {
    const fs::path dotfiles = tree.Root() / "dotfiles";
    fs::create_directories(dotfiles);
    WriteBytes(dotfiles / "user.js", FileFor(kSlow));
    WriteBytes(dotfiles / "prefs.js", kPrefsJsAfterSlow);
    fs::create_symlink(dotfiles / "user.js", userJs);
    fs::create_symlink(dotfiles / "prefs.js", prefsJs);
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_TRUE(fs::is_symlink(userJs));
    EXPECT_TRUE(fs::is_symlink(prefsJs));
    EXPECT_EQ(ReadBytes(dotfiles / "user.js"), FileFor(kFast));
    EXPECT_EQ(ReadBytes(dotfiles / "prefs.js"), test::WithoutLine(kPrefsJsAfterSlow, kMaxTextRunLine));
}
#endif

// A user.js of the user's own (no markers) with no user.def: kept as
// user.def first, same bytes (and permissions), and said so. With our
// markers in user.js nothing is kept.
TEST_F(ProfileChangeTest, TheUsersOwnUserJsIsKeptAsUserDefBeforeTheFirstReplacement) {
    const std::string own = "// mine\r\nuser_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
    WriteBytes(userJs, own);
#ifndef _WIN32
    ASSERT_EQ(::chmod(userJs.c_str(), 0600), 0);
#endif
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_FALSE(change.keptUserJsAs.empty());
    EXPECT_EQ(ReadBytes(userDef), own);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kFast));
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(userDef.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
#endif

    // Ours now: the next Optimize keeps nothing.
    ASSERT_EQ(Optimize(kSlow, change), WriteResult::kWritten);
    EXPECT_TRUE(change.keptUserJsAs.empty());
    EXPECT_EQ(ReadBytes(userDef), own);

    // The user's own again, and user.def holds other bytes: it stays as it
    // is, and the user's file is kept beside it under a dated name.
    const std::string other = "user_pref(\"other\", 1);\r\n";
    WriteBytes(userJs, other);
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(userDef), own);
    EXPECT_TRUE(fs::path(change.keptUserJsAs).filename().string().starts_with("user.js.kept-")) << change.keptUserJsAs;
    EXPECT_EQ(fs::path(change.keptUserJsAs).parent_path(), folder);
    EXPECT_EQ(ReadBytes(change.keptUserJsAs), other);
}

// Didezuv runs with the profile (another process holds its lock): nothing
// is written; when told to write anyway, user.js is written and prefs.js
// left alone for Didezuv to rewrite.
TEST_F(ProfileChangeTest, ARunningDidezuvStopsTheChangeUnlessToldOtherwise) {
    WriteBytes(userJs, FileFor(kSlow));
    WriteBytes(prefsJs, kPrefsJsAfterSlow);
    WriteBytes(userDef, "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n");
    test::HeldProfileLock running(folder);
    ASSERT_TRUE(running.Held());
    EXPECT_TRUE(platform::ProfileInUse(folder.string()));

    ProfileChange change;
    Failure failure;
    EXPECT_EQ(Optimize(kFast, change, &failure), WriteResult::kFailed);
    EXPECT_TRUE(change.running);
    EXPECT_EQ(failure.kind, FailureKind::kRunning);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kSlow));
    EXPECT_EQ(ReadBytes(prefsJs), kPrefsJsAfterSlow);

    std::vector<Message> shown;
    failure = {};
    EXPECT_FALSE(RestorePreferenceFile(
        userJs.string(), [&](const Message& m) { shown.push_back(m); return MessageAnswer::Ok; }, &failure, &change));
    EXPECT_EQ(failure.kind, FailureKind::kRunning);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ReadBytes(userJs), FileFor(kSlow));

    EXPECT_EQ(Optimize(kFast, change, nullptr, true), WriteResult::kWritten);
    EXPECT_TRUE(change.running);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kFast));
    EXPECT_EQ(ReadBytes(prefsJs), kPrefsJsAfterSlow);

    // Didezuv ends: the lock file stays behind and blocks nothing.
    running.Release();
    EXPECT_FALSE(platform::ProfileInUse(folder.string()));
    WriteBytes(userJs, FileFor(kSlow));
    EXPECT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_FALSE(change.running);
    EXPECT_EQ(ReadBytes(prefsJs), test::WithoutLine(kPrefsJsAfterSlow, kMaxTextRunLine));
}

// What a crash leaves (the lock file and, on POSIX systems, the `lock` link)
// with no process holding the lock blocks nothing; the lock file is never
// made, and our own lock ends with the change.
TEST_F(ProfileChangeTest, AStaleLockBlocksNothingAndNoLockFileIsMade) {
    ProfileChange change;
    ASSERT_EQ(Optimize(kFast, change), WriteResult::kWritten);
    EXPECT_FALSE(fs::exists(test::ProfileLockFile(folder)));

    WriteBytes(test::ProfileLockFile(folder), "");
#ifndef _WIN32
    fs::create_symlink("127.0.0.1:+4242", folder / "lock");
#endif
    EXPECT_FALSE(platform::ProfileInUse(folder.string()));
    ASSERT_EQ(Optimize(kSlow, change), WriteResult::kWritten);
    EXPECT_FALSE(change.running);
    EXPECT_EQ(ReadBytes(userJs), FileFor(kSlow));
    // Released: another process takes it at once.
    test::HeldProfileLock next(folder);
    EXPECT_TRUE(next.Held());
}

// Every file of a profile lies in the folder of user.js, cut at the last
// separator of the system: on POSIX a backslash is a byte of a folder's name.
TEST(ProfileFilesTest, EachFileLiesInTheFolderOfUserJs) {
    struct Case {
        std::string userJs, folder, userDef, prefsJs, prefsDef, kept;
    };
#ifdef _WIN32
    const Case cases[] = {
        {"C:\\Users\\a\\x.default\\user.js", "C:\\Users\\a\\x.default", "C:\\Users\\a\\x.default\\user.def",
         "C:\\Users\\a\\x.default\\prefs.js", "C:\\Users\\a\\x.default\\prefs.def",
         "C:\\Users\\a\\x.default\\user.js.kept-S"},
        {"C:/Users/a/x.default/user.js", "C:/Users/a/x.default", "C:/Users/a/x.default/user.def",
         "C:/Users/a/x.default\\prefs.js", "C:/Users/a/x.default\\prefs.def", "C:/Users/a/x.default\\user.js.kept-S"},
    };
#else
    const Case cases[] = {
        {"/home/a/x.default/user.js", "/home/a/x.default", "/home/a/x.default/user.def", "/home/a/x.default/prefs.js",
         "/home/a/x.default/prefs.def", "/home/a/x.default/user.js.kept-S"},
        {"/home/a/back\\slash/user.js", "/home/a/back\\slash", "/home/a/back\\slash/user.def",
         "/home/a/back\\slash/prefs.js", "/home/a/back\\slash/prefs.def", "/home/a/back\\slash/user.js.kept-S"},
        {"/user.js", "/", "/user.def", "/prefs.js", "/prefs.def", "/user.js.kept-S"},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userJs);
        const ProfileFiles files = ProfileFilesOf(c.userJs);
        EXPECT_EQ(files.folder, c.folder);
        EXPECT_EQ(files.userJs, c.userJs);
        EXPECT_EQ(files.userDef, c.userDef);
        EXPECT_EQ(files.prefsJs, c.prefsJs);
        EXPECT_EQ(files.prefsDef, c.prefsDef);
        EXPECT_EQ(KeptUserJsPath(files, "S"), c.kept);
    }
}

// A profile that profiles.ini records with IsRelative=0 lies at its Path as
// it stands; with IsRelative missing or 1 the Path is inside the Didezuv folder.
TEST(ProfileLocatorTest, AProfileRecordedWithItsWholePathIsFoundThere) {
    AppdataTree tree;
    tree.MakeProfile();
    const fs::path elsewhere = tree.Root() / "chosen" / "my profile";
    fs::create_directories(elsewhere);
    const std::string path = elsewhere.generic_string();
    tree.WriteProfilesIni("[Profile0]\r\nName=mine\r\nIsRelative=0\r\nPath=" + path + "\r\n");
    EXPECT_EQ(GetPreferenceFilePath(), (elsewhere / "user.js").make_preferred().string());
    ASSERT_TRUE(BuildMiscTweakBlock("true:false:true:false:false:false:65000"));
    EXPECT_TRUE(ApplySpeedMode(kFast));
    EXPECT_EQ(ReadBytes(elsewhere / "user.js"), ReadBytes(test::DataFile("expected/fast_design_time.js")));

    for (const char* relative : {"IsRelative=1\r\n", ""}) {
        tree.WriteProfilesIni(std::string("[Profile0]\r\n") + relative + "Path=Profiles/x.default\r\n");
        EXPECT_EQ(GetPreferenceFilePath(),
                  (tree.DidezuvFolder() / "Profiles" / "x.default" / "user.js").make_preferred().string())
            << relative;
    }
}

}  // namespace
}  // namespace zephrix
