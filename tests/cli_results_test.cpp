// The command-line tool's machine-readable results, its previews, the
// profiles it can work on and the rewrite it leaves out when nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/json_output.h"
#include "cli/zephrix_cli.h"
#include "optimizer/preference_writer.h"
#include "optimizer/saved_state_reader.h"
#include "cli_runner.h"
#include "platform/failure.h"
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

// Runs with --json added; the output must be exactly one JSON object.
json RunJson(std::vector<std::string> arguments, int expectedStatus) {
    arguments.push_back("--json");
    const Outcome result = RunTool(arguments);
    EXPECT_EQ(result.status, expectedStatus) << ::testing::PrintToString(arguments) << result.err;
    json parsed = json::parse(result.out, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << result.out;
    return parsed;
}

TEST(CommandLineResultsTest, JsonResultsOfEachCommand) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile("Profiles/x.default");
    const std::string folder = userJs.parent_path().string();

    json r = RunJson({"optimize", "--mode", "slow", "--tweak", "no-blink=on", "--menu", "250"}, 0);
    EXPECT_EQ(r["command"], "optimize");
    EXPECT_EQ(r["profile"], folder);
    EXPECT_EQ(r["preferenceFile"], userJs.string());
    EXPECT_EQ(r["changed"], true);
    EXPECT_EQ(r["choices"], json::parse(R"({"mode": "slow", "menu": 250, "tweaks": {"no-blink": "on",
        "error-pages": "off", "autofill": "on", "go-button": "on", "ssl-cache": "off", "trim-memory": "off"}})"));
    EXPECT_TRUE(r.contains("error") && r["error"].is_null()) << r;
    // The original state, no user.js, was kept as an empty user.def.
    EXPECT_EQ(r["keptUserJsAs"], (userJs.parent_path() / "user.def").string());
    EXPECT_EQ(ReadBytes(userJs.parent_path() / "user.def"), "");

    r = RunJson({"status"}, 0);
    EXPECT_EQ(r["command"], "status");
    EXPECT_EQ(r["changed"], false);
    EXPECT_EQ(r["choices"]["mode"], "slow");
    EXPECT_EQ(r["preferenceFileFound"], true);
    EXPECT_EQ(r["backupFileFound"], true);

    // An existing backup of other bytes without --yes is kept: a failure, as
    // without --json.
    r = RunJson({"backup"}, 1);
    EXPECT_EQ(r["changed"], false);
    EXPECT_EQ(r["error"]["what"], "declined");
    EXPECT_EQ(r["error"]["path"], (userJs.parent_path() / "user.def").string());
    r = RunJson({"backup", "--yes"}, 0);
    EXPECT_EQ(r["changed"], true);
    EXPECT_EQ(r["backupFile"], (userJs.parent_path() / "user.def").string());
    ASSERT_EQ(RunTool({"optimize", "--mode", "fast"}).status, 0);

    r = RunJson({"restore"}, 0);
    EXPECT_EQ(r["changed"], true);

    // Failures and usage errors: the same exit statuses, an "error" object
    // with its three fields, and still one line on standard error.
    fs::remove(userJs.parent_path() / "user.def");
    r = RunJson({"restore"}, 1);
    EXPECT_EQ(r["changed"], false);
    EXPECT_EQ(r["error"]["what"], "no-backup");
    EXPECT_FALSE(r["error"]["reason"].get<std::string>().empty());
    const Outcome usage = RunTool({"optimize", "--mode", "warp", "--json"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(json::parse(usage.out)["error"]["what"], "usage");
    EXPECT_EQ(usage.err.rfind("zephrix: --mode takes fast, medium or slow, not 'warp' (see 'zephrix optimize --help')\n", 0), 0u) << usage.err;
}

TEST(CommandLineResultsTest, ExplainNeedsNoProfileAndTakesTheChoiceOptions) {
    AppdataTree tree;  // nothing in it
    const Outcome text = RunTool({"explain", "--mode", "medium", "--tweak", "no-blink=on", "--menu", "300"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Speed mode medium: Medium"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Tweak no-blink on: Disable blinking text\n  browser.blink_allowed = false\n      "),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  ui.submenuDelay = 300\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("content.interrupt.parsing"), std::string::npos) << "Medium does not write it";

    const json r = RunJson({"explain", "--menu", "click"}, 0);
    EXPECT_EQ(r["choices"]["mode"], "fast");
    EXPECT_EQ(r["preferences"].back(), json::parse(R"({"choice": "menu", "name": "ui.submenuDelay",
        "value": "65000", "description": "the wait, in milliseconds, before a submenu opens; 65000 opens submenus only on a click"})"));
    EXPECT_EQ(RunTool({"explain", "--tweak", "warp=on"}).status, 2);
    EXPECT_EQ(RunTool({"explain", "--yes"}).status, 2);
    EXPECT_TRUE(test::ListFolder(tree.Root()).empty());
}

TEST(CommandLineResultsTest, ProfileOptionWorksOnThatFolderOnlyAndNeverCreatesIt) {
    AppdataTree tree;  // no profiles.ini at all
    const fs::path other = tree.Root() / "elsewhere" / "my profile";
    fs::create_directories(other);

    json r = RunJson({"optimize", "--profile", other.string() + "/", "--mode", "medium"}, 0);
    EXPECT_EQ(r["profile"], other.string());
    EXPECT_EQ(ReadSpeedMode((other / "user.js").string()), 1);
    r = RunJson({"status", "--profile=" + other.string()}, 0);
    EXPECT_EQ(r["choices"]["mode"], "medium");
    EXPECT_EQ(RunTool({"backup", "--yes", "--profile", other.string()}).status, 0);
    EXPECT_EQ(ReadBytes(other / "user.def"), ReadBytes(other / "user.js"));
    EXPECT_EQ(RunTool({"restore", "--profile", other.string()}).status, 0);
    EXPECT_FALSE(fs::exists(tree.DidezuvFolder())) << "the default profile was not looked for, nor made";

    const fs::path missing = tree.Root() / "no such folder";
    for (const char* command : {"status", "optimize", "backup", "restore"}) {
        const Outcome result = RunTool({command, "--profile", missing.string()});
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.err.find(missing.string() + ": no such profile folder"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(missing)) << command;
    }
    EXPECT_EQ(RunTool({"optimize", "--profile"}).status, 2);
    EXPECT_EQ(RunTool({"profiles", "--profile", other.string()}).status, 2);
}

// Every command works on the profile Didezuv starts with, and refuses a bad
// entry with one line and nothing written.
TEST(CommandLineResultsTest, CommandsUseTheInstallationsProfileAndRefuseABadOne) {
    AppdataTree tree;
    const fs::path used = tree.DidezuvFolder() / "q8w1e5rt.default-main";
    const fs::path older = tree.DidezuvFolder() / "old.default";
    fs::create_directories(used);
    fs::create_directories(older);
    tree.WriteProfilesIni("[Profile1]\r\nName=default-main\r\nIsRelative=1\r\nPath=q8w1e5rt.default-main\r\n\r\n"
                          "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=old.default\r\nDefault=1\r\n\r\n"
                          "[Install4F96D1932A9F858E]\r\nDefault=q8w1e5rt.default-main\r\nLocked=1\r\n");
    json r = RunJson({"optimize", "--mode", "medium"}, 0);
    EXPECT_EQ(r["preferenceFile"], (used / "user.js").string());
    EXPECT_TRUE(fs::exists(used / "user.js"));
    EXPECT_FALSE(fs::exists(older / "user.js")) << "the older profile, which Didezuv does not start with";
    EXPECT_EQ(RunJson({"status"}, 0)["profile"], used.string());

    tree.WriteProfilesIni("[Profile0]\r\nName=default\r\nIsRelative=0\r\nPath=old.default\r\n");
    for (const char* command : {"status", "optimize", "backup", "restore"}) {
        r = RunJson({command}, 1);
        EXPECT_EQ(r["error"]["what"], "bad-profiles-ini") << command;
        EXPECT_EQ(r["error"]["path"], (tree.DidezuvFolder() / "profiles.ini").string()) << command;
        const Outcome text = RunTool({command});
        EXPECT_EQ(text.status, 1) << command;
        EXPECT_NE(text.err.find("IsRelative=0, but its Path is not a whole path: old.default\n"), std::string::npos)
            << text.err;
        EXPECT_EQ(std::count(text.err.begin(), text.err.end(), '\n'), 1) << text.err;
    }
    EXPECT_FALSE(fs::exists(older / "user.js"));
    EXPECT_EQ(test::ListFolder(used), (std::vector<std::string>{"prefs.def", "user.def", "user.js"}));
}

#ifndef _WIN32
// A new account keeps Didezuv's folder under ~/.config: status finds it and
// optimize writes there.
TEST(CommandLineResultsTest, ANewAccountsProfileIsFoundUnderTheConfigFolder) {
    AppdataTree tree;
    test::EnvironmentGuard home("HOME");
    test::EnvironmentGuard xdg("XDG_CONFIG_HOME");
    test::UnsetEnvironment("APPDATA");
    xdg.Unset();
    home.Set(tree.Root().string());
    fs::create_directories(tree.Root() / ".mozilla");  // empty: it does not count
    const fs::path folder = tree.Root() / ".config" / "mozilla" / "didezuv";
    fs::create_directories(folder / "p7d2m4tz.default-main");
    WriteBytes(folder / "profiles.ini", "[Profile0]\nName=default-main\nIsRelative=1\nPath=p7d2m4tz.default-main\n\n"
                                        "[Install4F96D1932A9F858E]\nDefault=p7d2m4tz.default-main\nLocked=1\n");
    const Outcome status = RunTool({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("Didezuv folder:   " + folder.string() + " (found)"), std::string::npos) << status.out;
    EXPECT_EQ(RunTool({"optimize"}).status, 0);
    EXPECT_TRUE(fs::exists(folder / "p7d2m4tz.default-main" / "user.js"));
}
#endif

TEST(CommandLineResultsTest, DryRunAndDiffPreviewAndWriteNothing) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    const std::string expected = ReadBytes(test::DataFile("expected/fast_design_time.js"));

    // No user.js yet: the preview shows the whole file and makes none.
    Outcome result = RunTool({"optimize", "--dry-run"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_FALSE(fs::exists(userJs));

    ASSERT_EQ(RunTool({"optimize"}).status, 0);
    EXPECT_EQ(RunTool({"optimize", "--diff"}).out, "") << "no diff when nothing would change";
    json r = RunJson({"optimize", "--diff"}, 0);
    EXPECT_EQ(r["wouldChange"], false);
    EXPECT_EQ(r["changed"], false);

    result = RunTool({"optimize", "--diff", "--mode", "slow"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("--- " + userJs.string() + "\n+++ " + userJs.string() + " (optimized)\n@@ ", 0), 0u)
        << result.out;
    // The marker is the last line, without a line end, and changes from 0 to 2.
    EXPECT_NE(result.out.find("\n-user_pref(\"didezuv.zephrix.speedmode\", 0);\n\\ No newline at end of file\n"
                              "+user_pref(\"didezuv.zephrix.speedmode\", 2);\n\\ No newline at end of file\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("\n+user_pref(\"content.maxtextrun\", 8191);\r\n"), std::string::npos) << result.out;
    EXPECT_EQ(ReadBytes(userJs), expected) << "a preview writes nothing";

    r = RunJson({"optimize", "--dry-run", "--mode", "slow"}, 0);
    EXPECT_EQ(r["wouldChange"], true);
    EXPECT_EQ(r["changed"], false);
    EXPECT_TRUE(r["content"].get<std::string>().ends_with("\r\nuser_pref(\"didezuv.zephrix.speedmode\", 2);"));
    EXPECT_EQ(ReadBytes(userJs), expected);
}

TEST(CommandLineResultsTest, AnUnchangedFileIsNotRewritten) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    ASSERT_EQ(RunJson({"optimize", "--mode", "medium"}, 0)["changed"], true);
    // Whole seconds: every file system keeps those exactly.
    const fs::file_time_type old =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::last_write_time(userJs, old);

    const Outcome text = RunTool({"optimize", "--mode", "medium"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, userJs.string() + " already holds these choices; it was not rewritten\n");
    EXPECT_EQ(fs::last_write_time(userJs), old);
    EXPECT_EQ(RunJson({"optimize"}, 0)["changed"], false);
    EXPECT_EQ(fs::last_write_time(userJs), old);
    // The files the first run made: the original state as user.def, the record.
    EXPECT_EQ(test::ListFolder(userJs.parent_path()), (std::vector<std::string>{"prefs.def", "user.def", "user.js"}));

    // One byte off (a hand edit) is a change: the file is written again.
    std::string bytes = ReadBytes(userJs);
    bytes.back() = ' ';
    WriteBytes(userJs, bytes);
    fs::last_write_time(userJs, old);
    EXPECT_EQ(RunJson({"optimize"}, 0)["changed"], true);
    EXPECT_NE(fs::last_write_time(userJs), old);
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 1);
}

// The window's road: ApplySpeedMode still reports success (so the window
// shows its message), but a file with the same bytes keeps its time.
TEST(UnchangedPreferenceFileTest, ApplySpeedModeLeavesEqualBytesAloneAndRewritesOthers) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    BuildMiscTweakBlock("true:false:true:false:true:false:65000");
    ASSERT_TRUE(ApplySpeedMode(kSlow));
    const std::string written = ReadBytes(userJs);
    // Whole seconds: every file system keeps those exactly.
    const fs::file_time_type old =
        std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::last_write_time(userJs, old);

    EXPECT_TRUE(ApplySpeedMode(kSlow));
    EXPECT_EQ(fs::last_write_time(userJs), old);
    EXPECT_EQ(ReadBytes(userJs), written);

    EXPECT_TRUE(ApplySpeedMode(kFast));
    EXPECT_NE(fs::last_write_time(userJs), old);
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 0);
}

}  // namespace
}  // namespace zephrix

