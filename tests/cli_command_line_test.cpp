// How zephrix reads its command line and what each kind of line gives: options
// before and after the command, mistakes with a suggestion, help per
// command, the keys of status's JSON, commands that change nothing when there
// is nothing to change, the backup question and the previews.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/zephrix_cli.h"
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

// A plain substring test; an empty piece is found in any text, so a table row whose expected
// output is empty accepts whatever standard output the run gives.
bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// A line of the table: the arguments ("{dir}" stands for the profile folder),
// the exit status, and a piece of standard output and of standard error
// (empty: standard error stays empty).
struct LineCase {
    // The command line without the program name; "{dir}" is swapped for the real profile folder
    // before the run, once per argument.
    std::vector<std::string> arguments;
    int status;
    // Must appear somewhere in standard output, after the same "{dir}" swap; empty accepts any
    // output.
    std::string out;
    // Empty means standard error must be exactly empty; otherwise it must contain this piece and
    // be a single line.
    std::string err;
};

// Each row runs the tool on a fresh profile tree and checks only its status and the two pieces of
// text, so rows cannot see each other's files.
TEST(CommandLineParsingTest, EachLineGivesItsStatusAndText) {
    // Status 0 is success and 2 a mistake in the line itself; the rows mix both, including option
    // values that look like options or signed and padded numbers.
    const LineCase cases[] = {
        // Options before or after the command, in either spelling.
        {{"--profile", "{dir}", "status"}, 0, "Profile folder:   {dir} (given with --profile)", ""},
        {{"status", "--profile", "{dir}"}, 0, "Profile folder:   {dir} (given with --profile)", ""},
        {{"--profile={dir}", "--json", "status"}, 0, "\"command\": \"status\"", ""},
        // (A profile without user.js: its first Optimize would keep an empty user.def.)
        {{"--mode", "slow", "optimize", "--dry-run", "--profile", "{dir}"}, 0, "user_pref(",
         "user.def would be made, empty, for restore to return to (there is no user.js)\n"},
        {{"optimize", "--dry-run", "--tweak=no-blink=on", "--menu=0", "--profile={dir}"}, 0,
         "user_pref(\"browser.blink_allowed\", false);", "user.def would be made"},
        {{"--", "status"}, 0, "Speed mode:", ""},
        // An option is never taken as another option's value.
        {{"status", "--profile", "--json"}, 2, "", "zephrix: --profile takes DIR|NAME (see 'zephrix status --help')\n"},
        {{"optimize", "--mode", "--dry-run"}, 2, "", "--mode takes fast|medium|slow"},
        {{"optimize", "--menu", "-1"}, 2, "", "not '-1'"},
        {{"optimize", "--menu=-0"}, 2, "", "not '-0'"},
        {{"optimize", "--menu=+5"}, 2, "", "not '+5'"},
        {{"optimize", "--menu= 5"}, 2, "", "not ' 5'"},
        {{"optimize", "--menu=1200"}, 0, "", "user.def was made, empty"},
        {{"optimize", "--menu=01200"}, 0, "", "user.def was made, empty"},
        {{"optimize", "--menu=1201"}, 2, "", "not '1201'"},
        {{"status", "--json=yes"}, 2, "", "--json takes no value"},
        // Mistakes, with the nearest right word.
        {{"stauts"}, 2, "", "zephrix: unknown command 'stauts'; did you mean 'status'? (see 'zephrix --help')\n"},
        {{"--verison"}, 2, "", "unknown option '--verison'; did you mean '--version'?"},
        {{"optimize", "--dyr-run"}, 2, "", "optimize: unknown option '--dyr-run'; did you mean '--dry-run'?"},
        {{"optimize", "--mode=fsat"}, 2, "", "not 'fsat'; did you mean 'fast'?"},
        {{"optimize", "--tweak", "no-blnk=on"}, 2, "", "did you mean 'no-blink'?"},
        {{"backup", "--yse"}, 2, "", "did you mean '--yes'?"},
        {{"profiles", "--profile", "{dir}"}, 2, "", "profiles: unknown option '--profile'"},
        {{"--yes", "status"}, 2, "", "status: unknown option '--yes'"},
        {{"status", "extra"}, 2, "", "status: unexpected argument 'extra'"},
        {{"optimize", "--dry-run", "--diff"}, 2, "", "give one"},
        {{"help", "stauts"}, 2, "", "did you mean 'status'?"},
        {{}, 2, "", "no command given"},
        // Help of one command, however asked for, even on a wrong line.
        {{"optimize", "--help"}, 0, "Usage: zephrix optimize [OPTIONS]\n", ""},
        {{"help", "optimize"}, 0, "Usage: zephrix optimize [OPTIONS]\n", ""},
        {{"--help", "optimize"}, 0, "Usage: zephrix optimize [OPTIONS]\n", ""},
        {{"-h", "backup", "--bogus"}, 0, "  -y, --yes", ""},
        {{"help"}, 0, "Commands:\n", ""},
        {{"--version", "status"}, 0, "zephrix (Didezuv Zephrix) 1.1.2\n", ""},
    };
    // A new tree per row keeps any file an optimize row makes from reaching the rows after it.
    for (const LineCase& c : cases) {
        AppdataTree tree;
        const std::string dir = tree.MakeProfile().parent_path().string();
        std::vector<std::string> arguments;
        for (std::string argument : c.arguments) {
            // Only the first "{dir}" is replaced; 5 is its length, so "--profile={dir}" becomes
            // "--profile=" followed by the folder path.
            if (const std::size_t at = argument.find("{dir}"); at != std::string::npos) argument.replace(at, 5, dir);
            arguments.push_back(argument);
        }
        std::string out = c.out;
        if (const std::size_t at = out.find("{dir}"); at != std::string::npos) out.replace(at, 5, dir);
        // The printed argument list labels every failure so a broken row can be found in the
        // table.
        const std::string line = ::testing::PrintToString(arguments);
        const Outcome result = RunTool(arguments);
        // Standard error is shown on a wrong status since it usually says why.
        EXPECT_EQ(result.status, c.status) << line << "\n" << result.err;
        EXPECT_TRUE(Contains(result.out, out)) << line << "\n" << result.out;
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "") << line;
        } else {
            EXPECT_TRUE(Contains(result.err, c.err)) << line << "\n" << result.err;
            // A message on standard error is one line: the count of '\n' must be exactly 1, so a
            // two-line error or one without a line end fails.
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << line << "\n" << result.err;
        }
    }
}

