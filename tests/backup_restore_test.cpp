/*
 * Tests backing up user.js to user.def and restoring it. The tests cover the overwrite question,
 * the messages shown, and the failures reported. They also check that a user's own user.js is kept
 * beside the restored one, and that a failure at any file system call leaves both files as they
 * were, with no leftover files in the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "optimizer/backup_restore.h"
#include "optimizer/profile_change.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;

// Records every message box and answers with a fixed button.
struct FakeMessageBox {
    MessageAnswer answer = MessageAnswer::Yes;
    std::vector<Message> shown;
    MessageBoxFunction Function() {
        // The lambda captures this, so the FakeMessageBox must outlive every function it hands
        // out.
        return [this](const Message& message) {
            shown.push_back(message);
            return answer;
        };
    }
};

TEST(UserDefPathTest, ReplacesTheExtensionAfterTheLastDot) {
    EXPECT_EQ(UserDefPath("/a/Profiles/abcd1234.default/user.js"), "/a/Profiles/abcd1234.default/user.def");
    // The dot in the folder "x.y" stays because only the last dot is replaced.
    EXPECT_EQ(UserDefPath("C:\\x.y\\user.js"), "C:\\x.y\\user.def");
}

class BackupRestoreTest : public ::testing::Test {
protected:
    // tree is declared first so it exists before userJs is initialized from it.
    AppdataTree tree;
    test::fs::path userJs = tree.MakeProfile("Profiles/abcd1234.default");
    test::fs::path userDef = userJs.parent_path() / "user.def";
    FakeMessageBox box;
};

TEST_F(BackupRestoreTest, BackupWithoutAnExistingOneCopiesSilently) {
    WriteBytes(userJs, "current");
    // With no user.def yet, no question is asked and the copy is made.
    EXPECT_EQ(BackupPreferenceFile(userJs.string(), box.Function()), BackupResult::Copied);
    EXPECT_EQ(ReadBytes(userDef), "current");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(BackupRestoreTest, AnExistingBackupIsOverwrittenOnlyAfterYes) {
    WriteBytes(userJs, "current");
    WriteBytes(userDef, "old backup");

    // Answering No leaves the old backup and counts as Declined, not as a failure.
    box.answer = MessageAnswer::No;
    EXPECT_EQ(BackupPreferenceFile(userJs.string(), box.Function()), BackupResult::Declined);
    EXPECT_EQ(ReadBytes(userDef), "old backup");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Backup file is already exist. Do you want to overwrite it?");
    // Yes/No with the question icon (Yes the default, as every Yes/No box).
    EXPECT_EQ(box.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(box.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.shown[0].title, "");

    box.answer = MessageAnswer::Yes;
    EXPECT_EQ(BackupPreferenceFile(userJs.string(), box.Function()), BackupResult::Copied);
    EXPECT_EQ(ReadBytes(userDef), "current");
}

// userJs is never written, so the backup's read of it fails.
TEST_F(BackupRestoreTest, AFailedBackupKeepsTheOldOne) {
    WriteBytes(userDef, "old backup");
    Failure failure;
    EXPECT_EQ(BackupPreferenceFile(userJs.string(), box.Function(), &failure), BackupResult::Failed)
        << "the preference file is missing";
    EXPECT_EQ(ReadBytes(userDef), "old backup");
    EXPECT_EQ(failure.action, "Could not back up user.js");
    EXPECT_FALSE(failure.reason.empty());
    // Only user.def remains, so the failed backup left no temporary file behind.
    EXPECT_EQ(test::ListFolder(userJs.parent_path()), std::vector<std::string>{"user.def"});
}

TEST_F(BackupRestoreTest, RestorePutsTheBackupBackAndSaysSo) {
    // This content is a preference line of the program's own, so restore keeps no copy of it
    // beside user.js.
    const std::string ours = "user_pref(\"didezuv.zephrix.speedmode\", 0);";
    WriteBytes(userJs, ours);
    WriteBytes(userDef, "original");
    // The read-only user.js is still replaced. Running two rounds shows that a restore can be
    // repeated and that user.def survives each round.
    ASSERT_TRUE(test::MakeReadOnly(userJs));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(RestorePreferenceFile(userJs.string(), box.Function()));
        EXPECT_EQ(ReadBytes(userJs), "original");
        EXPECT_EQ(ReadBytes(userDef), "original");
    }
    // One message is shown per successful round, so two in all.
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "Your settings has been restored successfuly");
    // OK only, no icon.
    EXPECT_EQ(box.shown[1].icon, MessageIcon::None);
    EXPECT_EQ(box.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(box.shown[1].title, "");
    EXPECT_EQ(test::ListFolder(userJs.parent_path()), (std::vector<std::string>{"user.def", "user.js"}));
}

// A user.js of the user's own that user.def does not hold is kept beside
// it, named with the moment, before restore replaces it.
TEST_F(BackupRestoreTest, RestoreKeepsAUserJsOfTheUsersOwnBeside) {
    WriteBytes(userJs, "changed by hand");
    WriteBytes(userDef, "original");
    ProfileChange change;
    ASSERT_TRUE(RestorePreferenceFile(userJs.string(), box.Function(), nullptr, &change));
    EXPECT_EQ(ReadBytes(userJs), "original");
    const std::vector<std::string> names = test::ListFolder(userJs.parent_path());
    // The three names are user.def, user.js and the kept copy, which the test expects third.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[2].starts_with("user.js.kept-")) << names[2];
    EXPECT_EQ(change.keptUserJsAs, (userJs.parent_path() / names[2]).string());
    EXPECT_EQ(ReadBytes(userJs.parent_path() / names[2]), "changed by hand");
}

TEST_F(BackupRestoreTest, RestoreWithoutABackupKeepsThePreferenceFile) {
    WriteBytes(userJs, "current");
    Failure failure;
    EXPECT_FALSE(RestorePreferenceFile(userJs.string(), box.Function(), &failure));
    EXPECT_EQ(ReadBytes(userJs), "current");
    EXPECT_TRUE(box.shown.empty());
    EXPECT_FALSE(failure.reason.empty());

    // A folder now sits at the backup's path.
    test::fs::create_directory(userDef);
    EXPECT_FALSE(RestorePreferenceFile(userJs.string(), box.Function(), &failure)) << "a folder is no backup";
    EXPECT_EQ(ReadBytes(userJs), "current");
}

// The user deleted user.js: restore makes it from user.def.
TEST_F(BackupRestoreTest, RestoreWithoutAPreferenceFileMakesItFromTheBackup) {
    WriteBytes(userDef, "original");
    EXPECT_TRUE(RestorePreferenceFile(userJs.string(), box.Function()));
    EXPECT_EQ(ReadBytes(userJs), "original");
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(BackupRestoreTest, EveryFailingFileSystemCallKeepsBothFiles) {
    // user.js is ours, so restore keeps no copy of it beside.
    const std::string current = "user_pref(\"didezuv.zephrix.speedmode\", 0);";
    // The first pass checks backup and the second checks restore, each from the same reset state.
    for (const bool restore : {false, true}) {
        const auto reset = [&] {
            WriteBytes(userJs, current);
            WriteBytes(userDef, "old backup");
        };
        // FailEachCallInTurn takes a reset, an action and a check that receives the call number n.
        // The count it returns must be above 3.
        const long calls = test::FailEachCallInTurn<std::pair<bool, Failure>>(
            reset,
            [&] {
                Failure failure;
                const bool ok = restore ? RestorePreferenceFile(userJs.string(), box.Function(), &failure)
                                        : BackupPreferenceFile(userJs.string(), box.Function(), &failure) ==
                                              BackupResult::Copied;
                return std::pair{ok, failure};
            },
            [&](long n, const std::pair<bool, Failure>& result) {
                const auto& [ok, failure] = result;
                const char* what = restore ? "restore" : "backup";
                // Only a successful restore puts the old backup into user.js, and only a
                // successful backup puts the current text into user.def. Any failure leaves both
                // files at their reset contents.
                EXPECT_EQ(ReadBytes(userJs), ok && restore ? "old backup" : current) << what << " call " << n;
                EXPECT_EQ(ReadBytes(userDef), ok && !restore ? current : "old backup") << what << " call " << n;
                if (!ok) {
                    EXPECT_FALSE(failure.Describe().empty()) << what << " call " << n;
                }
                // A restore whose read of prefs.js failed leaves our old
                // value pending in the record (prefs.def); the next one
                // settles it, and the record goes.
                const test::fs::path record = userJs.parent_path() / "prefs.def";
                if (restore && ok && test::fs::exists(record)) {
                    EXPECT_TRUE(RestorePreferenceFile(userJs.string(), box.Function())) << what << " call " << n;
                    EXPECT_FALSE(test::fs::exists(record)) << what << " call " << n;
                }
                // Whatever the outcome, only the two files remain: no temporary file, no kept copy
                // and no record.
                EXPECT_EQ(test::ListFolder(userJs.parent_path()), (std::vector<std::string>{"user.def", "user.js"}))
                    << what << " call " << n;
            });
        EXPECT_GT(calls, 3);
    }
}

}  // namespace
}  // namespace zephrix