namespace zephrix {
namespace {

// Control bytes in a message are shown escaped, so that a file name cannot
// break a message into lines or send the terminal an escape sequence.
TEST(MessageTextTest, ControlBytesAreEscapedAndNothingElse) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain/path/user.js", "plain/path/user.js"},
        {"two\nlines", "two\\x0Alines"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
        {"tab\there\r", "tab\\x09here\\x0D"},
        {"C:\\Users\\\xC3\xA9", "C:\\Users\\\xC3\xA9"},  // backslashes and UTF-8 stay
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.text;
    const Failure failure{FailureKind::kNoAccess, "Could not write user.js", "/p/a\nb/user.js", "Permission denied"};
    EXPECT_EQ(failure.Describe(), "Could not write user.js: /p/a\\x0Ab/user.js: Permission denied");
}

// A path that is not valid UTF-8 is given in JSON with its stray bytes (and
// its backslashes) as \xNN, so that the real name can be recovered.
TEST(JsonPathTest, PathsThatAreNotUtf8NameTheRealFile) {
    struct Case {
        std::string path;
        std::string json;
    };
    const Case cases[] = {
        {"/home/\xC3\xA9/user.js", "/home/\xC3\xA9/user.js"},
        {"C:\\Users\\me", "C:\\Users\\me"},  // valid: as it is
        {"/home/\xFF/user.js", "/home/\\xFF/user.js"},
        {"/a\\b/\xFE", "/a\\x5Cb/\\xFE"},
        {"/over\xC0\x80long", "/over\\xC0\\x80long"},
        {"/half\xE2\x82", "/half\\xE2\\x82"},
        {"/surrogate\xED\xA0\x80", "/surrogate\\xED\\xA0\\x80"},
        {"/\xF0\x9F\x98\x80\xFF", "/\xF0\x9F\x98\x80\\xFF"},
    };
    for (const Case& c : cases) {
        const json shown = cli::PathJson(c.path);
        ASSERT_TRUE(shown.is_string());
        EXPECT_EQ(shown.get<std::string>(), c.json) << c.json;
        EXPECT_NO_THROW((void)shown.dump()) << c.json;
    }
}

#ifndef _WIN32
// End to end: a profile folder whose name holds a line break and a byte that
// is not UTF-8.
TEST(JsonPathTest, TheToolNamesSuchAFolderInTextAndJson) {
    AppdataTree tree;
    const fs::path folder = tree.Root() / "odd\n\xFF";
    fs::create_directories(folder);
    // Text shows the line break escaped and the other bytes as they are.
    const std::string shownFolder = (tree.Root() / "odd").string() + "\\x0A\xFF";
    json r = RunJson({"status", "--profile", folder.string()}, 0);
    EXPECT_EQ(r["profile"], (tree.Root() / "odd").string() + "\n\\xFF");
    const Outcome status = RunTool({"status", "--profile", folder.string()});
    EXPECT_NE(status.out.find("Profile folder:   " + shownFolder + " (given with --profile)\n"), std::string::npos)
        << status.out;
    fs::create_directory(folder / "user.js");
    const Outcome failed = RunTool({"optimize", "--profile", folder.string()});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_NE(failed.err.find(shownFolder + "/user.js"), std::string::npos) << failed.err;
}
#endif

}  // namespace
}  // namespace zephrix