// A command's help shows that command only.
TEST(CommandLineParsingTest, HelpOfACommandShowsOnlyItsOwnOptions) {
    // backup's help must name its own --yes and nothing of optimize's options or usage line.
    const Outcome backup = RunTool({"backup", "--help"});
    EXPECT_TRUE(Contains(backup.out, "--yes"));
    EXPECT_FALSE(Contains(backup.out, "--mode"));
    EXPECT_FALSE(Contains(backup.out, "zephrix optimize"));
    const Outcome profiles = RunTool({"help", "profiles"});
    EXPECT_FALSE(Contains(profiles.out, "--profile"));
    // General help and one command's help must differ, or per-command help would just be the full
    // text.
    EXPECT_NE(RunTool({"help"}).out, RunTool({"help", "status"}).out);
}

// status --json has the same keys in every state of the profile; null marks
// what is not there, and nothing counts as saved without a marker.
TEST(CommandLineParsingTest, StatusJsonHasTheSameKeysWhateverIsThere) {
    struct Case {
        const char* name;
        bool profile;
        const char* userJs;  // nullptr: none; "/": a folder
        // Expected preferenceFileState text; nullptr expects a JSON null there.
        const char* fileState;
        // When true, savedChoices must be an object and mode "medium"; when false it must be null.
        bool saved;
    };
    const Case cases[] = {
        {"no profile", false, nullptr, nullptr, false},
        {"no user.js", true, nullptr, "missing", false},
        {"user.js without markers", true, "user_pref(\"a\", 1);\r\n", "found", false},
        {"user.js is a folder", true, "/", "not a file", false},
        {"saved choices", true, "", "found", true},
    };
    // The key set of the first JSON output; every later output, including the wrong line's, must
    // match it exactly.
    std::set<std::string> firstKeys;
    for (const Case& c : cases) {
        AppdataTree tree;
        if (c.profile) {
            const fs::path userJs = tree.MakeProfile();
            // nullptr becomes "-", meaning no user.js is written; "/" makes a folder; "" runs a
            // real optimize so markers and saved choices exist.
            const std::string content = c.userJs != nullptr ? c.userJs : "-";
            if (content == "/") {
                fs::create_directory(userJs);
            } else if (content.empty()) {
                // Runs without --profile, so it acts on the profile the tool finds by itself in
                // this tree.
                ASSERT_EQ(RunTool({"optimize", "--mode", "medium"}).status, 0);
            } else if (content != "-") {
                WriteBytes(userJs, content);
            }
        }
        // Each state is checked both as found by the tool and by an explicit --profile; without a
        // profile there is no folder to name, so that pass is skipped.
        for (const bool withFolderOption : {false, true}) {
            if (withFolderOption && !c.profile) continue;
            std::vector<std::string> args{"status", "--json"};
            if (withFolderOption) {
                args.push_back("--profile");
                args.push_back((tree.DidezuvFolder() / "Profiles" / "abcd1234.default").string());
            }
            const Outcome result = RunTool(args);
            ASSERT_EQ(result.status, 0) << c.name << result.err;
            const json r = json::parse(result.out);
            std::set<std::string> keys;
            for (const auto& item : r.items()) keys.insert(item.key());
            // The first case sets the reference, so the later cases are all compared with "no
            // profile".
            if (firstKeys.empty()) firstKeys = keys;
            EXPECT_EQ(keys, firstKeys) << c.name;
            EXPECT_TRUE(r.at("error").is_null()) << c.name;
            // null exactly when nothing is saved; a user.js with user_pref lines but no markers
            // still counts as unsaved.
            EXPECT_EQ(r.at("savedChoices").is_null(), !c.saved) << c.name << r;
            EXPECT_TRUE(r.at("choices").is_object()) << c.name;
            if (c.fileState == nullptr) {
                EXPECT_TRUE(r.at("preferenceFileState").is_null()) << c.name;
            } else {
                EXPECT_EQ(r.at("preferenceFileState"), c.fileState) << c.name;
            }
            if (c.saved) {
                EXPECT_EQ(r.at("savedChoices").at("mode"), "medium");
            }
        }
        // A wrong line has the same keys too.
        const Outcome wrong = RunTool({"status", "--json", "--profile", "--json"});
        EXPECT_EQ(wrong.status, 2);
        const json wrongResult = json::parse(wrong.out);
        std::set<std::string> wrongKeys;
        for (const auto& item : wrongResult.items()) wrongKeys.insert(item.key());
        EXPECT_EQ(wrongKeys, firstKeys) << wrong.out;
        const Outcome text = RunTool({"status"});
        // The plain-text status shows the starting choices only when none are saved.
        EXPECT_EQ(Contains(text.out, "the window would start with:"), !c.saved) << c.name << text.out;
        // A folder in place of user.js must not be reported as missing just before the Backup
        // line.
        EXPECT_FALSE(c.fileState != nullptr && std::string(c.fileState) == "not a file" &&
                     Contains(text.out, "(missing)\nBackup"))
            << text.out;
    }
}

