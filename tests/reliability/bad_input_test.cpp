// Bad files where the program reads and writes: each gives a clear result,
// and nothing but the one file the operation is about ever changes.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "inifile/ini_file.h"
#include "optimizer/backup_restore.h"
#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_choices.h"
#include "optimizer/saved_state_reader.h"
#include "reliability/reliability_support.h"

namespace zephrix {
namespace {

using reliability::Differences;
using reliability::FileDigest;
using reliability::Snapshot;
using reliability::TakeSnapshot;
using test::AppdataTree;
using test::ReadBytes;
using test::WriteBytes;
namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::uintmax_t kHundredMegabytes = 100ull * 1024 * 1024;

// The choices that the good files below hold: Slow, every box checked, menus
// opening automatically after 250 ms.
Choices SavedChoices() {
    Choices choices;
    choices.speedMode = kSlow;
    choices.checkStates = {kChecked, kChecked, kChecked, kChecked, kChecked, kChecked};
    choices.clickOnly = false;
    choices.sliderValue = 250;
    return choices;
}

// The selection text of the window's design-time choices.
constexpr const char* kDesignTimeSelection = "true:false:true:false:false:false:65000";

// A preference file as Optimize writes it for SavedChoices().
std::string SavedFile() {
    const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(SavedChoices()));
    EXPECT_TRUE(block.has_value());
    return ComposeUserJs(kSlow, block.value_or(""));
}

std::string Utf16(const std::string& ascii) {
    std::string text = "\xFF\xFE";
    for (const char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

// The snapshot without the entry `name` and anything inside it.
Snapshot Without(Snapshot snapshot, const std::string& name) {
    for (auto it = snapshot.begin(); it != snapshot.end();) {
        const bool inside = it->first == name || it->first.rfind(name + "/", 0) == 0;
        it = inside ? snapshot.erase(it) : std::next(it);
    }
    return snapshot;
}

enum class Shown { DesignTime, Saved };

struct BadPreferenceFile {
    const char* name;
    // Makes user.js at `userJs`; `outside` is a folder outside the profile.
    std::function<void(const fs::path& userJs, const fs::path& outside)> make;
    Shown shown;          // the choices the window shows at start
    bool writable;        // Optimize replaces it
    bool backupPossible;  // it can be copied to user.def
    bool throughLink;     // a link of the file's own owner: written through, the link stays
};

const BadPreferenceFile kBadPreferenceFiles[] = {
    {"AFolder", [](const fs::path& js, const fs::path&) { fs::create_directories(js / "inside"); },
     Shown::DesignTime, false, false, false},
    // A link to no file is refused: nothing is made where it points.
    {"ADanglingLink", [](const fs::path& js, const fs::path& outside) { fs::create_symlink(outside / "gone.js", js); },
     Shown::DesignTime, false, false, false},
    {"ALinkToAFileElsewhere",
     [](const fs::path& js, const fs::path& outside) {
         WriteBytes(outside / "shared.js", SavedFile());
         fs::create_symlink(outside / "shared.js", js);
     },
     Shown::Saved, true, true, true},
    {"AnEmptyFile", [](const fs::path& js, const fs::path&) { WriteBytes(js, ""); }, Shown::DesignTime, true, true, false},
    {"AHundredMegabytesWithTheMarkersAtTheEnd",
     [](const fs::path& js, const fs::path&) { reliability::WriteSparseFile(js, kHundredMegabytes, SavedFile()); },
     Shown::Saved, true, true, false},
    {"NulBytes",
     [](const fs::path& js, const fs::path&) {
         WriteBytes(js, std::string("\0\0user_pref(\"x\", \0);\r\n", 22) + SavedFile() + std::string("\0", 1));
     },
     Shown::Saved, true, true, false},
    {"InvalidUtf8",
     [](const fs::path& js, const fs::path&) {
         WriteBytes(js, "\xC3\x28\xFF\xFE\xED\xA0\x80\r\n" + SavedFile() + "\r\n\xF8\x88\x80\x80\x80");
     },
     Shown::Saved, true, true, false},
    {"Utf16", [](const fs::path& js, const fs::path&) { WriteBytes(js, Utf16(SavedFile())); }, Shown::DesignTime,
     true, true, false},
    // A FIFO is no plain file (it may be how the user makes user.js): it is
    // never replaced.
    {"AFifo", [](const fs::path& js, const fs::path&) { ASSERT_EQ(::mkfifo(js.c_str(), 0644), 0); },
     Shown::DesignTime, false, false, false},
    // A link to anything but a plain file is refused.
    {"ALinkToAnEndlessDevice", [](const fs::path& js, const fs::path&) { fs::create_symlink("/dev/zero", js); },
     Shown::DesignTime, false, false, false},
};

void PrintTo(const BadPreferenceFile& input, std::ostream* out) { *out << input.name; }

class BadPreferenceFileTest : public ::testing::TestWithParam<BadPreferenceFile> {
protected:
    void SetUp() override {
        userJs_ = tree_.MakeProfile("Profiles/bad.default");
        outside_ = tree_.Root() / "outside";
        fs::create_directories(outside_);
    }
    // The bad file afresh, and a snapshot of everything around it.
    Snapshot MakeBadFile() {
        std::error_code error;
        fs::remove_all(userJs_, error);
        fs::remove(userDef(), error);
        GetParam().make(userJs_, outside_);
        return TakeSnapshot(tree_.Root());
    }
    fs::path userDef() const { return userJs_.parent_path() / "user.def"; }

    AppdataTree tree_;
    fs::path userJs_;
    fs::path outside_;
};

TEST_P(BadPreferenceFileTest, TheWindowShowsChoicesItCanShowAndNothingChanges) {
    // A FIFO with no writer must not make the readers wait.
    ::alarm(60);
    const Snapshot before = MakeBadFile();
    const Choices shown = LoadSavedChoices(userJs_.string());
    ::alarm(0);
    EXPECT_EQ(shown, GetParam().shown == Shown::Saved ? SavedChoices() : DesignTimeChoices());
    const Snapshot after = TakeSnapshot(tree_.Root());
    EXPECT_EQ(before, after) << Differences(before, after);
}

TEST_P(BadPreferenceFileTest, OptimizeReplacesItWholeOrKeepsEverything) {
    const Snapshot before = MakeBadFile();
    ASSERT_TRUE(BuildMiscTweakBlock(kDesignTimeSelection));
    Failure failure;
    const bool written = ApplySpeedMode(kMedium, &failure);
    EXPECT_EQ(written, GetParam().writable) << failure.Describe();
    const Snapshot after = TakeSnapshot(tree_.Root());
    if (written) {
        // Exactly user.js changed (through a link: the file it links to), and
        // it holds the new bytes.
        EXPECT_EQ(fs::is_symlink(userJs_), GetParam().throughLink);
        EXPECT_EQ(ReadBytes(userJs_), ComposeUserJs(kMedium, *ComposeMiscTweakBlock(kDesignTimeSelection)));
        const fs::path changed = GetParam().throughLink ? fs::canonical(userJs_) : userJs_;
        const std::string name = changed.lexically_relative(tree_.Root()).string();
        // A file that holds none of our markers as bytes (the user's own, or
        // one that gives nothing) is kept as user.def first, the same file;
        // the record of the user's prefs.js lines may be made.
        const std::string def = userDef().lexically_relative(tree_.Root()).string();
        const std::string record = (userJs_.parent_path() / "prefs.def").lexically_relative(tree_.Root()).string();
        Snapshot expected = Without(before, name);
        if (after.contains(def) && !before.contains(def)) {
            EXPECT_EQ(after.at(def), before.at(name)) << "user.def is the old user.js";
            expected[def] = after.at(def);
        }
        if (after.contains(record) && !before.contains(record)) expected[record] = after.at(record);
        EXPECT_EQ(expected, Without(after, name)) << Differences(before, after);
    } else {
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_EQ(before, after) << Differences(before, after);
    }
}

TEST_P(BadPreferenceFileTest, BackupCopiesItExactlyOrKeepsEverything) {
    const Snapshot before = MakeBadFile();
    Failure failure;
    const BackupResult result = BackupPreferenceFile(userJs_.string(), nullptr, &failure);
    Snapshot after = TakeSnapshot(tree_.Root());
    if (GetParam().backupPossible) {
        ASSERT_EQ(result, BackupResult::Copied) << failure.Describe();
        EXPECT_EQ(fs::file_size(userDef()), fs::file_size(userJs_));
        EXPECT_EQ(FileDigest(userDef()), FileDigest(userJs_));
        after.erase(userDef().lexically_relative(tree_.Root()).string());
    } else {
        EXPECT_EQ(result, BackupResult::Failed);
        EXPECT_FALSE(failure.reason.empty());
    }
    EXPECT_EQ(before, after) << Differences(before, after);
}

TEST_P(BadPreferenceFileTest, RestorePutsTheBackupInPlaceOrKeepsEverything) {
    MakeBadFile();
    WriteBytes(userDef(), "user_pref(\"from.the.backup\", true);\r\n");
    const Snapshot before = TakeSnapshot(tree_.Root());
    Failure failure;
    int shown = 0;
    const bool restored = RestorePreferenceFile(
        userJs_.string(), [&](const Message&) { return ++shown, MessageAnswer::Ok; }, &failure);
    const Snapshot after = TakeSnapshot(tree_.Root());
    if (restored) {
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(ReadBytes(userJs_), ReadBytes(userDef()));
        EXPECT_EQ(fs::is_symlink(userJs_), GetParam().throughLink);
    } else {
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(failure.reason.empty());
        EXPECT_EQ(before, after) << Differences(before, after);
    }
    // A folder in the way, no file at all, or a link that is refused, is never
    // replaced by a restore.
    const bool regular = !fs::is_directory(fs::symlink_status(userJs_)) && fs::exists(userJs_);
    EXPECT_EQ(restored, regular && GetParam().writable);
}

INSTANTIATE_TEST_SUITE_P(UserJs, BadPreferenceFileTest, ::testing::ValuesIn(kBadPreferenceFiles),
                         [](const ::testing::TestParamInfo<BadPreferenceFile>& info) { return info.param.name; });

struct BadProfilesIni {
    const char* name;
    // Writes profiles.ini (and the folders it names) into the tree; returns
    // the profile path the locator is to find (empty: none).
    std::function<std::string(AppdataTree& tree)> make;
    bool written;
};

std::string ProfileFolder(AppdataTree& tree, const std::string& relative) {
    fs::create_directories(tree.DidezuvFolder() / relative);
    return relative;
}

const BadProfilesIni kBadProfilesInis[] = {
    {"AFolder",
     [](AppdataTree& tree) {
         fs::create_directories(tree.DidezuvFolder() / "profiles.ini");
         ProfileFolder(tree, "Profiles/p");
         return std::string();
     },
     false},
    {"ALineOf10000CharactersBeforeTheProfile",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[General]\r\nJunk=" + std::string(10000, 'j') + "\r\n[Profile0]\r\nPath=Profiles/p\r\n");
         return ProfileFolder(tree, "Profiles/p");
     },
     true},
    {"APathOf10000CharactersIsRefusedNotCut",
     [](AppdataTree& tree) {
         const std::string path = "Profiles/" + std::string(9991, 'x');
         tree.WriteProfilesIni("[Profile0]\r\nPath=" + path + "\r\n");
         // The folder that a cut path would name exists: nothing goes there.
         ProfileFolder(tree, path.substr(0, 254));
         return std::string();
     },
     false},
    {"IsRelative0WithARelativePath",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nIsRelative=0\r\nPath=Profiles/p\r\n");
         // Neither inside the Didezuv folder nor in the current folder.
         ProfileFolder(tree, "Profiles/p");
         return std::string();
     },
     false},
    {"APathOutsideTheDidezuvFolder",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nPath=../../outside/profile\r\n");
         return ProfileFolder(tree, "../../outside/profile");
     },
     true},
    {"AnAbsolutePathIsStillInsideTheDidezuvFolder",
     [](AppdataTree& tree) {
         const std::string absolute = (tree.Root() / "outside" / "profile").string();
         fs::create_directories(absolute);
         tree.WriteProfilesIni("[Profile0]\r\nPath=" + absolute + "\r\n");
         return absolute;
     },
     false},
    {"ANulCutsThePath",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nPath=Profiles/p\0/../../../outside\r\n"s);
         fs::create_directories(tree.Root() / "outside");
         return ProfileFolder(tree, "Profiles/p");
     },
     true},
    {"InvalidUtf8InThePath",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nPath=Profiles/\xFF\xFE\xC3\x28\r\n");
         return ProfileFolder(tree, "Profiles/\xFF\xFE\xC3\x28");
     },
     true},
    {"Utf16",
     [](AppdataTree& tree) {
         // As Windows editors save "Unicode": read as the browser reads it.
         tree.WriteProfilesIni(Utf16("[Profile0]\r\nPath=Profiles/p\r\n"));
         return ProfileFolder(tree, "Profiles/p");
     },
     true},
    {"ADanglingLink",
     [](AppdataTree& tree) {
         fs::create_directories(tree.DidezuvFolder());
         fs::create_symlink(tree.Root() / "gone.ini", tree.DidezuvFolder() / "profiles.ini");
         return std::string();
     },
     false},
};

