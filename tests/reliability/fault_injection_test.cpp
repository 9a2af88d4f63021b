// Makes each file-system call of an operation fail in turn (the platform's
// fault seam) and checks what is left afterwards. The walks over the writer,
// backup and restore live beside their own tests; these cover the manifest
// writer, the start-up readers and the command-line tool around them.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "cli/zephrix_cli.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "platform/platform.h"
#include "reliability/reliability_support.h"
#include "theme/xp_theme.h"

namespace zephrix {
namespace {

using reliability::Differences;
using reliability::Snapshot;
using reliability::TakeSnapshot;
using test::AppdataTree;
using test::ListFolder;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;

Choices SavedChoices() {
    Choices choices;
    choices.speedMode = kSlow;
    choices.checkStates = {kChecked, kUnchecked, kChecked, kUnchecked, kChecked, kUnchecked};
    choices.clickOnly = false;
    choices.sliderValue = 450;
    return choices;
}

std::string FileFor(const Choices& choices) {
    const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(choices));
    EXPECT_TRUE(block.has_value());
    return ComposeUserJs(choices.speedMode, block.value_or(""));
}

// Every failing step of the manifest writer is skipped: it always returns, it
// leaves either no manifest or the whole one (a partial manifest would stop
// the program from starting on Windows), and no temporary file; a start
// after the failure writes the manifest in full.
TEST(FaultInjectionTest, TheManifestWriterLeavesNoFileOrTheWholeOne) {
    AppdataTree tree;
    const fs::path folder = tree.Root() / "program";
    const fs::path manifest = folder / "Tuner.exe.manifest";
    const std::string whole = ThemeManifestText() + "\r\n";
    const auto fresh = [&] {
        std::error_code error;
        fs::permissions(manifest, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(folder, error);
        fs::create_directories(folder);
    };
    fresh();
    WriteThemeManifestFor(folder.string(), "Tuner.exe");
    ASSERT_EQ(ReadBytes(manifest), whole);

    const long calls = test::FailEachCallInTurn<bool>(
        fresh,
        [&] {
            WriteThemeManifestFor(folder.string(), "Tuner.exe");
            return true;
        },
        [&](long n, bool) {
            const std::vector<std::string> names = ListFolder(folder);
            if (names.empty()) {
                // The next start writes it.
                WriteThemeManifestFor(folder.string(), "Tuner.exe");
                EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"Tuner.exe.manifest"}) << "call " << n;
            } else {
                EXPECT_EQ(names, std::vector<std::string>{"Tuner.exe.manifest"}) << "call " << n;
            }
            EXPECT_EQ(ReadBytes(manifest), whole) << "call " << n;
        });
    EXPECT_GT(calls, 2);
    std::cout << calls << " faults injected into the manifest writer\n";
}

// The window's start-up reads (profile, then speed mode and state code from
// one read) under every failing call: each failure falls back as the window
// does (the design-time choices, never half of the saved ones), and nothing
// on disk changes.
TEST(FaultInjectionTest, StartUpReadsFallBackAndChangeNothing) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    WriteBytes(userJs, FileFor(SavedChoices()));
    const std::string missingProfilePath = tree.DidezuvFolder().string() + test::Native("//user.js");

    // Both saved choices come from one read: all of them, or none.
    const std::vector<Choices> fallbacks = {SavedChoices(), DesignTimeChoices()};

    using Loaded = std::pair<std::string, Choices>;
    const auto load = [] {
        const std::string path = GetPreferenceFilePath();
        return Loaded{path, LoadSavedChoices(path)};
    };
    ASSERT_EQ(load().second, SavedChoices());
    const Snapshot before = TakeSnapshot(tree.Root());

    const long calls = test::FailEachCallInTurn<Loaded>([] {}, load, [&](long n, const Loaded& loaded) {
        const auto& [path, choices] = loaded;
        if (path == missingProfilePath) {
            EXPECT_EQ(choices, DesignTimeChoices()) << "call " << n;
        } else {
            EXPECT_EQ(path, userJs.string()) << "call " << n;
            EXPECT_NE(std::find(fallbacks.begin(), fallbacks.end(), choices), fallbacks.end()) << "call " << n;
        }
        const Snapshot after = TakeSnapshot(tree.Root());
        EXPECT_EQ(before, after) << "call " << n << "\n" << Differences(before, after);
    });
    EXPECT_GT(calls, 2);
    std::cout << calls << " faults injected into the start-up reads\n";
}