// Backup and restore leave files alone that already hold the bytes they would
// get: nothing is asked, rewritten or touched, and "changed" is false.
TEST(CommandLineParsingTest, BackupAndRestoreChangeNothingThatIsAlreadyRight) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    const fs::path userDef = userJs.parent_path() / "user.def";
    // After optimize then backup, user.def holds exactly the bytes of user.js, so backup and
    // restore below have nothing to change.
    ASSERT_EQ(RunTool({"optimize"}).status, 0);
    ASSERT_EQ(RunTool({"backup", "--yes"}).status, 0);
    // Both files are set an hour into the past so any rewrite would show as a newer write time.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(userJs, old);
    fs::last_write_time(userDef, old);
    // As the file system keeps them (some round the time).
    const auto jsTime = fs::last_write_time(userJs);
    const auto defTime = fs::last_write_time(userDef);

    struct Case {
        std::vector<std::string> arguments;
        bool interactive;
    };
    // Interactive backup gets "y\n" on standard input, yet must ask nothing because the bytes
    // already match.
    const Case cases[] = {{{"backup"}, false}, {{"backup"}, true}, {{"backup", "--yes"}, false}, {{"restore"}, false}};
    for (const Case& c : cases) {
        const Outcome result = RunTool({c.arguments.begin(), c.arguments.end()}, "y\n", c.interactive);
        EXPECT_EQ(result.status, 0) << c.arguments[0] << result.err;
        EXPECT_EQ(result.err, "") << "nothing is asked";
        EXPECT_TRUE(Contains(result.out, "already holds the bytes of")) << result.out;
        std::vector<std::string> withJson = c.arguments;
        withJson.push_back("--json");
        // The same command repeated with --json must also report changed as false, and the write
        // times must still be untouched afterwards.
        EXPECT_EQ(json::parse(RunTool(withJson).out)["changed"], false);
        EXPECT_EQ(fs::last_write_time(userJs), jsTime) << c.arguments[0];
        EXPECT_EQ(fs::last_write_time(userDef), defTime) << c.arguments[0];
    }
    // Different bytes are still backed up and restored.
    WriteBytes(userJs, "changed");
    EXPECT_EQ(json::parse(RunTool({"restore", "--json"}).out)["changed"], true);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(userDef));
    // And a differing user.js is copied into user.def by backup --yes.
    WriteBytes(userJs, "changed again");
    EXPECT_EQ(json::parse(RunTool({"backup", "--yes", "--json"}).out)["changed"], true);
    EXPECT_EQ(ReadBytes(userDef), "changed again");
}

