/*
 * Drives the command-line tool through RunTool, which calls cli::Run in this process with string
 * streams in place of the standard ones. Each test checks the exit status, both output streams,
 * and the files left in its own scratch Didezuv tree made by AppdataTree, so no state passes
 * between tests. Within a test, calls run in order, and later runs read what earlier ones saved.
 * Two tests start the built program through the shell instead, to see real line ends and a full
 * output device. One test fails file-system calls in turn through FailEachCallInTurn, to check
 * that status never reports unread choices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <streambuf>
#include <sstream>

#include "cli/zephrix_cli.h"
#include "optimizer/saved_state_reader.h"
#include "cli_runner.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;

using test::Outcome;
using test::RunTool;

TEST(CommandLineTest, OptimizeStartsFromTheSavedChoicesAndAppliesTheOptions) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // The first run has no earlier choices to start from, so its user.js must equal the stored
    // fast_design_time.js byte for byte.
    Outcome result = RunTool({"optimize"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The message as it stands, then the profile it was written to.
    EXPECT_EQ(result.out, "Your didezuv has been optimized successfuly\nProfile: " + userJs.parent_path().string() + "\n");
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(test::DataFile("expected/fast_design_time.js")));

    // Both spellings of an option are accepted, "--tweak value" as well as "--tweak=value", and
    // likewise "--menu=250".
    result = RunTool({"optimize", "--mode", "medium", "--tweak", "no-blink=on", "--tweak=error-pages=on",
                      "--tweak", "go-button=on", "--tweak", "ssl-cache=on", "--tweak", "trim-memory=on", "--menu=250"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(test::DataFile("expected/medium_all_checked_250.js")));

    // The next run starts from what the last one saved.
    result = RunTool({"optimize", "--mode", "slow", "--tweak", "autofill=off"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Slow mode reads back as 2, the value later spelled kSlow.
    EXPECT_EQ(ReadSpeedMode(userJs.string()), 2);
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "0:1:0:0:1:1:00250");

    // "--menu click" is stored as 65000 in the last field. That number is refused when given to
    // --menu directly (see the usage-error cases), so it can only come from the word.
    result = RunTool({"optimize", "--menu", "click"});
    EXPECT_EQ(ReadTweakStateCode(userJs.string()), "0:1:0:0:1:1:65000");
}

TEST(CommandLineTest, StatusShowsTheFilesAndTheChoices) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile("Profiles/x.default");
    // Saves non-default choices first, slow mode and a 600 ms menu, which status must then echo.
    ASSERT_EQ(RunTool({"optimize", "--mode", "slow", "--menu", "600"}).status, 0);
    const Outcome result = RunTool({"status"});
    EXPECT_EQ(result.status, 0);
    // The profile line must hold the name, the Default=1 mark and the folder together, in this
    // exact spacing.
    EXPECT_NE(result.out.find("Profile:          default (marked Default=1) " + userJs.parent_path().string() + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(userJs.string() + " (found)"), std::string::npos) << result.out;
    // The first Optimize kept the original state (no user.js) as an empty user.def.
    EXPECT_NE(result.out.find("user.def (found; it holds an empty user.js)"), std::string::npos) << result.out;
    // Didezuv never ran with this profile: no lock file tells when it started.
    EXPECT_NE(result.out.find("In force:         cannot be told (Didezuv's lock file does not tell"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Speed mode:       Slow (analog 57 Kbps modem or slower)"), std::string::npos);
    // Neither autofill nor no-blink was given as a --tweak, so these lines show the choices that
    // the first optimize started from.
    EXPECT_NE(result.out.find("[x] autofill"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("[ ] no-blink"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("open automatically after 600 ms"), std::string::npos) << result.out;
}

// Without a profile, every command names the Didezuv folder that was searched
// and why no profile was found, and shows no path with an empty profile in it
// (a doubled separator before user.js).
TEST(CommandLineTest, WithoutAProfileTheFolderSearchedAndTheReasonAreShown) {
    // Each case sets up one way the profile search can fail; reason is the text that both status
    // and the failing commands must contain.
    struct Case {
        const char* name;
        bool makeFolder;
        const char* profilesIni;  // nullptr: none
        const char* reason;
    };
    const Case cases[] = {
        {"no Didezuv folder", false, nullptr, "does not exist"},
        {"no profiles.ini", true, nullptr, "profiles.ini does not exist"},
        {"no [Profile0]", true, "[Profile1]\nPath=Profiles/other\n", "names no Path in section [Profile0]"},
    };
    const std::string doubled = test::Native("//");
    for (const Case& c : cases) {
        AppdataTree tree;
        // Only the cases after the first need the folder. In the first case, its absence is the
        // reason being tested.
        if (c.makeFolder) test::fs::create_directories(tree.DidezuvFolder());
        if (c.profilesIni != nullptr) tree.WriteProfilesIni(c.profilesIni);
        const std::string folder = tree.DidezuvFolder().string();

        // status still succeeds without a profile; only the commands that need a profile fail.
        const Outcome status = RunTool({"status"});
        EXPECT_EQ(status.status, 0) << c.name;
        EXPECT_NE(status.out.find("Didezuv folder:   " + folder), std::string::npos) << c.name << status.out;
        EXPECT_NE(status.out.find(c.reason), std::string::npos) << c.name << status.out;
        EXPECT_NE(status.out.find("Preference file:  none (no profile)"), std::string::npos) << status.out;
        EXPECT_EQ(status.out.find(doubled), std::string::npos) << c.name << status.out;

        for (const char* command : {"optimize", "backup", "restore"}) {
            std::vector<std::string> args{command};
            // Given --yes, backup cannot stop at the overwrite question, so its failure comes from
            // the missing profile alone.
            if (args[0] == "backup") args.push_back("--yes");
            const Outcome result = RunTool(args);
            EXPECT_EQ(result.status, 1) << c.name << " " << command;
            // The error puts the searched folder before the shared message, so the user sees where
            // the search looked.
            EXPECT_NE(result.err.find(": " + folder + ": no Didezuv profile was found"), std::string::npos)
                << c.name << " " << command << ": " << result.err;
            EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find(doubled), std::string::npos) << c.name << " " << command << ": " << result.err;
        }
        // Nothing was written anywhere in the tree.
        if (c.makeFolder) {
            // The folder may hold only the profiles.ini that the case wrote itself; no command may
            // have added an entry.
            EXPECT_EQ(test::ListFolder(tree.DidezuvFolder()),
                      std::vector<std::string>(c.profilesIni != nullptr ? 1 : 0, "profiles.ini"))
                << c.name;
        } else {
            // Without the folder, the tree's root must stay empty, so no command may create the
            // Didezuv folder.
            EXPECT_TRUE(test::ListFolder(tree.Root()).empty()) << c.name;
        }
    }
}

TEST(CommandLineTest, UsageErrorsExitWith2AndSayWhatWasWrong) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // user.js gets known bytes so that the last check can prove no rejected command touched it.
    WriteBytes(userJs, "keep me");
    // Each list is wrong in one way: no command, an unknown command, a bad or missing value, an
    // unknown tweak or setting, a menu value out of range or not a number, an unknown option, or
    // an extra word.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"frobnicate"},
                                               {"optimize", "--mode", "warp"},
                                               {"optimize", "--mode"},
                                               {"optimize", "--tweak", "nothing=on"},
                                               {"optimize", "--tweak", "autofill=maybe"},
                                               {"optimize", "--menu", "1201"},
                                               {"optimize", "--menu", "-1"},
                                               {"optimize", "--menu", "65000"},
                                               {"optimize", "--menu", "12x"},
                                               {"optimize", "--bogus"},
                                               {"status", "extra"},
                                               {"backup", "--no"},
                                               {"restore", "now"}}) {
        const Outcome result = RunTool(args);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(args);
        // A usage message starts with the program name, points to the help, and fills exactly one
        // line. rfind at position 0 tests for a prefix.
        EXPECT_EQ(result.err.rfind("zephrix: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("(see 'zephrix "), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    EXPECT_EQ(ReadBytes(userJs), "keep me");
}

TEST(CommandLineTest, FailuresExitWith1AndOneClearLine) {
    AppdataTree tree;
    // No profile exists yet, so optimize fails with status 1, not the usage status 2.
    Outcome result = RunTool({"optimize"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no Didezuv profile was found"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);

    const auto userJs = tree.MakeProfile();
    // A profile now exists but has no user.def, so restore names the full path of the file it
    // lacks.
    result = RunTool({"restore"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Could not restore user.js: " + (userJs.parent_path() / "user.def").string() +
                              ": there is no user.def to restore"),
              std::string::npos)
        << result.err;
    result = RunTool({"backup"});
    EXPECT_EQ(result.status, 1);
    // Only the start of the message is fixed here, not the reason that follows it.
    EXPECT_NE(result.err.find("Could not back up user.js"), std::string::npos) << result.err;
}

TEST(CommandLineTest, BackupAsksBeforeOverwritingAndRestorePutsItBack) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    const auto userDef = userJs.parent_path() / "user.def";
    WriteBytes(userJs, "first");
    // With no user.def yet, backup copies user.js without asking, even though no terminal is
    // attached.
    ASSERT_EQ(RunTool({"backup"}).status, 0);
    EXPECT_EQ(ReadBytes(userDef), "first");

    WriteBytes(userJs, "second");
    Outcome result = RunTool({"backup"});
    EXPECT_EQ(result.status, 1) << "no terminal and no --yes: the old backup stays";
    EXPECT_NE(result.err.find("--yes"), std::string::npos);
    EXPECT_EQ(ReadBytes(userDef), "first");

    // The question is asked on standard error, so that it shows when
    // standard output goes to a file; an empty answer is No.
    result = RunTool({"backup"}, "n\n", true);
    // Declining is no failure: the status is 0 and user.def keeps the first backup.
    EXPECT_EQ(result.status, 0);
    // It names the profile and says what would be lost.
    EXPECT_EQ(result.err, "Profile: " + userJs.parent_path().string() + "\n" + userDef.string() +
                              " holds your own user.js (not written by this program).\n"
                              "Backup file is already exist. Do you want to overwrite it? [y/N] ");
    EXPECT_EQ(result.out.find("Backup file is already exist"), std::string::npos) << result.out;
    EXPECT_EQ(ReadBytes(userDef), "first");

    result = RunTool({"backup"}, "\n", true);
    EXPECT_EQ(result.status, 0) << "No is the default";
    EXPECT_EQ(ReadBytes(userDef), "first");

    // Only an explicit y overwrites the backup.
    result = RunTool({"backup"}, "y\n", true);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadBytes(userDef), "second");

    WriteBytes(userJs, "third");
    // --yes overwrites without asking, even with no terminal.
    EXPECT_EQ(RunTool({"backup", "--yes"}).status, 0);
    EXPECT_EQ(ReadBytes(userDef), "third");

    WriteBytes(userJs, "changed");
    // restore copies user.def back over the changed user.js and names the profile the way optimize
    // does.
    result = RunTool({"restore"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Your settings has been restored successfuly\nProfile: " + userJs.parent_path().string() + "\n");
    EXPECT_EQ(ReadBytes(userJs), "third");
}

TEST(CommandLineTest, TheProgramRunsEndToEnd) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    const auto out = tree.Root() / "out.txt";
    const std::string tool = test::ShellQuote(ZEPHRIX_CLI_PATH);
    // Both streams of the child go to one file, and its input comes from the null device, so a
    // question would read end of input at once.
    const auto run = [&](const std::string& arguments) {
        return test::RunShellCommand(tool + " " + arguments + " >" + test::ShellQuote(out) + " 2>&1 <" +
                                     test::ShellNullDevice());
    };
    // A console program ends its lines the system's way.
    const auto output = [&] {
        std::string text = ReadBytes(out);
#ifdef _WIN32
        // Dropping every carriage return lets the same expected text hold on Windows.
        std::erase(text, '\r');
#endif
        return text;
    };
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(output(), "zephrix (Didezuv Zephrix) 1.1.2\n");
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(output().find("Usage: zephrix"), std::string::npos);
    EXPECT_EQ(run("optimize --mode slow --tweak autofill=off --tweak go-button=off --menu 0"), 0);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(test::DataFile("expected/slow_none_checked_0.js")));
    // 99999 is out of range, so the run is a usage error and user.js must stay exactly as the
    // previous run wrote it.
    EXPECT_EQ(run("optimize --menu 99999"), 2);
    EXPECT_EQ(ReadBytes(userJs), ReadBytes(test::DataFile("expected/slow_none_checked_0.js")));
}

// A stream that refuses every byte, as standard output does on a full disk.
class RefusingBuffer : public std::streambuf {
protected:
    // Returning eof from overflow and 0 from xsputn makes the ostream set badbit on its first
    // write, which the tool must treat as a failure.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Output that never reached its reader is a failure, whatever the command,
// said in one line on standard error; a failure keeps its own status.
TEST(CommandLineTest, OutputThatCannotBeWrittenIsAFailure) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    struct Case {
        std::vector<std::string> arguments;
        int status;
        bool printsToStandardOutput;
    };
    // Commands that print to standard output must turn into kFailed. "bogus" writes only its usage
    // error, to standard error, so it keeps kUsageError and no write error is reported for it.
    const Case cases[] = {
        {{"--version"}, cli::kFailed, true},
        {{"--help"}, cli::kFailed, true},
        {{"status"}, cli::kFailed, true},
        {{"optimize", "--mode", "slow"}, cli::kFailed, true},
        {{"backup", "--yes"}, cli::kFailed, true},
        {{"bogus"}, cli::kUsageError, false},
    };
    for (const Case& c : cases) {
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::istringstream in;
        std::ostringstream err;
        // The input is empty and interactive is false, so no command can stop on a question.
        const int status = cli::Run(c.arguments, {in, out, err, false});
        EXPECT_EQ(status, c.status) << c.arguments[0];
        const std::string text = err.str();
        EXPECT_EQ(text.find("zephrix: could not write to standard output\n") != std::string::npos,
                  c.printsToStandardOutput)
            << c.arguments[0] << ": " << text;
    }
    // The work itself was done; only its report was lost.
    EXPECT_EQ(ReadSpeedMode(userJs.string()), kSlow);
}

#ifndef _WIN32
// The real program, its standard output on a full device.
TEST(CommandLineTest, TheProgramFailsWhenStandardOutputIsFull) {
    AppdataTree tree;
    tree.MakeProfile();
    // A first successful run saves choices, so that status has something to print and optimize
    // --mode slow has a state to change.
    ASSERT_EQ(RunTool({"optimize", "--mode", "fast"}).status, 0);
    const auto err = tree.Root() / "err.txt";
    for (const std::string command : {"status", "--version", "optimize --mode slow"}) {
        // Writes to /dev/full fail with no space left, so each command's output is lost; only
        // standard error, sent to a file, is read back.
        const int status = test::RunShellCommand(test::ShellQuote(ZEPHRIX_CLI_PATH) + " " + command +
                                                 " >/dev/full 2>" + test::ShellQuote(err));
        EXPECT_EQ(status, cli::kFailed) << command;
        const std::string text = ReadBytes(err);
        // The write error must be the first line and the only one; nothing else may appear on
        // standard error.
        EXPECT_EQ(text.rfind("zephrix: could not write to standard output", 0), 0u) << command << ": " << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << command << ": " << text;
    }
}
#endif

// status never shows choices it could not read as if they were saved: under
// every failing file-system call it shows the saved ones, or exits 1 with one
// line that names the file and the reason.
TEST(CommandLineTest, StatusFailsRatherThanShowTheDefaultsForUnreadChoices) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile();
    // The saved choices differ from the defaults, so a status that fell back to the defaults would
    // show another speed mode.
    ASSERT_EQ(RunTool({"optimize", "--mode", "slow", "--menu", "600"}).status, 0);
    const Outcome whole = RunTool({"status"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_NE(whole.out.find("Speed mode:       Slow"), std::string::npos) << whole.out;
    bool readFailureSeen = false;
    const auto check = [&](long n, const Outcome& result) {
        if (result.status == cli::kSuccess) {
            // A failing read of profiles.ini finds no profile, so nothing is
            // saved; with the profile found, a shown choice is the saved one.
            if (result.out.find("Profile:          none") == std::string::npos) {
                EXPECT_NE(result.out.find("Speed mode:       Slow"), std::string::npos) << "call " << n << "\n"
                                                                                       << result.out;
            }
            return;
        }
        // Any failure must use the general failure status, never the usage status, and must print
        // no choices.
        EXPECT_EQ(result.status, cli::kFailed) << "call " << n;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        // Notes a failure in reading user.js itself; the test requires at least one.
        if (result.err.rfind("zephrix: Could not read user.js: " + userJs.string() + ": ", 0) == 0) {
            readFailureSeen = true;
        }
        EXPECT_EQ(result.out.find("Speed mode:"), std::string::npos) << "call " << n << "\n" << result.out;
    };
    // The first lambda is an empty set-up step. The count it returns must exceed 2, and a user.js
    // read failure must be among the failures, which shows the failures reached the reading of
    // choices.
    const long calls = test::FailEachCallInTurn<Outcome>([] {}, [] { return RunTool({"status"}); }, check);
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(readFailureSeen);
}

}  // namespace
}  // namespace zephrix
