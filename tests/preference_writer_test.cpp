/*
 * Tests the user.js writer of a Didezuv profile: golden byte comparisons for each speed mode, with
 * and without a tweak block, and the rule that a repeat write reports kUnchanged. A second group
 * follows the window's path, where BuildMiscTweakBlock keeps a block in shared state that
 * ApplySpeedMode and the named writers later read, so a build must come before the write that uses
 * it. The rest covers failures: unknown modes, missing or wrong profiles, read-only or
 * folder-shaped user.js, and a walk that fails each file-system call in turn. Every failure is
 * checked to leave the old bytes and a kept copy of the user's own file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "optimizer/pending_messages.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::DataFile;
using test::ReadBytes;

// The user's own user.js, with CR LF line ends; later checks expect it untouched after a failure
// or copied verbatim into user.def.
const std::string kOldContent = "user_pref(\"old.pref\", 1);\r\n// the user's own file\r\n";

// One golden row: a mode, the tweak selection fed to ComposeMiscTweakBlock, and the file under
// expected/ whose bytes must match.
struct GoldenCase {
    SpeedMode mode;
    const char* selection;  // empty: no block built
    // Its stem before the first dot also names the test case.
    const char* expectedFile;
};

class WriteGoldenFileTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(WriteGoldenFileTest, WritesExactlyTheExpectedBytes) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    test::WriteBytes(userJs, kOldContent);
    std::string block;
    // An empty selection string skips composing, so the write gets an empty block.
    if (*GetParam().selection != '\0') {
        const std::optional<std::string> built = ComposeMiscTweakBlock(GetParam().selection);
        ASSERT_TRUE(built.has_value());
        block = *built;
    }

    // The profile already holds other bytes, so the first write must report kWritten.
    ASSERT_EQ(WritePreferenceFile(GetParam().mode, userJs.string(), block), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(DataFile(std::string("expected/") + GetParam().expectedFile)));
    // The user's own old file (it holds no saved choices) is kept as user.def
    // before it is first replaced, and the record of the user's prefs.js lines
    // is made; no temporary file is left.
    EXPECT_EQ(test::ListFolder(userJs.parent_path()), (std::vector<std::string>{"prefs.def", "user.def", "user.js"}));
    EXPECT_EQ(ReadBytes(userJs.parent_path() / "user.def"), kOldContent);

    // The same mode and block over the file just written must report kUnchanged and leave its
    // bytes as they were.
    ASSERT_EQ(WritePreferenceFile(GetParam().mode, userJs.string(), block), WriteResult::kUnchanged);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(DataFile(std::string("expected/") + GetParam().expectedFile)))
        << "a second write gives the same file";
}

INSTANTIATE_TEST_SUITE_P(Modes, WriteGoldenFileTest,
                         ::testing::Values(GoldenCase{kFast, "", "fast_no_block.js"},
                                           GoldenCase{kFast, "true:false:true:false:false:false:65000",
                                                      "fast_design_time.js"},
                                           GoldenCase{kMedium, "false:true:true:false:true:true:250",
                                                      "medium_all_checked_250.js"},
                                           GoldenCase{kSlow, "true:false:false:true:false:false:0",
                                                      "slow_none_checked_0.js"}),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             // For example "fast_design_time.js" gives the case name
                             // "fast_design_time".
                             std::string name = info.param.expectedFile;
                             return name.substr(0, name.find('.'));
                         });

// The window's road: BuildMiscTweakBlock keeps the block that ApplySpeedMode
// and the named writers write, and a build that fails keeps the last one.
TEST(ModuleBlockTest, TheWritersWriteTheLastBlockThatWasBuilt) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    const char* const selection = "false:true:true:false:true:true:250";
    const std::string expected = ReadBytes(DataFile("expected/medium_all_checked_250.js"));
    // Building first is required: ApplySpeedMode writes whatever block was last built.
    ASSERT_TRUE(BuildMiscTweakBlock(selection));
    ASSERT_TRUE(ApplySpeedMode(kMedium));
    EXPECT_EQ(ReadBytes(userJs), expected);

    // Six fields with no delay field make the build fail, which keeps the block built above.
    EXPECT_FALSE(BuildMiscTweakBlock("true:false:true:false:false:false"));
    // Putting the old bytes back forces the next apply to produce the file again, so the match
    // proves the kept block was used.
    test::WriteBytes(userJs, kOldContent);
    ASSERT_TRUE(ApplySpeedMode(kMedium));
    EXPECT_EQ(ReadBytes(userJs), expected) << "a failed build keeps the block";

    // Each named writer writes its own mode with the block last built.
    using NamedWriter = bool (*)(std::string, Failure*);
    struct Named {
        NamedWriter write;
        const char* selection;
        const char* expectedFile;
    };
    // Each writer gets its own build just before it runs, because it writes the last block built
    // rather than one passed in; a null Failure pointer is accepted.
    for (const Named& named : {Named{&WriteFastProfile, "true:false:true:false:false:false:65000", "fast_design_time.js"},
                               Named{&WriteMediumProfile, selection, "medium_all_checked_250.js"},
                               Named{&WriteSlowProfile, "true:false:false:true:false:false:0", "slow_none_checked_0.js"}}) {
        ASSERT_TRUE(BuildMiscTweakBlock(named.selection));
        ASSERT_TRUE(named.write(userJs.string(), nullptr)) << named.expectedFile;
        EXPECT_EQ(ReadBytes(userJs), ReadBytes(DataFile(std::string("expected/") + named.expectedFile)))
            << named.expectedFile;
    }
}

TEST(SpeedProfileBlockTest, HasTheDocumentedSizesAndOrder) {
    // The byte lengths of the three mode blocks are pinned, so any edit to their text shows up
    // here.
    EXPECT_EQ(SpeedProfileBlock(kFast).size(), 581u);
    EXPECT_EQ(SpeedProfileBlock(kMedium).size(), 534u);
    EXPECT_EQ(SpeedProfileBlock(kSlow).size(), 619u);
    EXPECT_EQ(SpeedModeMarker(kSlow), "user_pref(\"didezuv.zephrix.speedmode\", 2);");
    EXPECT_EQ(SpeedModeMarker(kFast).size(), 42u);
    // The Medium block does not set content.interrupt.parsing at all.
    EXPECT_EQ(SpeedProfileBlock(kMedium).find("content.interrupt.parsing"), std::string::npos);
    const std::string slow = SpeedProfileBlock(kSlow);
    // Skips two CR LF pairs to reach the start of the third line; 38 is the length of the
    // maxtextrun line (10 + 20 + 2 + 4 + 2).
    const std::size_t third = slow.find("\r\n", slow.find("\r\n") + 2) + 2;
    EXPECT_EQ(slow.substr(third, 38), "user_pref(\"content.maxtextrun\", 8191);");
}

TEST(ApplySpeedModeTest, CreatesAMissingPreferenceFile) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    ASSERT_TRUE(ApplySpeedMode(kMedium));
    // Medium is read back as 1, and Slow's marker carries 2.
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 1);
}

TEST(ApplySpeedModeTest, UnknownModeWritesNothing) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    test::WriteBytes(userJs, kOldContent);
    // Each of these values is rejected with a failure set, and the old file is kept.
    for (const std::int32_t mode : {-1, 3, 9, 65536}) {
        Failure failure;
        EXPECT_FALSE(ApplySpeedMode(mode, &failure)) << mode;
        EXPECT_TRUE(failure);
    }
    EXPECT_EQ(ReadBytes(userJs), kOldContent);
}

TEST(ApplySpeedModeTest, MissingProfileWritesNothingAnywhere) {
    AppdataTree tree;
    test::fs::create_directories(tree.DidezuvFolder());
    // The ini names a profile folder that was never made, so no profile is found.
    tree.WriteProfilesIni("[Profile1]\nPath=Profiles/other\n");
    Failure failure;
    EXPECT_FALSE(ApplySpeedMode(kFast, &failure));
    EXPECT_EQ(test::ListFolder(tree.DidezuvFolder()), std::vector<std::string>{"profiles.ini"});
    EXPECT_NE(failure.reason.find("no Didezuv profile was found"), std::string::npos) << failure.Describe();
    // The folder that was searched, not a path with an empty profile in it.
    EXPECT_EQ(failure.path, tree.DidezuvFolder().string());

    // With the Didezuv folder itself gone, the apply must not create anything under Mozilla.
    test::fs::remove_all(tree.DidezuvFolder());
    EXPECT_FALSE(ApplySpeedMode(kFast, &failure));
    EXPECT_TRUE(test::ListFolder(tree.Root() / "Mozilla").empty());
}

TEST(ApplySpeedModeTest, ProfileFolderMissingFailsWithTheReason) {
    AppdataTree tree;
    tree.MakeProfile("Profiles/p");
    // A profile exists, but the ini points at a missing one; the failure names the path
    // GetPreferenceFilePath resolves.
    tree.WriteProfilesIni("[Profile0]\nPath=Profiles/gone\n");
    Failure failure;
    EXPECT_FALSE(ApplySpeedMode(kFast, &failure));
    EXPECT_EQ(failure.path, GetPreferenceFilePath());
    EXPECT_FALSE(failure.reason.empty());
}

TEST(WritePreferenceFileTest, ReadOnlyPreferenceFileIsReplacedAndBecomesWritable) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    test::WriteBytes(userJs, kOldContent);
    ASSERT_TRUE(test::MakeReadOnly(userJs));
    // A read-only user.js is still replaced, and the new file is left writable.
    ASSERT_EQ(WritePreferenceFile(kFast, GetPreferenceFilePath(), ""), WriteResult::kWritten);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(DataFile("expected/fast_no_block.js")));
    EXPECT_TRUE(test::IsWritable(userJs));
}

TEST(ApplySpeedModeTest, PreferenceFileThatIsAFolderIsLeftAlone) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // A folder where user.js should be is never removed, and no user.def or prefs.def appears
    // beside it.
    test::fs::create_directories(userJs / "inside");
    Failure failure;
    EXPECT_FALSE(ApplySpeedMode(kFast, &failure));
    EXPECT_TRUE(test::fs::is_directory(userJs / "inside"));
    EXPECT_EQ(test::ListFolder(userJs.parent_path()), std::vector<std::string>{"user.js"});
    EXPECT_FALSE(failure.reason.empty());
}

TEST(ApplySpeedModeTest, EveryFailingFileSystemCallKeepsTheOldFile) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    const test::fs::path folder = userJs.parent_path();
    ASSERT_TRUE(BuildMiscTweakBlock("true:false:true:false:false:false:65000"));
    std::string written;
    // Before each attempt, every file but user.js is removed, and user.js gets the old bytes back
    // and is made read-only again.
    const auto reset = [&] {
        for (const std::string& name : test::ListFolder(folder)) {
            if (name != "user.js") test::RemoveLeftover(folder / name);
        }
        // A read-only old file also keeps its mode when the write fails.
        test::MakeWritable(userJs);
        test::WriteBytes(userJs, kOldContent);
        ASSERT_TRUE(test::MakeReadOnly(userJs));
    };
    // The helper runs reset, action and check once per failing call; its returned count must
    // exceed 3.
    const auto calls = test::FailEachCallInTurn<std::pair<bool, Failure>>(
        reset,
        [&] {
            Failure failure;
            const bool ok = ApplySpeedMode(kSlow, &failure);
            // The first successful output is kept as the reference for every later success.
            if (written.empty() && ok) written = ReadBytes(userJs);
            return std::pair{ok, failure};
        },
        [&](long n, const std::pair<bool, Failure>& result) {
            const auto& [ok, failure] = result;
            // Success always means the whole new file, failure the old one.
            EXPECT_EQ(ReadBytes(userJs), ok ? written : kOldContent) << "call " << n;
            if (!ok) {
                EXPECT_FALSE(failure.Describe().empty()) << "call " << n;
#ifdef _WIN32
                EXPECT_FALSE(test::IsWritable(userJs)) << "call " << n;
#else
                // On POSIX, a failed write must leave the old file's 0444 mode bits.
                struct stat info {};
                ASSERT_EQ(::stat(userJs.c_str(), &info), 0);
                EXPECT_EQ(info.st_mode & 0777, 0444u) << "call " << n;
#endif
            }
            // The user's own old file is never gone: a copy of it (user.def,
            // or one beside it when user.def could not be read) is all of it,
            // and after a success there is one.
            bool kept = false;
            for (const std::string& name : test::ListFolder(folder)) {
                if (name == "user.js" || name == "prefs.def") continue;
                // Besides user.js and prefs.def, only user.def or user.js.kept- copies may exist,
                // each holding the old bytes.
                EXPECT_TRUE(name == "user.def" || name.starts_with("user.js.kept-")) << name << ", call " << n;
                EXPECT_EQ(ReadBytes(folder / name), kOldContent) << name << ", call " << n;
                kept = true;
            }
            // A success must always leave at least one such copy; a failure may leave none.
            EXPECT_TRUE(kept || !ok) << "call " << n;
        });
    EXPECT_GT(calls, 3);
}

TEST(ApplySpeedModeTest, ProcessesPendingMessagesOnceAfterASuccessfulWriteOnly) {
    AppdataTree tree;
    tree.MakeProfile();
    int calls = 0;
    // The hook counts calls: one successful apply runs it once, while an unknown mode or an empty
    // profiles.ini runs it not at all.
    SetPendingMessagesHook([&] { ++calls; });
    EXPECT_TRUE(ApplySpeedMode(kFast));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ApplySpeedMode(7));
    tree.WriteProfilesIni("");
    EXPECT_FALSE(ApplySpeedMode(kFast));
    EXPECT_EQ(calls, 1);
    // The hook is cleared so later tests do not call into this test's counter.
    SetPendingMessagesHook(nullptr);
}

}  // namespace
}  // namespace zephrix