void PrintTo(const BadProfilesIni& input, std::ostream* out) { *out << input.name; }

class BadProfilesIniTest : public ::testing::TestWithParam<BadProfilesIni> {};

TEST_P(BadProfilesIniTest, TheWriteGoesWhereTheLocatorSaysAndNowhereElse) {
    AppdataTree tree;
    const std::string profile = GetParam().make(tree);
    EXPECT_EQ(GetDefaultProfilePath(), profile);
    // The profile path is always appended to the Didezuv folder.
    const fs::path userJs = tree.DidezuvFolder().string() + "/" + profile + "/user.js";
    EXPECT_EQ(GetPreferenceFilePath(), userJs.string());
    const Snapshot before = TakeSnapshot(tree.Root());
    ASSERT_TRUE(BuildMiscTweakBlock(kDesignTimeSelection));
    Failure failure;
    const bool written = ApplySpeedMode(kFast, &failure);
    ASSERT_EQ(written, GetParam().written) << failure.Describe();
    Snapshot after = TakeSnapshot(tree.Root());
    if (written) {
        EXPECT_EQ(ReadBytes(userJs), ComposeUserJs(kFast, *ComposeMiscTweakBlock(kDesignTimeSelection)));
        const std::string name = userJs.lexically_normal().lexically_relative(tree.Root()).string();
        EXPECT_EQ(after.erase(name), 1u) << name << " is where the file was expected";
        // The first Optimize's own files beside it: the original state (no
        // user.js) as an empty user.def, and the record.
        const fs::path folder = fs::path(name).parent_path();
        EXPECT_EQ(after.erase((folder / "user.def").string()), 1u);
        EXPECT_EQ(after.erase((folder / "prefs.def").string()), 1u);
    } else {
        EXPECT_FALSE(failure.reason.empty()) << failure.Describe();
    }
    EXPECT_EQ(before, after) << Differences(before, after);
}

