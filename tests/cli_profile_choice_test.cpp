// Which profile the command-line tool works on, and saying so: status's why,
// --profile with a folder or a profile's Name, --all-profiles, the list of
// profiles in columns, and the JSON keys of every command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/command_table.h"
#include "cli/zephrix_cli.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"
#include "cli_runner.h"
#include "test_support.h"

namespace zephrix {
namespace {

using nlohmann::json;
using test::AppdataTree;
using test::Outcome;
using test::ReadBytes;
using test::RunTool;
using test::WriteBytes;
namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::set<std::string> Keys(const json& object) {
    std::set<std::string> keys;
    for (const auto& item : object.items()) keys.insert(item.key());
    return keys;
}

// The keys the table gives a command: the common ones, then its own.
std::set<std::string> TableKeys(const cli::CommandRow& row) {
    std::set<std::string> keys;
    for (const std::string_view key : cli::kCommonJsonKeys) keys.emplace(key);
    for (const std::string_view key : row.jsonKeys) keys.emplace(key);
    return keys;
}

// The character (not byte) at which `piece` starts in a UTF-8 line.
std::size_t Column(const std::string& line, const std::string& piece) {
    const std::size_t at = line.find(piece);
    if (at == std::string::npos) return std::string::npos;
    return static_cast<std::size_t>(std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at),
                                                  [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Three profiles, as Didezuv leaves them after a second profile was made:
// "work" (marked Default=1, so the one used) whose name holds a letter of two
// bytes, "default" and "spare".
class ThreeProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {work_, default_, spare_}) fs::create_directories(folder);
        tree_.WriteProfilesIni("[General]\r\nStartWithLastProfile=1\r\n\r\n"
                               "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/d.default\r\n\r\n"
                               "[Profile1]\r\nName=w\xC3\xB6rk\r\nIsRelative=1\r\nPath=Profiles/w.work\r\nDefault=1\r\n\r\n"
                               "[Profile2]\r\nName=spare\r\nIsRelative=1\r\nPath=Profiles/s.spare\r\n");
    }
    AppdataTree tree_;
    fs::path profiles_ = tree_.DidezuvFolder() / "Profiles";
    fs::path default_ = profiles_ / "d.default";
    fs::path work_ = profiles_ / "w.work";
    fs::path spare_ = profiles_ / "s.spare";
    std::string ini_ = (tree_.DidezuvFolder() / "profiles.ini").string();
};

// status names the profile, why it is the one, and its folder; a bad entry
// is a failure of one line.
TEST(StatusProfileTest, StatusSaysWhichProfileAndWhy) {
    struct Case {
        const char* name;
        std::string profilesIni;
        const char* reason;  // the JSON word
        const char* words;   // the text's
        const char* section;
        const char* profileName;
    };
    const Case cases[] = {
        {"installation",
         "[Profile0]\nName=old\nPath=a\nDefault=1\n[Profile1]\nName=default-main\nPath=b\n"
         "[Install4F96D1932A9F858E]\nDefault=b\nLocked=1\n",
         "installation", "the installation's profile", "Profile1", "default-main"},
        {"marked Default=1", "[Profile0]\nName=old\nPath=a\n[Profile1]\nName=work\nPath=b\nDefault=1\n", "default",
         "marked Default=1", "Profile1", "work"},
        {"first profile", "[Profile1]\nName=work\nPath=a\n[Profile0]\nPath=b\n", "first", "the first profile",
         "Profile0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppdataTree tree;
        fs::create_directories(tree.DidezuvFolder() / "a");
        fs::create_directories(tree.DidezuvFolder() / "b");
        tree.WriteProfilesIni(c.profilesIni);
        const fs::path folder = tree.DidezuvFolder() / "b";
        const Outcome text = RunTool({"status"});
        ASSERT_EQ(text.status, 0) << text.err;
        // A profile without a Name is named by its section.
        const std::string label = std::string(c.profileName).empty() ? "[" + std::string(c.section) + "]" : c.profileName;
        EXPECT_TRUE(Contains(text.out, "\nProfile:          " + label + " (" + c.words + ") " + folder.string() + "\n"))
            << text.out;
        const json r = json::parse(RunTool({"status", "--json"}).out);
        EXPECT_EQ(r["profileReason"], c.reason);
        EXPECT_EQ(r["profileSection"], c.section);
        EXPECT_EQ(r["profileName"], std::string(c.profileName).empty() ? json(nullptr) : json(c.profileName));
        EXPECT_EQ(r["profile"], folder.string());
        EXPECT_EQ(r["preferenceFile"], (folder / "user.js").string());
    }

    // A profile folder that is not there is told so.
    AppdataTree tree;
    tree.WriteProfilesIni("[Profile0]\nName=gone\nPath=Profiles/gone\n");
    const Outcome gone = RunTool({"status"});
    EXPECT_EQ(gone.status, 0) << gone.err;
    EXPECT_TRUE(Contains(gone.out, (tree.DidezuvFolder() / "Profiles" / "gone").string() + " (missing)\n")) << gone.out;

    // A bad entry for the profile Didezuv would use: one line, exit 1, the
    // kind in JSON, and no choices shown as if they were anyone's.
    tree.WriteProfilesIni("[Profile0]\nName=default\nPath=\n");
    const Outcome bad = RunTool({"status"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(Lines(bad.err).size(), 1u) << bad.err;
    EXPECT_TRUE(Contains(bad.err, "zephrix: Could not show the profile: " + (tree.DidezuvFolder() / "profiles.ini").string() +
                                      ": the Path of section [Profile0] is empty"))
        << bad.err;
    const json r = json::parse(RunTool({"status", "--json"}).out);
    EXPECT_EQ(r["error"]["what"], "bad-profiles-ini");
    EXPECT_TRUE(r["choices"].is_null());
}

// status reads profiles.ini once and user.js once, so that all it shows
// comes from one state of each: failing each file-system call in turn makes
// each of them unreadable at exactly one call, and a run that succeeds never
// shows the choices of one read as unsaved by another.
TEST(StatusProfileTest, StatusReadsProfilesIniAndUserJsOnce) {
#ifdef _WIN32
    const std::string open = "injected fault in CreateFileW";
#else
    const std::string open = "injected fault in open";
#endif
    for (const bool withProfile : {true, false}) {
        SCOPED_TRACE(withProfile ? "a profile with saved choices" : "no profile in profiles.ini");
        AppdataTree tree;
        const fs::path userJs = tree.MakeProfile();
        ASSERT_EQ(RunTool({"optimize", "--mode", "medium"}).status, 0);
        if (!withProfile) tree.WriteProfilesIni("[Profile1]\nPath=Profiles/abcd1234.default\n");
        const std::string ini = (tree.DidezuvFolder() / "profiles.ini").string();
        test::FaultSeamGuard guard;
        test::ArmFaultSeam(0);
        ASSERT_EQ(RunTool({"status"}).status, 0);
        const long calls = test::CountedCalls();
        int iniOpens = 0;
        int userJsOpens = 0;
        for (long n = 1; n <= calls; ++n) {
            test::ArmFaultSeam(n);
            const Outcome result = RunTool({"status"});
            test::ArmFaultSeam(0);
            const std::string said = result.out + result.err;
            if (Contains(said, ini + " could not be read: " + open)) ++iniOpens;
            if (Contains(said, userJs.string() + ": " + open)) ++userJsOpens;
            if (withProfile && result.status == 0 && !Contains(result.out, "Profile:          none")) {
                EXPECT_TRUE(Contains(result.out, "Saved choices:\nSpeed mode:       Medium")) << "call " << n << "\n"
                                                                                           << result.out;
            }
        }
        EXPECT_EQ(iniOpens, 1);
        EXPECT_EQ(userJsOpens, withProfile ? 1 : 0);
    }
}

// --profile takes a profile's Name as well as a folder; a folder wins.
TEST_F(ThreeProfiles, ProfileOptionTakesANameAsWellAsAFolder) {
    Outcome result = RunTool({"optimize", "--profile", "spare", "--mode", "slow"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Your didezuv has been optimized successfuly\nProfile: " + spare_.string() + "\n");
    EXPECT_EQ(ReadSpeedMode((spare_ / "user.js").string()), kSlow);
    EXPECT_FALSE(fs::exists(work_ / "user.js")) << "the profile Didezuv uses is left alone";

    const json r = json::parse(RunTool({"status", "--profile", "spare", "--json"}).out);
    EXPECT_EQ(r["profile"], spare_.string());
    EXPECT_EQ(r["profileReason"], "given-name");
    EXPECT_EQ(r["profileSection"], "Profile2");
    EXPECT_EQ(r["choices"]["mode"], "slow");
    result = RunTool({"status", "--profile", "w\xC3\xB6rk"});
    EXPECT_TRUE(Contains(result.out, "Profile:          w\xC3\xB6rk (chosen by its name) " + work_.string() + "\n"))
        << result.out;

    // A folder whose path is also a profile's Name: the folder wins.
    const fs::path folder = tree_.Root() / "a folder";
    fs::create_directories(folder);
    tree_.WriteProfilesIni("[Profile0]\nName=" + folder.string() + "\nPath=Profiles/s.spare\n");
    ASSERT_EQ(RunTool({"backup", "--profile", folder.string()}).status, 1) << "no user.js there to back up";
    ASSERT_EQ(RunTool({"optimize", "--profile", folder.string(), "--mode", "medium"}).status, 0);
    EXPECT_EQ(ReadSpeedMode((folder / "user.js").string()), kMedium);
    EXPECT_EQ(ReadSpeedMode((spare_ / "user.js").string()), kSlow);
    EXPECT_EQ(json::parse(RunTool({"status", "--profile", folder.string(), "--json"}).out)["profileReason"],
              "given-folder");
}

// A --profile that is neither a folder nor a profile's Name: one line in the
// form of a usage error with the names that come close, exit 1, no-profile.
TEST_F(ThreeProfiles, AnUnknownProfileNameSuggestsTheCloseOnes) {
    struct Case {
        std::vector<std::string> arguments;
        std::string given;
        std::string suggestion;
    };
    const Case cases[] = {
        {{"optimize", "--profile", "sapre"}, "sapre", "; did you mean 'spare'?"},
        {{"status", "--profile", "sapre"}, "sapre", "; did you mean 'spare'?"},
        {{"optimize", "--profile", "Default"}, "Default", "; did you mean 'default'?"},
        {{"backup", "--profile", "nothing like it"}, "nothing like it", ""},
        {{"restore", "--profile=spar"}, "spar", "; did you mean 'spare'?"},
        {{"explain", "--profile", "sapre"}, "sapre", "; did you mean 'spare'?"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const Outcome result = RunTool(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "zephrix: --profile " + c.given + ": no such profile folder, nor the Name of a profile in " +
                                  ini_ + c.suggestion + " (see 'zephrix " + arguments[0] + " --help')\n");
        arguments.push_back("--json");
        const json r = json::parse(RunTool(arguments).out);
        EXPECT_EQ(r["error"]["what"], "no-profile");
        EXPECT_EQ(r["error"]["path"], c.given);
        EXPECT_TRUE(r["profile"].is_null());
    }
    for (const fs::path& folder : {default_, work_, spare_}) EXPECT_TRUE(test::ListFolder(folder).empty()) << folder;

    // Without a profiles.ini there is no Name to find: said so.
    fs::remove(ini_);
    const Outcome none = RunTool({"optimize", "--profile", "spare"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "zephrix: --profile spare: no such profile folder, nor a profile's Name (no Didezuv "
                                   "profile was found: " + ini_ + " does not exist)"))
        << none.err;
}

// A Name that two profiles share, or a named profile whose entry is bad, is
// refused as profiles.ini's fault.
TEST_F(ThreeProfiles, ANameOfABadEntryIsRefused) {
    tree_.WriteProfilesIni("[Profile0]\nName=twice\nPath=Profiles/d.default\n[Profile1]\nName=twice\nPath=Profiles/w.work\n"
                           "[Profile2]\nName=bad\nIsRelative=0\nPath=Profiles/s.spare\n");
    for (const char* name : {"twice", "bad"}) {
        const Outcome result = RunTool({"optimize", "--profile", name});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(Lines(result.err).size(), 1u) << result.err;
        EXPECT_TRUE(Contains(result.err, "zephrix: Could not write user.js: " + ini_ + ": ")) << result.err;
        const json r = json::parse(RunTool({"optimize", "--profile", name, "--json"}).out);
        EXPECT_EQ(r["error"]["what"], "bad-profiles-ini") << name;
    }
    for (const fs::path& folder : {default_, work_, spare_}) EXPECT_TRUE(test::ListFolder(folder).empty()) << folder;
}

// --all-profiles: every profile in turn, one failing stops none of the
// others; text lines prefixed by the profile, JSON an array of the objects.
TEST_F(ThreeProfiles, AllProfilesRunsOnEachAndOneFailureStopsNone) {
    fs::create_directory(spare_ / "user.js");  // a folder where user.js belongs: that profile fails
    const Outcome text = RunTool({"optimize", "--all-profiles", "--mode", "medium"});
    EXPECT_EQ(text.status, 1);
    // Names lined up: "wörk" is four characters wide, as "spare" five.
    EXPECT_EQ(text.out, "default: Your didezuv has been optimized successfuly\n"
                        "default: Profile: " + default_.string() + "\n"
                        "w\xC3\xB6rk:    Your didezuv has been optimized successfuly\n"
                        "w\xC3\xB6rk:    Profile: " + work_.string() + "\n");
    // Each line of standard error prefixed as well: the first Optimize of
    // each profile kept its state (no user.js) as an empty user.def.
    const std::vector<std::string> errors = Lines(text.err);
    ASSERT_EQ(errors.size(), 3u) << text.err;
    EXPECT_EQ(errors[0].rfind("default: zephrix: " + (default_ / "user.def").string() + " was made, empty", 0), 0u);
    EXPECT_EQ(errors[1].rfind("w\xC3\xB6rk:    zephrix: " + (work_ / "user.def").string() + " was made, empty", 0), 0u);
    EXPECT_EQ(errors[2].rfind("spare:   zephrix: Could not read user.js: " + (spare_ / "user.js").string() +
                                  ": ",
                              0),
              0u)
        << errors[2];
    EXPECT_EQ(ReadSpeedMode((default_ / "user.js").string()), kMedium);
    EXPECT_EQ(ReadSpeedMode((work_ / "user.js").string()), kMedium);

    const Outcome result = RunTool({"optimize", "--all-profiles", "--mode", "slow", "--json"});
    EXPECT_EQ(result.status, 1);
    const json r = json::parse(result.out);
    ASSERT_TRUE(r.is_array()) << r;
    ASSERT_EQ(r.size(), 3u);
    const std::set<std::string> keys = TableKeys(*cli::FindCommand("optimize"));
    for (const json& one : r) EXPECT_EQ(Keys(one), keys) << one;
    EXPECT_EQ(r[0]["profile"], default_.string());
    EXPECT_EQ(r[0]["changed"], true);
    EXPECT_TRUE(r[0]["error"].is_null());
    EXPECT_EQ(r[1]["profile"], work_.string());
    EXPECT_EQ(r[1]["changed"], true);
    EXPECT_EQ(r[2]["profile"], spare_.string());
    EXPECT_EQ(r[2]["changed"], false);
    EXPECT_EQ(r[2]["error"]["what"], "not-a-file");
    EXPECT_EQ(ReadSpeedMode((work_ / "user.js").string()), kSlow);

    // A bad entry is a failure of that profile only.
    fs::remove(spare_ / "user.js");
    tree_.WriteProfilesIni("[Profile0]\nName=default\nPath=Profiles/d.default\n[Profile1]\nName=bad\nPath=\n"
                           "[Profile2]\nName=spare\nPath=Profiles/s.spare\n");
    const json mixed = json::parse(RunTool({"optimize", "--all-profiles", "--mode", "fast", "--json"}).out);
    ASSERT_EQ(mixed.size(), 3u) << mixed;
    EXPECT_TRUE(mixed[0]["error"].is_null());
    EXPECT_EQ(mixed[1]["error"]["what"], "bad-profiles-ini");
    EXPECT_TRUE(mixed[2]["error"].is_null());
    EXPECT_EQ(ReadSpeedMode((spare_ / "user.js").string()), kFast);
}

// The previews, status and backup each take --all-profiles as well; backup
// without --yes and without a terminal keeps the existing backups and
// counts as failed for those.
TEST_F(ThreeProfiles, AllProfilesWithPreviewsStatusAndBackup) {
    Outcome result = RunTool({"optimize", "--all-profiles", "--check"});
    EXPECT_EQ(result.status, 1) << "every profile would change";
    EXPECT_EQ(Lines(result.out).size(), 3u) << result.out;
    EXPECT_TRUE(Contains(result.out, "spare:   " + (spare_ / "user.js").string() + " would be rewritten\n")) << result.out;
    result = RunTool({"optimize", "--all-profiles", "--dry-run"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "\ndefault: user_pref(\"didezuv.zephrix.speedmode\", 0);\nw\xC3\xB6rk:    user_pref("))
        << "each profile's bytes end their line\n" << result.out;
    for (const fs::path& folder : {default_, work_, spare_}) EXPECT_TRUE(test::ListFolder(folder).empty()) << folder;

    const json status = json::parse(RunTool({"status", "--all-profiles", "--json"}).out);
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0]["profileReason"], "listed");
    EXPECT_EQ(status[1]["profileReason"], "default") << "the one Didezuv uses says why";
    EXPECT_EQ(status[2]["profileName"], "spare");
    const std::set<std::string> statusKeys = TableKeys(*cli::FindCommand("status"));
    for (const json& one : status) EXPECT_EQ(Keys(one), statusKeys);

    for (const fs::path& folder : {default_, work_, spare_}) WriteBytes(folder / "user.js", "new");
    WriteBytes(work_ / "user.def", "old");
    result = RunTool({"backup", "--all-profiles"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadBytes(default_ / "user.def"), "new");
    EXPECT_EQ(ReadBytes(work_ / "user.def"), "old");
    EXPECT_EQ(ReadBytes(spare_ / "user.def"), "new");
    ASSERT_EQ(Lines(result.err).size(), 1u) << result.err;
    EXPECT_EQ(result.err.rfind("w\xC3\xB6rk:    zephrix: The backup file already exists and was kept", 0), 0u) << result.err;

    // On a terminal the question is asked for that profile, prefixed by it.
    result = RunTool({"backup", "--all-profiles"}, "y\n", true);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "w\xC3\xB6rk:    Profile: " + work_.string() + "\nw\xC3\xB6rk:    " + (work_ / "user.def").string() +
                              " holds your own user.js (not written by this program).\n"
                              "w\xC3\xB6rk:    Backup file is already exist. Do you want to overwrite it? [y/N] ");
    EXPECT_EQ(ReadBytes(work_ / "user.def"), "new");

    // Not with --profile.
    result = RunTool({"status", "--all-profiles", "--profile", "spare"});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(Contains(result.err, "--all-profiles and --profile cannot go together")) << result.err;
    EXPECT_EQ(RunTool({"explain", "--all-profiles"}).status, 2);
    EXPECT_EQ(RunTool({"profiles", "--all-profiles"}).status, 2);

    // Without profiles.ini there is nothing to run on: one failure, one object.
    fs::remove(ini_);
    result = RunTool({"optimize", "--all-profiles", "--json"});
    EXPECT_EQ(result.status, 1);
    const json none = json::parse(result.out);
    ASSERT_TRUE(none.is_object()) << none;
    EXPECT_EQ(none["error"]["what"], "no-profile");
}

// profiles: a header and aligned columns (section, name, folder, marks);
// the same fields in JSON, the profile used marked with why.
TEST(ProfilesListTest, ColumnsAndJsonMarkTheOneUsedAndWhy) {
    AppdataTree tree;
    const fs::path userJs = tree.MakeProfile("Profiles/first.default");
    const fs::path absolute = tree.Root() / "absolute";
    fs::create_directories(absolute);
    WriteBytes(absolute / "user.js", "user_pref(\"didezuv.zephrix.speedmode\", 2);");
    tree.WriteProfilesIni("[General]\nStartWithLastProfile=1\n\n"
                          "[Profile1]\nName=w\xC3\xB6rk\nIsRelative=0\nPath=" + absolute.string() + "\nDefault=1\n\n"
                          "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/first.default\n\n"
                          "[Profile2]\nName=no path\n\n"
                          "[Profile3]\nName=broken\nIsRelative=1\nPath=\n");
    const Outcome text = RunTool({"profiles"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 4u) << text.out;
    EXPECT_EQ(lines[0].rfind("SECTION", 0), 0u) << lines[0];
    const std::string folder = userJs.parent_path().string();
    const struct {
        std::string section, name, folder, marks;
    } rows[] = {
        {"Profile1", "w\xC3\xB6rk", absolute.string(), "Default=1, saved choices, used: marked Default=1"},
        {"Profile0", "default", folder, ""},
        {"Profile3", "broken", (tree.DidezuvFolder() / "").string(), "bad entry: the Path of section [Profile3] is empty"},
    };
    // Every column starts where its heading does, counted in characters.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string& line = lines[i + 1];
        SCOPED_TRACE(line);
        EXPECT_EQ(line.rfind(rows[i].section, 0), 0u);
        EXPECT_EQ(Column(line, " " + rows[i].name + " ") + 1, Column(lines[0], "NAME"));
        EXPECT_EQ(Column(line, " " + rows[i].folder) + 1, Column(lines[0], "FOLDER"));
        if (!rows[i].marks.empty()) {
            EXPECT_EQ(Column(line, rows[i].marks), Column(lines[0], "MARKS"));
            EXPECT_TRUE(line.ends_with(rows[i].marks));
        } else {
            EXPECT_TRUE(line.ends_with(rows[i].folder)) << "no marks, no trailing blanks";
        }
    }

    const json r = json::parse(RunTool({"profiles", "--json"}).out);
    EXPECT_EQ(r["profile"], absolute.string()) << "the profile in use, never null";
    EXPECT_EQ(r["preferenceFile"], (absolute / "user.js").string());
    ASSERT_EQ(r["profiles"].size(), 3u) << r;
    EXPECT_EQ(r["profiles"][0], json::parse(R"({"section": "Profile1", "name": "w\u00f6rk", "folder": )" +
                                            json(absolute.string()).dump() + R"(, "default": true,
        "savedChoices": true, "problem": null, "used": true, "reason": "default"})"));
    EXPECT_EQ(r["profiles"][1]["used"], false);
    EXPECT_TRUE(r["profiles"][1]["reason"].is_null());
    EXPECT_TRUE(r["profiles"][1]["problem"].is_null());
    EXPECT_EQ(r["profiles"][2]["problem"]["what"], "bad-profiles-ini");
    EXPECT_FALSE(r.contains("usedByWindow"));

    // An installation section names the profile that installation starts with.
    tree.WriteProfilesIni("[Profile1]\nName=work\nIsRelative=0\nPath=" + absolute.string() + "\nDefault=1\n\n"
                          "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/first.default\n\n"
                          "[Install4F96D1932A9F858E]\nDefault=Profiles/first.default\nLocked=1\n");
    const json installed = json::parse(RunTool({"profiles", "--json"}).out);
    EXPECT_EQ(installed["profiles"][0]["used"], false);
    EXPECT_EQ(installed["profiles"][1]["used"], true);
    EXPECT_EQ(installed["profiles"][1]["reason"], "installation");
    EXPECT_EQ(installed["profile"], folder);
    EXPECT_TRUE(Contains(RunTool({"profiles"}).out, "used: the installation's profile\n"));

    fs::remove(tree.DidezuvFolder() / "profiles.ini");
    const Outcome missing = RunTool({"profiles", "--json"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(json::parse(missing.out)["error"]["path"], (tree.DidezuvFolder() / "profiles.ini").string());
}

// Every command's JSON object has exactly the keys of its row in the table,
// whatever happens: success, failure, a wrong line; with --all-profiles,
// each object of the array.
TEST(JsonKeysTest, EveryCommandHasExactlyItsTableKeys) {
    for (const cli::CommandRow& row : cli::kCommands) {
        const std::string name(row.name);
        SCOPED_TRACE(name);
        const std::set<std::string> expected = TableKeys(row);
        std::vector<std::vector<std::string>> lines = {{name, "--json"}, {name, "--json", "--bogus"}};
        if ((row.options & cli::Bit(cli::OptionId::kYes)) != 0) lines.push_back({name, "--json", "--yes"});
        for (const bool withProfile : {true, false}) {
            AppdataTree tree;
            if (withProfile) {
                const fs::path userJs = tree.MakeProfile();
                WriteBytes(userJs, "user_pref(\"a\", 1);\r\n");
            }
            for (const std::vector<std::string>& arguments : lines) {
                const Outcome result = RunTool(arguments);
                const json r = json::parse(result.out, nullptr, false);
                ASSERT_TRUE(r.is_object()) << ::testing::PrintToString(arguments) << result.out;
                EXPECT_EQ(Keys(r), expected) << ::testing::PrintToString(arguments) << " " << withProfile;
            }
            if ((row.options & cli::Bit(cli::OptionId::kAllProfiles)) == 0) continue;
            const Outcome every = RunTool({name, "--json", "--all-profiles"});
            const json r = json::parse(every.out, nullptr, false);
            if (!withProfile) {
                EXPECT_EQ(Keys(r), expected) << "no profiles.ini: one object";
                continue;
            }
            ASSERT_TRUE(r.is_array()) << every.out;
            ASSERT_EQ(r.size(), 1u);
            EXPECT_EQ(Keys(r[0]), expected);
        }
    }
}

}  // namespace
}  // namespace zephrix