// The overwrite question: on standard error, "[y/N]", and only a yes says Yes.
TEST(CommandLineParsingTest, TheBackupQuestionDefaultsToNo) {
    // Only "y" and "yes" overwrite; an empty line, end of input, "n" and anything else keep the
    // old backup.
    const struct {
        const char* answer;
        bool overwritten;
    } cases[] = {{"\n", false}, {"", false}, {"n\n", false}, {"maybe\n", false}, {"y\n", true}, {"yes\n", true}};
    for (const auto& c : cases) {
        AppdataTree tree;
        const fs::path userJs = tree.MakeProfile();
        WriteBytes(userJs, "new");
        WriteBytes(userJs.parent_path() / "user.def", "old");
        const Outcome result = RunTool({"backup"}, c.answer, true);
        EXPECT_EQ(result.status, 0) << c.answer;
        // The whole dialogue goes to standard error; at end of input the tool ends the question
        // line itself, so the text still closes with a newline.
        EXPECT_EQ(result.err, "Profile: " + userJs.parent_path().string() + "\n" +
                                  (userJs.parent_path() / "user.def").string() +
                                  " holds your own user.js (not written by this program).\n"
                                  "Backup file is already exist. Do you want to overwrite it? [y/N] " +
                                  (std::string(c.answer).empty() ? "\n" : ""))
            << result.err;
        // The question never reaches standard output, which stays free for results.
        EXPECT_FALSE(Contains(result.out, "[y/N]"));
        EXPECT_EQ(ReadBytes(userJs.parent_path() / "user.def"), c.overwritten ? "new" : "old") << c.answer;
    }
}