INSTANTIATE_TEST_SUITE_P(ProfilesIni, BadProfilesIniTest, ::testing::ValuesIn(kBadProfilesInis),
                         [](const ::testing::TestParamInfo<BadProfilesIni>& info) { return info.param.name; });

std::vector<std::string> AppdataIs(const AppdataTree& tree) { return {"APPDATA=" + tree.Root().string()}; }

// A user.js far bigger than the memory (a terabyte, sparse, so it costs no
// disk) is refused by the readers with a reason instead of ending the program;
// the window shows its design-time choices and Optimize can still replace it.
TEST(BadInputTest, AFileBiggerThanTheMemoryIsRefusedNotFatal) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    WriteBytes(userJs, SavedFile());
    std::error_code error;
    fs::resize_file(userJs, 1ull << 40, error);
    if (error) GTEST_SKIP() << "this file system holds no sparse terabyte: " << error.message();

    Failure failure;
    EXPECT_EQ(ReadSpeedMode(userJs.string(), &failure), 0);
    EXPECT_EQ(failure.reason, "File too large");
    EXPECT_EQ(LoadSavedChoices(userJs.string()), DesignTimeChoices());

    // status shows no defaults in place of the choices it could not read.
    const reliability::ProgramRun status = reliability::RunProgram({"status"}, AppdataIs(tree));
    EXPECT_TRUE(status.exited && status.status == 1) << status.err;
    EXPECT_EQ(status.err, "zephrix: Could not read user.js: " + userJs.string() + ": File too large\n");
    const reliability::ProgramRun optimize = reliability::RunProgram({"optimize"}, AppdataIs(tree));
    ASSERT_TRUE(optimize.exited) << "ended by signal " << optimize.status;
    EXPECT_EQ(optimize.status, 1);
    EXPECT_EQ(optimize.err, "zephrix: Could not read user.js: " + userJs.string() + ": File too large\n");
    EXPECT_EQ(fs::file_size(userJs), 1ull << 40);

    // The window writes over it only when the user said so.
    ASSERT_TRUE(BuildMiscTweakBlock(kDesignTimeSelection));
    EXPECT_FALSE(ApplySpeedMode(kFast, &failure));
    EXPECT_EQ(failure.kind, FailureKind::kTooLarge);
    EXPECT_EQ(fs::file_size(userJs), 1ull << 40);
    ASSERT_TRUE(ApplySpeedMode(kFast, nullptr, nullptr, WriteOptions{false, true}));
    EXPECT_EQ(ReadBytes(userJs), ComposeUserJs(kFast, *ComposeMiscTweakBlock(kDesignTimeSelection)));
}

