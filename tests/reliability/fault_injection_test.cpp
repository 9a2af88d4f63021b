// Makes each file-system call of an operation fail in turn (the platform's
// fault seam) and checks what is left afterwards. The walks over the writer,
// backup and restore live beside their own tests; these cover the manifest
// writer, the start-up readers and the command-line tool around them.

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>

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

// Disarms the seam at the end of a test, also when an assertion returns early.
struct FaultSeam {
    FaultSeam() { platform::testing::FailNthCall(0); }
    ~FaultSeam() { platform::testing::FailNthCall(0); }
    void FailNth(long n) { platform::testing::FailNthCall(n); }
    void Disarm() { platform::testing::FailNthCall(0); }
    long Counted() const { return platform::testing::CallsCounted(); }
};

// Counts the file-system calls of `operation` on a fresh set-up.
template <typename SetUp, typename Operation>
long CountCalls(FaultSeam& seam, SetUp setUp, Operation operation) {
    setUp();
    seam.FailNth(0);
    operation();
    return seam.Counted();
}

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
    return ComposePreferenceFile(choices.speedMode, block.value_or(""));
}

// Every failing step of the manifest writer is skipped: it always returns, it
// leaves either no manifest or the whole one (a partial manifest would stop
// the program from starting on Windows), and no temporary file; a start
// after the failure writes the manifest in full.
TEST(FaultInjectionTest, TheManifestWriterLeavesNoFileOrTheWholeOne) {
    FaultSeam seam;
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
    const long calls = CountCalls(seam, fresh, [&] { WriteThemeManifestFor(folder.string(), "Tuner.exe"); });
    ASSERT_EQ(ReadBytes(manifest), whole);
    ASSERT_GT(calls, 2);

    for (long n = 1; n <= calls; ++n) {
        fresh();
        seam.FailNth(n);
        WriteThemeManifestFor(folder.string(), "Tuner.exe");
        seam.Disarm();
        const std::vector<std::string> names = ListFolder(folder);
        if (names.empty()) {
            // The next start writes it.
            WriteThemeManifestFor(folder.string(), "Tuner.exe");
            EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"Tuner.exe.manifest"}) << "call " << n;
        } else {
            EXPECT_EQ(names, std::vector<std::string>{"Tuner.exe.manifest"}) << "call " << n;
        }
        EXPECT_EQ(ReadBytes(manifest), whole) << "call " << n;
    }
    std::cout << calls << " faults injected into the manifest writer\n";
}

// The window's start-up reads (profile, then speed mode and state code from
// one read) under every failing call: each failure falls back as the window
// does (the design-time choices, never half of the saved ones), and nothing
// on disk changes.
TEST(FaultInjectionTest, StartUpReadsFallBackAndChangeNothing) {
    FaultSeam seam;
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    WriteBytes(userJs, FileFor(SavedChoices()));
    const std::string missingProfilePath = tree.DidezuvFolder().string() + test::Native("//user.js");

    // Both saved choices come from one read: all of them, or none.
    const std::vector<Choices> fallbacks = {SavedChoices(), DesignTimeChoices()};

    const auto load = [] {
        const std::string path = GetPreferenceFilePath();
        return std::pair{path, LoadSavedChoices(path)};
    };
    const long calls = CountCalls(seam, [] {}, load);
    ASSERT_EQ(load().second, SavedChoices());
    ASSERT_GT(calls, 2);
    const Snapshot before = TakeSnapshot(tree.Root());

    for (long n = 1; n <= calls; ++n) {
        seam.FailNth(n);
        const auto [path, choices] = load();
        seam.Disarm();
        if (path == missingProfilePath) {
            EXPECT_EQ(choices, DesignTimeChoices()) << "call " << n;
        } else {
            EXPECT_EQ(path, userJs.string()) << "call " << n;
            EXPECT_NE(std::find(fallbacks.begin(), fallbacks.end(), choices), fallbacks.end()) << "call " << n;
        }
        const Snapshot after = TakeSnapshot(tree.Root());
        EXPECT_EQ(before, after) << "call " << n << "\n" << Differences(before, after);
    }
    std::cout << calls << " faults injected into the start-up reads\n";
}

// `zephrix optimize` under every failing call: it succeeds with exactly the
// file its choices ask for, or fails with status 1 and one line, the old
// user.js kept byte for byte (or, when prefs.js is what failed, the new
// user.js and that one line). Changes the tool was not told about come from
// the saved choices, so a saved choice that cannot be read is a failure too,
// never a silent return to the defaults.
TEST(FaultInjectionTest, OptimizeWritesWhatWasAskedOrFailsWithOneLine) {
    FaultSeam seam;
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    const std::string old = FileFor(SavedChoices());
    Choices asked = SavedChoices();
    asked.speedMode = kMedium;
    asked.checkStates[1] = kChecked;
    const std::string expected = FileFor(asked);
    const std::vector<std::string> arguments = {"optimize", "--mode", "medium", "--tweak", "error-pages=on"};

    const auto run = [&] {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::Run(arguments, {in, out, err, false});
        return std::tuple{status, out.str(), err.str()};
    };
    const long calls = CountCalls(seam, [&] { WriteBytes(userJs, old); }, run);
    ASSERT_EQ(ReadBytes(userJs), expected);
    ASSERT_GT(calls, 5);

    for (long n = 1; n <= calls; ++n) {
        WriteBytes(userJs, old);
        seam.FailNth(n);
        const auto [status, out, err] = run();
        seam.Disarm();
        if (status == cli::kSuccess) {
            EXPECT_EQ(ReadBytes(userJs), expected) << "call " << n;
            EXPECT_EQ(out, "Your didezuv has been optimized successfuly\nProfile: " + userJs.parent_path().string() + "\n")
                << "call " << n;
        } else {
            EXPECT_EQ(status, cli::kFailed) << "call " << n;
            // prefs.js that cannot be read never stops the user.js change: it
            // is told after it.
            const bool prefsJsFailed = err.find((userJs.parent_path() / "prefs.js").string() + ": ") != std::string::npos;
            EXPECT_EQ(ReadBytes(userJs), prefsJsFailed ? expected : old) << "call " << n << ": " << err;
            EXPECT_EQ(reliability::Lines(err).size(), 1u) << "call " << n << ": " << err;
            EXPECT_EQ(err.rfind("zephrix: ", 0), 0u) << "call " << n << ": " << err;
        }
        // A user.js that could not be read to tell whose it is is kept as
        // user.def first, whole.
        const fs::path userDef = userJs.parent_path() / "user.def";
        if (fs::exists(userDef)) {
            EXPECT_EQ(ReadBytes(userDef), old) << "call " << n;
            fs::remove(userDef);
            EXPECT_EQ(ListFolder(userJs.parent_path()), std::vector<std::string>{"user.js"}) << "call " << n;
        } else {
            EXPECT_EQ(ListFolder(userJs.parent_path()), std::vector<std::string>{"user.js"}) << "call " << n;
        }
    }
    std::cout << calls << " faults injected into zephrix optimize\n";
}

}  // namespace
}  // namespace zephrix