// A preview fails where the real run would, with the same status and words;
// --check answers with its status; --diff always ends its last line.
TEST(CommandLineParsingTest, PreviewsPredictTheRealRun) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    // A folder where user.js belongs makes the real optimize fail with status 1.
    fs::create_directory(userJs);  // a folder where user.js belongs
    const Outcome real = RunTool({"optimize", "--mode", "slow"});
    ASSERT_EQ(real.status, 1);
    // Each preview must fail with the same status and standard error as the real run and print
    // nothing on standard output.
    for (const char* preview : {"--dry-run", "--diff", "--check"}) {
        const Outcome result = RunTool({"optimize", "--mode", "slow", preview});
        EXPECT_EQ(result.status, real.status) << preview;
        EXPECT_EQ(result.err, real.err) << preview;
        EXPECT_EQ(result.out, "") << preview;
    }
    // The folder is empty, so removing it leaves the profile without user.js again.
    fs::remove(userJs);
    // No profile at all.
    AppdataTree empty;
    // With no profile in the new tree, the dry run must still give the real run's error and
    // status.
    const Outcome none = RunTool({"optimize"});
    EXPECT_EQ(RunTool({"optimize", "--dry-run"}).err, none.err);
    EXPECT_EQ(RunTool({"optimize", "--dry-run"}).status, none.status);
}

TEST(CommandLineParsingTest, CheckAndDiffReportTheWantedState) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    // A file without a final line end shows in the diff as a removed line followed by the usual
    // no-newline marker.
    WriteBytes(userJs, "no final newline");
    Outcome diff = RunTool({"optimize", "--diff"});
    EXPECT_EQ(diff.status, 0);
    EXPECT_TRUE(Contains(diff.out, "-no final newline\n\\ No newline at end of file\n")) << diff.out;
    EXPECT_EQ(diff.out.back(), '\n');
    // --check gives status 1 while the file differs from what optimize would write, and neither
    // preview writes it.
    EXPECT_EQ(RunTool({"optimize", "--check"}).status, 1);
    EXPECT_EQ(ReadBytes(userJs), "no final newline");
    ASSERT_EQ(RunTool({"optimize"}).status, 0);
    // After a real optimize the file matches, so --check gives 0; asking for another mode makes it
    // differ again.
    const Outcome check = RunTool({"optimize", "--check"});
    EXPECT_EQ(check.status, 0);
    EXPECT_TRUE(Contains(check.out, "already holds these choices")) << check.out;
    EXPECT_EQ(RunTool({"optimize", "--check", "--mode", "slow"}).status, 1);
}

// explain starts from the saved choices, of the default profile or of --profile.
TEST(CommandLineParsingTest, ExplainStartsFromTheSavedChoices) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    // Saves mode slow and menu 300 in the default profile for explain to start from.
    ASSERT_EQ(RunTool({"optimize", "--mode", "slow", "--menu", "300"}).status, 0);
    json r = json::parse(RunTool({"explain", "--json"}).out);
    EXPECT_EQ(r["choices"]["mode"], "slow");
    EXPECT_EQ(r["choices"]["menu"], 300);
    EXPECT_EQ(r["savedChoices"]["mode"], "slow");
    // A choice given on the line replaces only that choice; the mode still comes from the saved
    // choices.
    r = json::parse(RunTool({"explain", "--json", "--menu", "click"}).out);
    EXPECT_EQ(r["choices"]["mode"], "slow");
    EXPECT_EQ(r["choices"]["menu"], "click");
    const Outcome text = RunTool({"explain", "--profile", userJs.parent_path().string()});
    EXPECT_EQ(text.status, 0) << text.err;
    // rfind with start 0 returns 0 only when the output begins with this text, so this is a prefix
    // test.
    EXPECT_EQ(text.out.rfind("From the saved choices in " + userJs.string() + ":\n", 0), 0u) << text.out;
    // A --profile folder that does not exist ends with status 1.
    EXPECT_EQ(RunTool({"explain", "--profile", (tree.Root() / "nowhere").string()}).status, 1);
    // With user.js gone nothing is saved, so savedChoices is null and the mode falls back to fast.
    fs::remove(userJs);
    r = json::parse(RunTool({"explain", "--json"}).out);
    EXPECT_TRUE(r["savedChoices"].is_null());
    EXPECT_EQ(r["choices"]["mode"], "fast");
}

}  // namespace
}  // namespace zephrix