// The real command-line tool on bad input: it never dies of a signal; a
// failure exits with 1 and one line that says what, where and why, and leaves
// every file as it was.
struct BadInputRun {
    const char* name;
    // Prepares the tree; returns the environment for the tool.
    std::function<std::vector<std::string>(AppdataTree& tree)> make;
    std::vector<std::string> arguments;
    int status;
    const char* says;  // on standard error for a failure, on standard output otherwise
};

const BadInputRun kBadInputRuns[] = {
    {"OptimizeWithUserJsAFolder",
     [](AppdataTree& tree) {
         fs::create_directories(tree.MakeProfile());
         return AppdataIs(tree);
     },
     // Nothing to start from and nothing to replace: the read says why.
     {"optimize"}, 1, "Could not read user.js"},
    {"OptimizeWithUserJsAFifo",
     [](AppdataTree& tree) {
         EXPECT_EQ(::mkfifo(tree.MakeProfile().c_str(), 0644), 0);
         return AppdataIs(tree);
     },
     {"optimize", "--mode", "fast"}, 1, "Could not read user.js"},
    {"BackupWithUserJsADanglingLink",
     [](AppdataTree& tree) {
         fs::create_symlink(tree.Root() / "gone.js", tree.MakeProfile());
         return AppdataIs(tree);
     },
     {"backup"}, 1, "Could not back up user.js"},
    {"RestoreWithUserJsAFolder",
     [](AppdataTree& tree) {
         const fs::path userJs = tree.MakeProfile();
         fs::create_directories(userJs);
         WriteBytes(userJs.parent_path() / "user.def", "backup");
         return AppdataIs(tree);
     },
     {"restore"}, 1, "Could not restore user.js"},
    {"OptimizeAHundredMegabyteUserJs",
     [](AppdataTree& tree) {
         reliability::WriteSparseFile(tree.MakeProfile(), kHundredMegabytes, SavedFile());
         return AppdataIs(tree);
     },
     {"optimize", "--mode", "fast"}, 0, "Your didezuv has been optimized successfuly"},
    {"OptimizeWithProfilesIniAFolder",
     [](AppdataTree& tree) {
         fs::create_directories(tree.DidezuvFolder() / "profiles.ini");
         return AppdataIs(tree);
     },
     {"optimize"}, 1, "profiles.ini could not be read: Is a directory"},
    {"OptimizeWithProfilesIniAFifo",
     [](AppdataTree& tree) {
         fs::create_directories(tree.DidezuvFolder());
         EXPECT_EQ(::mkfifo((tree.DidezuvFolder() / "profiles.ini").c_str(), 0644), 0);
         return AppdataIs(tree);
     },
     {"optimize"}, 1, "profiles.ini could not be read: Not a regular file"},
    {"OptimizeWithAProfilesIniOfATerabyte",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nPath=p\r\n");
         fs::create_directories(tree.DidezuvFolder() / "p");
         std::error_code error;
         fs::resize_file(tree.DidezuvFolder() / "profiles.ini", 1ull << 40, error);
         EXPECT_FALSE(error) << error.message();
         return AppdataIs(tree);
     },
     {"optimize"}, 1, "profiles.ini could not be read: File too large"},
    {"OptimizeWithAPathOf10000Characters",
     [](AppdataTree& tree) {
         tree.WriteProfilesIni("[Profile0]\r\nPath=" + std::string(10000, 'p') + "\r\n");
         return AppdataIs(tree);
     },
     {"optimize"}, 1, "Could not write user.js"},
    {"OptimizeWithAppdataEmpty",
     [](AppdataTree& tree) {
         return std::vector<std::string>{"APPDATA=", "HOME=" + tree.Root().string()};
     },
     {"optimize"}, 1, "no Didezuv profile was found"},
    {"OptimizeWithAppdataAFile",
     [](AppdataTree& tree) {
         WriteBytes(tree.Root() / "a-file", "x");
         return std::vector<std::string>{"APPDATA=" + (tree.Root() / "a-file").string()};
     },
     {"optimize"}, 1, "no Didezuv profile was found"},
    {"StatusWithAppdataAFile",
     [](AppdataTree& tree) {
         WriteBytes(tree.Root() / "a-file", "x");
         return std::vector<std::string>{"APPDATA=" + (tree.Root() / "a-file").string()};
     },
     {"status"}, 0, "(missing)"},
};

