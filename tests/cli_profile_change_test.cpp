// zephrix and Didezuv's own files: a running Didezuv (its profile lock),
// prefs.js taken care of, a user.js of the user's own kept, the previews
// showing what leaves prefs.js, a profile recorded with its whole path.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/json_output.h"
#include "cli/zephrix_cli.h"
#include "optimizer/preference_writer.h"
#include "cli_runner.h"
#include "test_support.h"

namespace zephrix {
namespace {

using nlohmann::json;
using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

using test::Outcome;
using test::RunTool;

json Json(const Outcome& outcome) { return json::parse(outcome.out, nullptr, false); }

std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

const std::string& kStoredAfterSlow = test::kPrefsJsAfterSlow;
const std::string kMaxTextRun = "user_pref(\"content.maxtextrun\", 8191);";

class CliProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool({"optimize", "--mode", "slow"}).status, 0);
        slow_ = ReadBytes(userJs_);
        WriteBytes(prefsJs_, kStoredAfterSlow);
    }
    AppdataTree tree_;
    fs::path userJs_ = tree_.MakeProfile("Profiles/x.default");
    fs::path folder_ = userJs_.parent_path();
    fs::path prefsJs_ = folder_ / "prefs.js";
    std::string slow_;
};

TEST_F(CliProfileTest, OptimizeTakesOurOldValuesOutOfPrefsJs) {
    const Outcome result = RunTool({"optimize", "--mode", "fast", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json r = Json(result);
    EXPECT_EQ(r["removedFromPrefs"], json::array({kMaxTextRun}));
    EXPECT_EQ(r["didezuvRunning"], false);
    EXPECT_TRUE(r["keptUserJsAs"].is_null()) << r;
    EXPECT_EQ(ReadBytes(prefsJs_), test::WithoutLine(kStoredAfterSlow, test::kMaxTextRunLine));
}

// The previews show the lines that would leave prefs.js, and write nothing.
TEST_F(CliProfileTest, PreviewsShowWhatWouldLeavePrefsJs) {
    Outcome result = RunTool({"optimize", "--mode", "fast", "--diff"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("--- " + prefsJs_.string()), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\n-" + kMaxTextRun + "\n"), std::string::npos) << result.out;

    result = RunTool({"optimize", "--mode", "fast", "--dry-run"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.find("content.maxtextrun"), std::string::npos) << "the bytes of user.js alone";
    EXPECT_NE(result.err.find("  " + kMaxTextRun + "\n"), std::string::npos) << result.err;

    result = RunTool({"optimize", "--mode", "fast", "--check", "--json"});
    EXPECT_EQ(Json(result)["removedFromPrefs"], json::array({kMaxTextRun}));
    EXPECT_EQ(ReadBytes(prefsJs_), kStoredAfterSlow);
    EXPECT_EQ(ReadBytes(userJs_), slow_);
}

// Didezuv runs with the profile: optimize and restore fail with one line and
// change nothing; --force writes user.js, leaves prefs.js alone and says when
// the choices apply; status tells.
// The JSON result holds the new bytes up to its limit; a bigger user.def is
// printed whole as text, and with --json its "content" is null and one line
// says why. A diff measures the files before it copies any.
TEST_F(CliProfileTest, ARestoredFileIsShownWholeAsTextAndInJsonUpToItsLimit) {
    const fs::path userDef = folder_ / "user.def";
    const std::string line = "user_pref(\"browser.startup.homepage\", \"about:blank\");\n";
    const std::string atLimit = std::string(cli::kJsonContentLimit - line.size(), '\n') + line;
    WriteBytes(userDef, atLimit);
    Outcome result = RunTool({"restore", "--dry-run", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Json(result)["content"], atLimit);

    const std::string over = "\n" + atLimit;
    WriteBytes(userDef, over);
    result = RunTool({"restore", "--dry-run"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, over);
    result = RunTool({"restore", "--dry-run", "--json"});
    EXPECT_EQ(result.status, cli::kFailed);
    const json r = Json(result);
    EXPECT_TRUE(r["content"].is_null()) << r;
    EXPECT_EQ(r["error"]["what"], "too-large");
    EXPECT_EQ(r["error"]["path"], userDef.string());
    const std::string limit = std::to_string(cli::kJsonContentLimit / (1024 * 1024)) + " MiB";
    EXPECT_EQ(result.err.substr(result.err.rfind("zephrix: ")),
              "zephrix: Could not show the new user.js: " + userDef.string() + ": --json gives the bytes of a file of at "
              "most " + limit + " as \"content\"; this one is bigger (--dry-run without --json prints them all)\n");
    EXPECT_NE(RunTool({"optimize", "--help"}).out.find(limit), std::string::npos) << "the help tells the limit";

    result = RunTool({"restore", "--diff"});
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "zephrix: Could not show the changes: " + userDef.string() +
                              ": a diff is shown for files of at most 100000 lines and 4 MiB; this one is bigger\n");
    EXPECT_EQ(ReadBytes(userJs_), slow_) << "the previews wrote nothing";
}

TEST_F(CliProfileTest, ARunningDidezuvStopsOptimizeAndRestoreUnlessForced) {
    WriteBytes(folder_ / "user.def", "user_pref(\"browser.startup.homepage\", \"a\\\\b\");\r\n");
    test::HeldProfileLock running(folder_);
    ASSERT_TRUE(running.Held());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"optimize", "--mode", "fast"}, std::vector<std::string>{"restore"}}) {
        Outcome result = RunTool(command);
        EXPECT_EQ(result.status, cli::kFailed);
        EXPECT_EQ(LineCount(result.err), 1u) << result.err;
        EXPECT_NE(result.err.find("Didezuv is running"), std::string::npos) << result.err;
        std::vector<std::string> withJson = command;
        withJson.push_back("--json");
        result = RunTool(withJson);
        EXPECT_EQ(Json(result)["error"]["what"], "running") << result.out;
        EXPECT_EQ(Json(result)["didezuvRunning"], true);
        EXPECT_EQ(ReadBytes(userJs_), slow_);
        EXPECT_EQ(ReadBytes(prefsJs_), kStoredAfterSlow);
    }

    Outcome result = RunTool({"status", "--json"});
    EXPECT_EQ(Json(result)["didezuvRunning"], true);
    result = RunTool({"status"});
    EXPECT_NE(result.out.find("Didezuv running:  yes"), std::string::npos) << result.out;

    result = RunTool({"optimize", "--mode", "fast", "--force"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("the new choices apply at Didezuv's next start"), std::string::npos) << result.err;
    EXPECT_TRUE(ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
    EXPECT_EQ(ReadBytes(prefsJs_), kStoredAfterSlow);

    // Backup only reads user.js: no lock needed.
    result = RunTool({"backup", "--yes"});
    EXPECT_EQ(result.status, 0) << result.err;

    // Didezuv ended; what it left behind blocks nothing.
    running.Release();
    result = RunTool({"status", "--json"});
    EXPECT_EQ(Json(result)["didezuvRunning"], false);
    EXPECT_EQ(RunTool({"optimize", "--mode", "slow"}).status, 0);
}

// A prefs.js that cannot be read: user.js is written, the failure is one
// line on standard error, the exit status 1, error.what names it.
TEST_F(CliProfileTest, APrefsJsThatCannotBeReadFailsAfterWritingUserJs) {
    fs::remove(prefsJs_);
    fs::create_directories(prefsJs_ / "inside");
    const Outcome result = RunTool({"optimize", "--mode", "fast", "--json"});
    EXPECT_EQ(result.status, cli::kFailed);
    EXPECT_EQ(LineCount(result.err), 1u) << result.err;
    const json r = Json(result);
    EXPECT_EQ(r["error"]["what"], "not-a-file");
    EXPECT_EQ(r["changed"], true);
    EXPECT_TRUE(ReadBytes(userJs_).ends_with("user_pref(\"didezuv.zephrix.speedmode\", 0);"));
}

TEST(CliOwnFileTest, TheUsersOwnUserJsIsKeptAsUserDefAndSaidSo) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    const std::string own = "user_pref(\"browser.startup.homepage\", \"about:blank\");\r\n";
    WriteBytes(userJs, own);
    Outcome result = RunTool({"optimize", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Json(result)["keptUserJsAs"], (userJs.parent_path() / "user.def").string());
    EXPECT_NE(result.err.find("was kept as " + (userJs.parent_path() / "user.def").string()), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(userJs.parent_path() / "user.def"), own);
    result = RunTool({"optimize", "--mode", "slow", "--json"});
    EXPECT_TRUE(Json(result)["keptUserJsAs"].is_null());
    EXPECT_TRUE(result.err.empty()) << result.err;
}

// profiles.ini records a profile made in a folder of the user's choice with
// IsRelative=0: status, optimize and restore work on that folder.
TEST(CliOwnFileTest, AProfileRecordedWithItsWholePathIsUsed) {
    AppdataTree tree;
    tree.MakeProfile();
    const fs::path chosen = tree.Root() / "chosen";
    fs::create_directories(chosen);
    tree.WriteProfilesIni("[Profile0]\r\nName=mine\r\nIsRelative=0\r\nPath=" + chosen.generic_string() + "\r\n");
    Outcome result = RunTool({"optimize", "--mode", "medium"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(ReadBytes(chosen / "user.js").ends_with("user_pref(\"didezuv.zephrix.speedmode\", 1);"));
    result = RunTool({"status", "--json"});
    EXPECT_EQ(Json(result)["preferenceFile"], (chosen / "user.js").make_preferred().string());
    EXPECT_EQ(Json(result)["preferenceFileFound"], true);
}

#ifndef _WIN32
// Whether Didezuv already runs with the saved choices: told by the lock
// file's time (the time of Didezuv's last start) against user.js's.
TEST_F(CliProfileTest, StatusTellsWhetherTheChoicesAreInForce) {
    const auto inForce = [] { return Json(RunTool({"status", "--json"}))["inForce"]; };
    const auto setTime = [](const fs::path& file, std::chrono::seconds fromNow) {
        fs::last_write_time(file, fs::file_time_type::clock::now() + fromNow);
    };
    // No lock file: Didezuv never started with the profile; it cannot be told.
    EXPECT_TRUE(inForce().is_null());

    // Started after user.js was written: in force.
    const fs::path lockFile = test::ProfileLockFile(folder_);
    WriteBytes(lockFile, "");
    setTime(userJs_, -std::chrono::seconds(60));
    setTime(lockFile, -std::chrono::seconds(10));
    EXPECT_EQ(inForce(), true);
    EXPECT_NE(RunTool({"status"}).out.find("In force:         yes (Didezuv started after user.js was last written)"),
              std::string::npos);

    // user.js written after that start: from Didezuv's next start.
    setTime(userJs_, std::chrono::seconds(0));
    EXPECT_EQ(inForce(), false);

    // Running since before the write (--force while it runs): not yet either.
    {
        test::HeldProfileLock running(folder_);
        ASSERT_TRUE(running.Held());
        setTime(lockFile, -std::chrono::seconds(30));
        ASSERT_EQ(RunTool({"optimize", "--mode", "medium", "--force"}).status, 0);
        EXPECT_EQ(inForce(), false);
        EXPECT_NE(RunTool({"status"}).out.find("Didezuv runs since before user.js was last written"), std::string::npos);
    }
    // It started again after the write.
    setTime(lockFile, std::chrono::seconds(5));
    EXPECT_EQ(inForce(), true);
}
#endif

}  // namespace
}  // namespace zephrix
