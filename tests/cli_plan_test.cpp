// The previews and the real run of optimize and restore make one plan: for
// every shape of a profile they fail alike (the same exit status, the same
// error.what), and a run that fails changes nothing it does not tell.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "optimizer/preference_writer.h"
#include "optimizer/tweak_selection.h"
#include "test_support.h"

namespace zephrix {
namespace {

using nlohmann::json;
using test::AppdataTree;
using test::ReadBytes;
using test::RunTool;
using test::WriteBytes;
namespace fs = std::filesystem;

std::string Slow() {
    return ComposeUserJs(kSlow, ComposeMiscTweakBlock("true:false:true:false:false:false:65000").value_or(""));
}

// A profile that ran with our Slow user.js: Didezuv copied its values into
// prefs.js. user.def holds the user's own original.
struct Profile {
    AppdataTree tree;
    fs::path userJs = tree.MakeProfile("Profiles/plan.default");
    fs::path folder = userJs.parent_path();
    fs::path prefsJs = folder / "prefs.js";
    fs::path userDef = folder / "user.def";
    Profile() {
        WriteBytes(userJs, Slow());
        WriteBytes(prefsJs, test::kPrefsJsAfterSlow);
        WriteBytes(userDef, "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n");
    }
};

// Everything under a folder, name by name, with the bytes of each file.
std::vector<std::pair<std::string, std::string>> Contents(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        contents.emplace_back(name, entry.is_regular_file() ? ReadBytes(entry.path()) : std::string("<folder>"));
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

#ifndef _WIN32
// Makes prefs.js a link that the link rule refuses: to a file of another
// owner.
void LinkPrefsJsToAnotherOwnersFile(Profile& p) {
    const fs::path target = p.tree.Root() / "someone-elses-prefs.js";
    WriteBytes(target, test::kPrefsJsAfterSlow);
    fs::remove(p.prefsJs);
    fs::create_symlink(target, p.prefsJs);
    if (::geteuid() == 0) {
        // The link stays root's, the file becomes another user's.
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    } else {
        fs::remove(p.prefsJs);
        fs::create_symlink("/etc/passwd", p.prefsJs);
    }
}
#endif

struct Shape {
    const char* name;
    std::function<void(Profile&)> make;
    std::vector<std::string> command;
    int status;        // of the real run
    const char* what;  // its error.what; empty: none
    bool changes;      // the real run writes
};

const Shape kShapes[] = {
    {"DidezuvRunningOptimize", nullptr, {"optimize", "--mode", "fast"}, 1, "running", false},
    {"DidezuvRunningRestore", nullptr, {"restore"}, 1, "running", false},
    {"AUsersOwnUserJs", [](Profile& p) {
         WriteBytes(p.userJs, "user_pref(\"mine\", 1);\r\n");
         fs::remove(p.userDef);
     }, {"optimize", "--mode", "fast"}, 0, "", true},
    {"PrefsJsUnreadableOptimize", [](Profile& p) {
         fs::remove(p.prefsJs);
         fs::create_directories(p.prefsJs / "inside");
     }, {"optimize", "--mode", "fast"}, 1, "not-a-file", true},
    {"PrefsJsUnreadableRestore", [](Profile& p) {
         fs::remove(p.prefsJs);
         fs::create_directories(p.prefsJs / "inside");
     }, {"restore"}, 1, "not-a-file", true},
#ifndef _WIN32
    {"PrefsJsUnwritableOptimize", LinkPrefsJsToAnotherOwnersFile, {"optimize", "--mode", "fast"}, 1, "link-refused", true},
    {"PrefsJsUnwritableRestore", LinkPrefsJsToAnotherOwnersFile, {"restore"}, 1, "link-refused", true},
#endif
    {"UserDefMissingRestore", [](Profile& p) { fs::remove(p.userDef); }, {"restore"}, 1, "no-backup", false},
    {"UserDefUnreadableRestore", [](Profile& p) {
         fs::remove(p.userDef);
         fs::create_directories(p.userDef / "inside");
     }, {"restore"}, 1, "not-a-file", false},
    {"UserJsEmptyOptimize", [](Profile& p) {
         WriteBytes(p.userJs, "");
         fs::remove(p.userDef);
     }, {"optimize", "--mode", "fast"}, 0, "", true},
    {"UserJsEmptyNoUserDefRestore", [](Profile& p) {
         WriteBytes(p.userJs, "");
         fs::remove(p.userDef);
     }, {"restore"}, 1, "no-backup", false},
    {"NothingToDo", [](Profile& p) {
         ASSERT_EQ(RunTool({"optimize", "--mode", "slow"}).status, 0);
         (void)p;
     }, {"optimize", "--mode", "slow"}, 0, "", false},
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class PlanShapeTest : public ::testing::TestWithParam<Shape> {};

// Each preview, then the real run, on the same shape made afresh: the same
// status and error kind; a preview changes nothing; the real run changes
// something exactly when it says so.
TEST_P(PlanShapeTest, ThePreviewsAndTheRunAgree) {
    const Shape& shape = GetParam();
    const bool running = std::string(shape.name).starts_with("DidezuvRunning");
    for (const char* preview : {"--check", "--dry-run", "--diff", ""}) {
        SCOPED_TRACE(std::string(shape.name) + " " + preview);
        Profile profile;
        if (shape.make) shape.make(profile);
        std::optional<test::HeldProfileLock> lock;
        if (running) {
            lock.emplace(profile.folder);
            ASSERT_TRUE(lock->Held());
        }
        const auto before = Contents(profile.tree.Root());
        std::vector<std::string> arguments = shape.command;
        if (*preview != '\0') arguments.emplace_back(preview);
        arguments.emplace_back("--json");
        const test::Outcome outcome = RunTool(arguments);
        const json result = json::parse(outcome.out);
        const auto after = Contents(profile.tree.Root());
        const std::string what = result["error"].is_null() ? "" : result["error"]["what"].get<std::string>();
        EXPECT_EQ(what, shape.what) << outcome.err;
        if (*preview == '\0') {
            EXPECT_EQ(outcome.status, shape.status) << outcome.err;
            EXPECT_EQ(before != after, shape.changes);
            EXPECT_EQ(result["changed"], shape.changes);
            continue;
        }
        EXPECT_EQ(before, after) << "a preview writes nothing";
        if (shape.status != 0) {
            EXPECT_EQ(outcome.status, shape.status) << outcome.err;
        } else if (std::string(preview) == "--check") {
            // --check's own answer: 1 when the run would change something.
            EXPECT_EQ(outcome.status, shape.changes ? 1 : 0);
        } else {
            EXPECT_EQ(outcome.status, 0) << outcome.err;
        }
        // A refusal leaves it unknown (null); a plan that goes on says it.
        if (shape.status == 0 || shape.changes) {
            EXPECT_EQ(result["wouldChange"], shape.changes) << result.dump();
        } else {
            EXPECT_TRUE(result["wouldChange"].is_null()) << result.dump();
        }
        // One line on standard error for a failure (the previews' notes
        // about prefs.js and user.def come before it).
        if (shape.status != 0) {
            EXPECT_EQ(outcome.err.rfind("zephrix: ") != std::string::npos, true) << outcome.err;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlanShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// Restore with nothing to restore (an empty user.js, no user.def): it says
// so in one line naming user.def, exits 1, reports no change and changes
// nothing; before, it reported success.
TEST(PlanFaultTest, RestoreWithNothingToRestoreFails) {
    Profile profile;
    WriteBytes(profile.userJs, "");
    fs::remove(profile.userDef);
    const auto before = Contents(profile.tree.Root());
    const test::Outcome outcome = RunTool({"restore"});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "zephrix: Could not restore user.js: " + profile.userDef.string() +
                               ": there is no user.def to restore (make one with Backup)\n");
    EXPECT_EQ(Contents(profile.tree.Root()), before);
}

// A restore that cannot read user.def fails before anything is written:
// prefs.js keeps all its lines.
TEST(PlanFaultTest, AFailedRestoreHasChangedNothing) {
    for (const bool folderInItsPlace : {false, true}) {
        Profile profile;
        fs::remove(profile.userDef);
        if (folderInItsPlace) fs::create_directories(profile.userDef / "inside");
        const auto before = Contents(profile.tree.Root());
        const json result = json::parse(RunTool({"restore", "--json"}).out);
        EXPECT_EQ(result["removedFromPrefs"], json::array());
        EXPECT_EQ(result["changed"], false);
        EXPECT_EQ(Contents(profile.tree.Root()), before);
        EXPECT_EQ(ReadBytes(profile.prefsJs), test::kPrefsJsAfterSlow);
    }
}

// Written while Didezuv ran (--force), or past a prefs.js that could not be
// written: our old values stay in prefs.js only until a run that can take
// them out, even though user.js already holds the new bytes then.
TEST(PlanFaultTest, StaleValuesLeaveAtTheNextRunThatCan) {
    Profile profile;
    // The record of the user's own lines starts with our Slow user.js.
    fs::remove(profile.prefsJs);
    ASSERT_EQ(RunTool({"optimize", "--mode", "fast"}).status, 0);
    ASSERT_EQ(RunTool({"optimize", "--mode", "slow"}).status, 0);
    WriteBytes(profile.prefsJs, test::kPrefsJsAfterSlow);
    {
        test::HeldProfileLock running(profile.folder);
        ASSERT_TRUE(running.Held());
        const test::Outcome forced = RunTool({"optimize", "--mode", "fast", "--force"});
        ASSERT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(ReadBytes(profile.prefsJs), test::kPrefsJsAfterSlow) << "left alone while Didezuv runs";
    }
    // user.js holds Fast already; content.maxtextrun still has to leave.
    const json check = json::parse(RunTool({"optimize", "--mode", "fast", "--check", "--json"}).out);
    EXPECT_EQ(check["wouldChange"], true);
    const test::Outcome again = RunTool({"optimize", "--mode", "fast"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadBytes(profile.prefsJs).find("content.maxtextrun"), std::string::npos) << ReadBytes(profile.prefsJs);
    EXPECT_EQ(json::parse(RunTool({"optimize", "--mode", "fast", "--check", "--json"}).out)["wouldChange"], false);

    // A restore forced past a running Didezuv: all our lines leave at the next restore.
    {
        test::HeldProfileLock running(profile.folder);
        ASSERT_EQ(RunTool({"restore", "--force"}).status, 0);
    }
    const std::string stale = ReadBytes(profile.prefsJs);
    EXPECT_NE(stale.find("didezuv.zephrix.speedmode"), std::string::npos);
    const test::Outcome restore = RunTool({"restore"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_EQ(ReadBytes(profile.prefsJs), test::kPrefsJsUsersOwn);
}

// With Didezuv running, every preview fails as the run does; a user.js of
// the user's own is named in the previews as kept first.
TEST(PlanFaultTest, PreviewsPredictTheRun) {
    Profile profile;
    {
        test::HeldProfileLock running(profile.folder);
        for (const char* preview : {"--check", "--dry-run", "--diff"}) {
            const test::Outcome outcome = RunTool({"optimize", "--mode", "fast", preview});
            EXPECT_EQ(outcome.status, 1) << preview;
            EXPECT_NE(outcome.err.find("Didezuv is running"), std::string::npos) << outcome.err;
        }
    }
    WriteBytes(profile.userJs, "user_pref(\"mine\", 1);\r\n");
    fs::remove(profile.userDef);
    for (const char* preview : {"--dry-run", "--diff"}) {
        const test::Outcome outcome = RunTool({"optimize", "--mode", "fast", preview});
        EXPECT_NE(outcome.err.find("your own user.js would first be kept as " + profile.userDef.string()),
                  std::string::npos)
            << outcome.err;
    }
    const json result = json::parse(RunTool({"optimize", "--mode", "fast", "--check", "--json"}).out);
    EXPECT_EQ(result["keptUserJsAs"], profile.userDef.string());
}

#ifndef _WIN32
// A user's own user.js is never replaced without a copy: where user.def
// cannot take it (a folder, a FIFO, a link to another owner's file, or other
// bytes), it is kept beside under a dated name, and said so; status names
// what stands in user.def's place.
TEST(PlanFaultTest, AUsersOwnUserJsIsKeptBesideAUserDefThatCannotTakeIt) {
    struct Case {
        const char* name;
        std::function<void(Profile&)> make;
        const char* userDefWord;  // status's word for it
    };
    const Case cases[] = {
        {"a folder", [](Profile& p) { fs::create_directories(p.userDef / "inside"); }, "not a file"},
        {"a FIFO", [](Profile& p) { ASSERT_EQ(::mkfifo(p.userDef.c_str(), 0600), 0); }, "not a file"},
        {"a link to another owner's file",
         [](Profile& p) {
             const fs::path target = p.tree.Root() / "theirs.def";
             WriteBytes(target, "user_pref(\"theirs\", 1);\r\n");
             fs::create_symlink(target, p.userDef);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
             }
         },
         "found"},
        {"other bytes", [](Profile& p) { WriteBytes(p.userDef, "user_pref(\"older\", 1);\r\n"); }, "found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        const std::string own = "user_pref(\"mine\", 1);\r\n";
        WriteBytes(profile.userJs, own);
        fs::remove(profile.userDef);
        c.make(profile);
        const test::Outcome status = RunTool({"status"});
        EXPECT_NE(status.out.find("user.def (" + std::string(c.userDefWord)), std::string::npos) << status.out;
        const test::Outcome outcome = RunTool({"optimize", "--mode", "fast", "--json"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const json result = json::parse(outcome.out);
        const fs::path kept = result["keptUserJsAs"].get<std::string>();
        EXPECT_EQ(kept.parent_path(), profile.folder);
        EXPECT_TRUE(kept.filename().string().starts_with("user.js.kept-")) << kept;
        EXPECT_EQ(ReadBytes(kept), own);
        EXPECT_NE(outcome.err.find("was kept as " + kept.string()), std::string::npos) << outcome.err;
    }
}
#endif

}  // namespace
}  // namespace zephrix