void PrintTo(const BadInputRun& run, std::ostream* out) { *out << run.name; }

class BadInputRunTest : public ::testing::TestWithParam<BadInputRun> {};

TEST_P(BadInputRunTest, TheToolSaysWhatHappenedAndNeverCrashes) {
    const BadInputRun& c = GetParam();
    AppdataTree tree;
    const std::vector<std::string> environment = c.make(tree);
    const Snapshot before = TakeSnapshot(tree.Root());
    const reliability::ProgramRun run = reliability::RunProgram(c.arguments, environment);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    ASSERT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        return;
    }
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = reliability::Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("zephrix: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    const Snapshot after = TakeSnapshot(tree.Root());
    EXPECT_EQ(before, after) << Differences(before, after);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, BadInputRunTest, ::testing::ValuesIn(kBadInputRuns),
                         [](const ::testing::TestParamInfo<BadInputRun>& info) { return info.param.name; });

// The saved choices of a file with invalid bytes around its markers are kept
// by an Optimize that changes only the mode.
TEST(BadInputTest, SavedChoicesSurviveInvalidBytesAroundTheMarkers) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile();
    WriteBytes(userJs, "\xFF\xFE\0\xC3\x28"s + SavedFile() + "\0\xF8"s);
    const reliability::ProgramRun run = reliability::RunProgram({"optimize", "--mode", "fast"}, AppdataIs(tree));
    ASSERT_TRUE(run.exited && run.status == 0) << run.err;
    Choices expected = SavedChoices();
    expected.speedMode = kFast;
    EXPECT_EQ(LoadSavedChoices(userJs.string()), expected);
}

}  // namespace
}  // namespace zephrix