// `zephrix optimize` under every failing call: it succeeds with exactly the
// file its choices ask for, or fails with status 1 and one line, the old
// user.js kept byte for byte (or, when prefs.js is what failed, the new
// user.js and that one line). Changes the tool was not told about come from
// the saved choices, so a saved choice that cannot be read is a failure too,
// never a silent return to the defaults.
TEST(FaultInjectionTest, OptimizeWritesWhatWasAskedOrFailsWithOneLine) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    const fs::path folder = userJs.parent_path();
    const std::string old = FileFor(SavedChoices());
    Choices asked = SavedChoices();
    asked.speedMode = kMedium;
    asked.checkStates[1] = kChecked;
    const std::string expected = FileFor(asked);
    const std::vector<std::string> arguments = {"optimize", "--mode", "medium", "--tweak", "error-pages=on"};

    using Outcome = std::tuple<int, std::string, std::string>;
    const auto run = [&] {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::Run(arguments, {in, out, err, false});
        return Outcome{status, out.str(), err.str()};
    };
    const auto reset = [&] {
        for (const std::string& name : ListFolder(folder)) test::RemoveLeftover(folder / name);
        WriteBytes(userJs, old);
    };
    reset();
    ASSERT_EQ(std::get<0>(run()), cli::kSuccess);
    ASSERT_EQ(ReadBytes(userJs), expected);

    const long calls = test::FailEachCallInTurn<Outcome>(reset, run, [&](long n, const Outcome& outcome) {
        const auto& [status, out, err] = outcome;
        // prefs.js that cannot be read never stops the user.js change: it is
        // told after it.
        const bool prefsJsFailed = err.find((folder / "prefs.js").string() + ": ") != std::string::npos;
        if (status == cli::kSuccess) {
            EXPECT_EQ(ReadBytes(userJs), expected) << "call " << n;
            EXPECT_EQ(out, "Your didezuv has been optimized successfuly\nProfile: " + userJs.parent_path().string() + "\n")
                << "call " << n;
        } else {
            EXPECT_EQ(status, cli::kFailed) << "call " << n;
            EXPECT_EQ(ReadBytes(userJs), prefsJsFailed ? expected : old) << "call " << n << ": " << err;
            EXPECT_EQ(reliability::Lines(err).size(), 1u) << "call " << n << ": " << err;
            EXPECT_EQ(err.rfind("zephrix: ", 0), 0u) << "call " << n << ": " << err;
        }
        // A user.js that could not be read to tell whose it is is kept as
        // user.def first, whole.
        const fs::path userDef = folder / "user.def";
        if (fs::exists(userDef)) {
            EXPECT_EQ(ReadBytes(userDef), old) << "call " << n;
        }
        // Our old value that Slow gave and Medium does not, which a prefs.js
        // that could not be read may hold, stays pending in the record; the
        // next run with nothing failing settles it and the record goes.
        const fs::path prefsDef = folder / "prefs.def";
        if (fs::exists(prefsDef)) {
            EXPECT_TRUE(prefsJsFailed) << "call " << n << ": " << err;
            EXPECT_EQ(std::get<0>(run()), cli::kSuccess) << "call " << n;
            EXPECT_FALSE(fs::exists(prefsDef)) << "call " << n;
        }
        std::vector<std::string> names = ListFolder(folder);
        std::erase(names, "user.def");
        EXPECT_EQ(names, std::vector<std::string>{"user.js"}) << "call " << n;
    });
    EXPECT_GT(calls, 5);
    std::cout << calls << " faults injected into zephrix optimize\n";
}

}  // namespace
}  // namespace zephrix
