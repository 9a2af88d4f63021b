/*
 * Checks how the locator turns the Didezuv folder and its profiles.ini into one profile folder,
 * and that the optimize write lands only there. The table of profiles.ini fixtures runs through
 * one parameterized test: it builds an AppdataTree, calls LocateProfile, then checks that
 * GetPreferenceFilePath, GetDefaultProfilePath, MissingProfileReason and ApplySpeedMode all agree
 * with that answer. For a refusal it checks that no user.js appears anywhere. Further tests cover
 * choosing among several installation sections by prefs.js time, lookup by name with near names
 * offered, the profile list, encodings, very long paths, and where the folder lies given APPDATA,
 * HOME and XDG_CONFIG_HOME. Several tests change environment variables that the locator reads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "optimizer/preference_writer.h"
#include "optimizer/profile_locator.h"
#include "platform/platform.h"
#include "test_support.h"

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zephrix {
namespace {

using test::AppdataTree;
namespace fs = std::filesystem;

// Every user.js under `root`, as paths relative to it. (The standard
// library cannot enter a folder whose path is too long for it on Windows:
// the tests ask for such folders one by one.)
std::vector<std::string> UserJsFiles(const fs::path& root) {
    std::vector<std::string> found;
    // The error_code forms never throw. The error itself is not checked, so a folder that cannot
    // be entered just leaves its files out of the list.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // Only the file name is compared, so a folder named user.js counts too. Paths are made
        // relative and written with '/', so root/a/b/user.js gives "a/b/user.js" on every system.
        if (it->path().filename() == "user.js") found.push_back(it->path().lexically_relative(root).generic_string());
    }
    return found;
}

// Replaces "{root}" in a fixture by the tree's root, written with "/".
std::string WithRoot(std::string text, const AppdataTree& tree) {
    const std::string root = tree.Root().generic_string();
    // The next search starts after the inserted root, so a root that itself contains "{root}" is
    // not replaced again. The 6 is the length of "{root}". For example, with root "/tmp/t",
    // "{root}/x" becomes "/tmp/t/x".
    for (std::size_t at = text.find("{root}"); at != std::string::npos; at = text.find("{root}", at + root.size())) {
        text.replace(at, 6, root);
    }
    return text;
}

// A profiles.ini fixture and what the locator makes of it.
struct LocatorCase {
    const char* name;
    std::string profilesIni;            // "{root}" stands for the tree's root
    // An entry without "{root}" is taken relative to the Didezuv folder by InTree.
    std::vector<std::string> folders;   // made inside the Didezuv folder ("{root}/..." outside it)
    std::vector<std::string> files;     // plain files made the same way
    // Found: the section, the folder ("{root}/..." or inside the Didezuv
    // folder) and why. Not found: the section is empty.
    const char* section;
    std::string folder;
    // Only checked for found cases; kNone for refusals.
    ProfileChoice why;
    FailureKind kind;   // the failure when not found
    // Matched as a substring of the failure's reason, not as the whole text.
    const char* reason; // a piece of its words
    std::string installsIni = {};  // written beside profiles.ini when not empty
};

// Lets gtest print just the case's name when a parameterized check fails, instead of the struct's
// bytes.
void PrintTo(const LocatorCase& c, std::ostream* out) { *out << c.name; }

fs::path InTree(const AppdataTree& tree, const std::string& where) {
    const std::string path = WithRoot(where, tree);
    // If WithRoot changed nothing, the entry was relative and lies under the Didezuv folder.
    // Otherwise it is already a whole path. So "Profiles/a" gives DidezuvFolder/Profiles/a, while
    // "{root}/elsewhere/b" gives Root()/elsewhere/b.
    return path == where ? tree.DidezuvFolder() / where : fs::path(path);
}

// Profile1 carries Default=1, but the installation section names Profile0's Path. The table
// expects the installation's profile, Profile0, to win.
const std::string kNewInstall =
    "[Profile1]\r\nName=default\r\nIsRelative=1\r\nPath=k3j9x0qa.default\r\nDefault=1\r\n\r\n"
    "[Profile0]\r\nName=default-main\r\nIsRelative=1\r\nPath=p7d2m4tz.default-main\r\n\r\n"
    "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n"
    "[Install4F96D1932A9F858E]\r\nDefault=p7d2m4tz.default-main\r\nLocked=1\r\n";
// The mirror of kNewInstall: the older Profile0 is marked Default=1, yet the installation section
// names Profile1's Path, and Profile1 is expected.
const std::string kUpgradedInstall =
    "[Profile1]\r\nName=default-main\r\nIsRelative=1\r\nPath=q8w1e5rt.default-main\r\n\r\n"
    "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=old.default\r\nDefault=1\r\n\r\n"
    "[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n\r\n"
    "[Install4F96D1932A9F858E]\r\nDefault=q8w1e5rt.default-main\r\nLocked=1\r\n";

// Short names keep table rows on one line. Beware that kFound is FailureKind::kNone, while kNone
// here means kNoProfile.
constexpr FailureKind kFound = FailureKind::kNone;
constexpr FailureKind kBad = FailureKind::kBadProfilesIni;
constexpr FailureKind kNone = FailureKind::kNoProfile;

// Found cases come first, refusals after. The 254/255 rows fix the length limit from both sides.
// The 10000-character row makes a 254-character folder to show the Path is never cut down to fit
// one. TheChosenProfileIsBadNotAnother shows a bad chosen profile refuses instead of falling back
// to Profile0.
const LocatorCase kLocatorCases[] = {
    {"NewInstallStartsWithItsOwnProfileNotDefault1", kNewInstall, {"k3j9x0qa.default", "p7d2m4tz.default-main"}, {},
     "Profile0", "p7d2m4tz.default-main", ProfileChoice::kInstallation, kFound, ""},
    {"UpgradedInstallStartsWithItsOwnProfileNotTheOlderOne", kUpgradedInstall,
     {"old.default", "q8w1e5rt.default-main"}, {}, "Profile1", "q8w1e5rt.default-main", ProfileChoice::kInstallation,
     kFound, ""},
    {"InstallationDefaultWithSlashesAndIsRelative0",
     "[Profile0]\nPath=Profiles/a\n[Profile1]\nIsRelative=0\nPath={root}/elsewhere/b\n"
     "[Install4F96D1932A9F858E]\nDefault={root}/elsewhere/b\n",
     {"Profiles/a", "{root}/elsewhere/b"}, {}, "Profile1", "{root}/elsewhere/b", ProfileChoice::kInstallation, kFound,
     ""},
    {"InstallationWithoutDefaultDoesNotCount",
     "[Profile0]\nPath=a\n[Profile1]\nPath=b\nDefault=1\n[Install4F96D1932A9F858E]\nLocked=1\n", {"a", "b"}, {},
     "Profile1", "b", ProfileChoice::kMarkedDefault, kFound, ""},
    {"ASectionNamedInstallWithoutItsHashIsNoInstallation",
     "[Profile0]\nPath=a\n[InstallOld]\nDefault=a\n[Install4F96D1932A9F858]\nDefault=a\n[Profile1]\nPath=b\nDefault=1\n",
     {"a", "b"}, {}, "Profile1", "b", ProfileChoice::kMarkedDefault, kFound, ""},
    {"Default1OnlyWithoutInstallations",
     "[General]\nStartWithLastProfile=1\n[Profile0]\nPath=Profiles/zero\n[Profile1]\nPath=Profiles/one\nDefault=1\n",
     {"Profiles/zero", "Profiles/one"}, {}, "Profile1", "Profiles/one", ProfileChoice::kMarkedDefault, kFound, ""},
    {"Default0IsNoMark", "[Profile1]\nPath=one\nDefault=0\n[Profile0]\nPath=zero\n", {"zero", "one"}, {}, "Profile0",
     "zero", ProfileChoice::kFirstProfile, kFound, ""},
    {"Profile0Only", "[Profile0]\r\nName=default\r\nPath=Profiles/abcd1234.default\r\n", {"Profiles/abcd1234.default"},
     {}, "Profile0", "Profiles/abcd1234.default", ProfileChoice::kFirstProfile, kFound, ""},
    {"Profile0WhateverItsCaseAndPlace", "[profile1]\nPath=one\n[PROFILE0]\nPATH=zero\n", {"zero"}, {}, "PROFILE0",
     "zero", ProfileChoice::kFirstProfile, kFound, ""},
    {"IsRelative0WithAWholePath", "[Profile0]\nIsRelative=0\nPath={root}/chosen folder\n", {"{root}/chosen folder"}, {},
     "Profile0", "{root}/chosen folder", ProfileChoice::kFirstProfile, kFound, ""},
    {"APathOf254Characters", "[Profile0]\nPath=" + std::string(254, 'p') + "\n", {}, {}, "Profile0",
     std::string(254, 'p'), ProfileChoice::kFirstProfile, kFound, ""},
    {"AMissingProfileFolderIsLeftToTheWrite", "[Profile0]\nPath=Profiles/gone\n", {}, {}, "Profile0", "Profiles/gone",
     ProfileChoice::kFirstProfile, kFound, ""},
    // installs.ini is not read: this profiles.ini was last written by a
    // Didezuv without installations, which starts with Default=1.
    {"InstallsIniIsNotConsulted", "[Profile0]\nPath=a\n[Profile1]\nPath=b\nDefault=1\n", {"a", "b"}, {}, "Profile1",
     "b", ProfileChoice::kMarkedDefault, kFound, "", "[Install4F96D1932A9F858E]\nDefault=a\nLocked=1\n"},

    {"IsRelative0WithARelativePath", "[Profile0]\nIsRelative=0\nPath=Profiles/x\n", {"Profiles/x"}, {}, "", "",
     ProfileChoice::kNone, kBad, "IsRelative=0, but its Path is not a whole path"},
    {"InstallationDefaultNamingNoSection", "[Profile0]\nPath=a\nDefault=1\n[Install4F96D1932A9F858E]\nDefault=gone\n",
     {"a"}, {}, "", "", ProfileChoice::kNone, kBad, "[Install4F96D1932A9F858E] gives Default=gone"},
    {"AnEmptyPath", "[Profile0]\nPath=\n", {}, {}, "", "", ProfileChoice::kNone, kBad, "Path of section [Profile0] is empty"},
    {"ABlankQuotedPath", "[Profile0]\nPath=\"\"\n", {}, {}, "", "", ProfileChoice::kNone, kBad,
     "Path of section [Profile0] is empty"},
    {"APathNamingAFile", "[Profile0]\nPath=Profiles/a-file\n", {}, {"Profiles/a-file"}, "", "", ProfileChoice::kNone,
     kBad, "names a file, not a folder"},
    {"APathOf255Characters", "[Profile0]\nPath=" + std::string(255, 'p') + "\n", {}, {}, "", "", ProfileChoice::kNone,
     kBad, "has 255 characters; a profile's Path has at most 254"},
    {"APathOf10000CharactersIsNeverCut", "[Profile0]\nPath=" + std::string(10000, 'p') + "\n",
     {std::string(254, 'p')}, {}, "", "", ProfileChoice::kNone, kBad, "has 10000 characters"},
    {"IsRelative0WithAWholePathOver254Characters", "[Profile0]\nIsRelative=0\nPath={root}/" + std::string(300, 'q') + "\n",
     {}, {}, "", "", ProfileChoice::kNone, kBad, "characters; a profile's Path has at most 254"},
    {"TheChosenProfileIsBadNotAnother", "[Profile0]\nPath=good\n[Profile1]\nPath=\nDefault=1\n", {"good"}, {}, "", "",
     ProfileChoice::kNone, kBad, "Path of section [Profile1] is empty"},
    {"NoProfileSections", "[General]\nStartWithLastProfile=1\n", {}, {}, "", "", ProfileChoice::kNone, kNone,
     "names no Path in section [Profile0]"},
    {"OtherSectionsOnly", "[Profile1]\nPath=Profiles/other\n", {"Profiles/other"}, {}, "", "", ProfileChoice::kNone,
     kNone, "names no Path in section [Profile0]"},
    {"TheChosenSectionHasNoPath", "[Profile0]\nName=default\n", {}, {}, "", "", ProfileChoice::kNone, kNone,
     "names no Path in section [Profile0]"},
    {"Default1SectionWithoutPath", "[Profile0]\nPath=a\n[Profile1]\nName=x\nDefault=1\n", {"a"}, {}, "", "",
     ProfileChoice::kNone, kNone, "names no Path in section [Profile1]"},
};

class ProfileLocatorTableTest : public ::testing::TestWithParam<LocatorCase> {};

TEST_P(ProfileLocatorTableTest, LocatesAsDidezuvChoosesOrRefuses) {
    const LocatorCase& c = GetParam();
    AppdataTree tree;
    // The fixture is written with "{root}" already replaced, so IsRelative=0 rows get real whole
    // paths.
    tree.WriteProfilesIni(WithRoot(c.profilesIni, tree));
    for (const std::string& folder : c.folders) fs::create_directories(InTree(tree, folder));
    for (const std::string& file : c.files) test::WriteBytes(InTree(tree, file), "not a folder");
    // Only the InstallsIniIsNotConsulted row writes installs.ini, and its Default=a must not
    // change the choice of b.
    if (!c.installsIni.empty()) test::WriteBytes(tree.DidezuvFolder() / "installs.ini", c.installsIni);

    LocatedProfile located;
    Failure failure;
    const bool found = LocateProfile(located, &failure);
    // Both paths are filled in whether or not a profile is found, since the refusal branch
    // compares failure.path against them.
    EXPECT_EQ(located.didezuvFolder, tree.DidezuvFolder().string());
    EXPECT_EQ(located.profilesIni, (tree.DidezuvFolder() / "profiles.ini").string());
    if (c.kind == kFound) {
        ASSERT_TRUE(found) << failure.Describe();
        EXPECT_FALSE(failure);
        // make_preferred turns '/' into the system's separator, as the located paths use it.
        const fs::path folder = InTree(tree, c.folder).make_preferred();
        EXPECT_EQ(located.section, c.section);
        EXPECT_EQ(located.folder, folder.string());
        EXPECT_EQ(located.preferenceFile, (folder / "user.js").string());
        EXPECT_EQ(located.why, c.why);
        // The installation field names the section that chose the profile, and is empty for every
        // other kind of choice.
        EXPECT_EQ(located.installation, c.why == ProfileChoice::kInstallation ? "Install4F96D1932A9F858E" : "")
            << "the installation section that chose it";
        // The getters must repeat LocateProfile's answer, and MissingProfileReason is empty when a
        // profile is found.
        EXPECT_EQ(GetPreferenceFilePath(), located.preferenceFile);
        EXPECT_EQ(GetDefaultProfilePath(), located.path);
        EXPECT_EQ(MissingProfileReason(), "");
        // Optimize writes there and nowhere else (unless the folder is missing).
        if (fs::is_directory(folder)) {
            Failure writeFailure;
            ASSERT_TRUE(ApplySpeedMode(kFast, &writeFailure)) << writeFailure.Describe();
            // Exactly one user.js must exist under the whole tree, the chosen one, so nothing was
            // written into another profile.
            EXPECT_EQ(UserJsFiles(tree.Root()),
                      std::vector<std::string>{(folder / "user.js").lexically_relative(tree.Root()).generic_string()});
        }
    } else {
        EXPECT_FALSE(found);
        EXPECT_EQ(failure.kind, c.kind) << failure.Describe();
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << failure.reason;
        EXPECT_EQ(failure.reason.find('\n'), std::string::npos) << "one line";
        // A bad profiles.ini is reported at profiles.ini itself. Finding no profile is reported at
        // the Didezuv folder.
        EXPECT_EQ(failure.path, c.kind == kBad ? located.profilesIni : located.didezuvFolder);
        EXPECT_EQ(GetDefaultProfilePath(), "");
        // On a refusal the preference path still points into the Didezuv folder itself, not into
        // any profile folder.
        EXPECT_EQ(GetPreferenceFilePath(), tree.DidezuvFolder().string() + test::Native("//user.js"));
        // The reason from LocateProfile must be what MissingProfileReason gives as well.
        EXPECT_NE(MissingProfileReason().find(c.reason), std::string::npos) << MissingProfileReason();
        // Optimize refuses with the same failure and writes no user.js anywhere.
        Failure writeFailure;
        EXPECT_FALSE(ApplySpeedMode(kFast, &writeFailure));
        EXPECT_EQ(writeFailure.kind, c.kind);
        EXPECT_EQ(writeFailure.action, "Could not write user.js");
        // ApplySpeedMode adds its own action but keeps the locator's reason word for word.
        EXPECT_EQ(writeFailure.reason, failure.reason);
        EXPECT_EQ(UserJsFiles(tree.Root()), std::vector<std::string>{});
        // Asked one by one too: the folders a bad entry could have meant.
        for (const std::string& folder : c.folders) {
            // The recursive walk cannot enter folders whose paths are too long on Windows, such as
            // the 254-character one, so each candidate folder is checked here directly.
            EXPECT_FALSE(platform::FileExists((InTree(tree, folder).make_preferred() / "user.js").string())) << folder;
        }
    }
}

// Each test is named after its case. This works only because every name in the table is unique and
// made of letters and digits alone.
INSTANTIATE_TEST_SUITE_P(ProfilesIni, ProfileLocatorTableTest, ::testing::ValuesIn(kLocatorCases),
                         [](const ::testing::TestParamInfo<LocatorCase>& info) { return info.param.name; });

// Several installations: the profile whose prefs.js was written last, the
// first installation section between equal times; no prefs.js counts as
// never used.
TEST(ProfileLocatorTest, WithSeveralInstallationsTheNewestPrefsJsWins) {
    // Profile2 carries Default=1, but two installation sections name a and b. Only the
    // installations' profiles compete, and c is never chosen.
    const std::string ini =
        "[Profile0]\nName=a\nPath=Profiles/a\n[Profile1]\nName=b\nPath=Profiles/b\n[Profile2]\nName=c\nPath=Profiles/c\n"
        "Default=1\n[InstallAAAAAAAAAAAAAAAA]\nDefault=Profiles/a\n[InstallBBBBBBBBBBBBBBBB]\nDefault=Profiles/b\n";
    // One fixed "now" keeps the hour offsets exact and comparable within a case.
    const auto now = fs::file_time_type::clock::now();
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> prefsJsAge;  // folder, hours ago
        const char* section;
        const char* installation;
    };
    // In the last case c has the newest prefs.js, but no installation names it, so b, the newer of
    // a and b, wins.
    const Case cases[] = {
        {"a newer", {{"a", 1}, {"b", 5}}, "Profile0", "InstallAAAAAAAAAAAAAAAA"},
        {"b newer", {{"a", 5}, {"b", 1}}, "Profile1", "InstallBBBBBBBBBBBBBBBB"},
        {"only b has one", {{"b", 30}}, "Profile1", "InstallBBBBBBBBBBBBBBBB"},
        {"equal times", {{"a", 2}, {"b", 2}}, "Profile0", "InstallAAAAAAAAAAAAAAAA"},
        {"none has one", {}, "Profile0", "InstallAAAAAAAAAAAAAAAA"},
        {"the unchosen Default=1 profile is newest", {{"a", 5}, {"b", 3}, {"c", 1}}, "Profile1",
         "InstallBBBBBBBBBBBBBBBB"},
    };
    for (const Case& c : cases) {
        AppdataTree tree;
        tree.WriteProfilesIni(ini);
        // All three folders exist in every case, so only the prefs.js times decide.
        for (const char* folder : {"a", "b", "c"}) fs::create_directories(tree.DidezuvFolder() / "Profiles" / folder);
        for (const auto& [folder, hours] : c.prefsJsAge) {
            const fs::path prefsJs = tree.DidezuvFolder() / "Profiles" / folder / "prefs.js";
            test::WriteBytes(prefsJs, "// prefs\n");
            // A folder left out of prefsJsAge gets no prefs.js, which counts as never used.
            fs::last_write_time(prefsJs, now - std::chrono::hours(hours));
        }
        LocatedProfile located;
        Failure failure;
        ASSERT_TRUE(LocateProfile(located, &failure)) << c.name << ": " << failure.Describe();
        EXPECT_EQ(located.section, c.section) << c.name;
        EXPECT_EQ(located.installation, c.installation) << c.name;
        EXPECT_EQ(located.why, ProfileChoice::kInstallation) << c.name;
    }
}

// Two installation sections that name one profile are one choice.
TEST(ProfileLocatorTest, InstallationsNamingOneProfileAgree) {
    AppdataTree tree;
    // Both installation sections name b, so there is no conflict. Profile1 is chosen, and the
    // first section is reported.
    tree.WriteProfilesIni("[Profile0]\nPath=a\nDefault=1\n[Profile1]\nPath=b\n"
                          "[Install1111111111111111]\nDefault=b\n[Install2222222222222222]\nDefault=b\n");
    // Folder b is never made: a missing folder does not stop the choice, as in
    // AMissingProfileFolderIsLeftToTheWrite.
    fs::create_directories(tree.DidezuvFolder() / "a");
    LocatedProfile located;
    ASSERT_TRUE(LocateProfile(located, nullptr));
    EXPECT_EQ(located.section, "Profile1");
    EXPECT_EQ(located.installation, "Install1111111111111111");
}

// Each step adds one missing piece in turn: first the Didezuv folder, then profiles.ini, then a
// readable profiles.ini. Every step fails with kNoProfile and its own reason.
TEST(ProfileLocatorTest, MissingPiecesGiveNoProfileAndTheirReason) {
    AppdataTree tree;
    LocatedProfile located;
    Failure failure;
    EXPECT_FALSE(DidezuvFolderExists());
    EXPECT_FALSE(LocateProfile(located, &failure));
    EXPECT_EQ(failure.kind, FailureKind::kNoProfile);
    EXPECT_EQ(failure.reason, "no Didezuv profile was found: the folder " + tree.DidezuvFolder().string() +
                                  " does not exist");
    // Even without the Didezuv folder, the preference path is built from where that folder would
    // be.
    EXPECT_EQ(GetPreferenceFilePath(), tree.DidezuvFolder().string() + test::Native("//user.js"));

    fs::create_directories(tree.DidezuvFolder());
    EXPECT_TRUE(DidezuvFolderExists());
    EXPECT_FALSE(LocateProfile(located, &failure));
    EXPECT_EQ(failure.kind, FailureKind::kNoProfile);
    EXPECT_EQ(failure.reason, "no Didezuv profile was found: " + (tree.DidezuvFolder() / "profiles.ini").string() +
                                  " does not exist");
    EXPECT_EQ(MissingProfileReason(), failure.reason);

    // A folder in place of profiles.ini cannot be read as a file. This is still kNoProfile, not
    // kBadProfilesIni.
    fs::create_directories(tree.DidezuvFolder() / "profiles.ini");
    EXPECT_FALSE(LocateProfile(located, &failure));
    EXPECT_EQ(failure.kind, FailureKind::kNoProfile);
    EXPECT_NE(failure.reason.find("profiles.ini could not be read"), std::string::npos) << failure.reason;
}

// profiles.ini in each encoding Didezuv and editors write; the Path keeps
// its letters.
TEST(ProfileLocatorTest, ReadsProfilesIniInEachEncoding) {
    const std::string cyrillic = "Profiles/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C.default";  // Профиль
    const std::string chinese = "Profiles/\xE9\x85\x8D\xE7\xBD\xAE\xE6\x96\x87\xE4\xBB\xB6";  // 配置文件
    // Writes the byte order mark, then each UTF-16 unit in the chosen order. For example, '['
    // (0x005B) becomes bytes 5B 00 in little-endian and 00 5B in big-endian. Each char16_t here is
    // one whole character.
    const auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string path;
    };
    const Case cases[] = {
        {"utf-8, Cyrillic", "[Profile0]\r\nName=\xD0\x9F\r\nPath=" + cyrillic + "\r\n", cyrillic},
        {"utf-8, Chinese", "[General]\r\nVersion=2\r\n\r\n[Profile0]\r\nPath=" + chinese + "\r\n", chinese},
        {"utf-8 mark", "\xEF\xBB\xBF[Profile0]\r\nPath=" + chinese + "\r\n", chinese},
        {"utf-16 little-endian", utf16(u"[Profile0]\r\nPath=Profiles/\u041f\u0440\u043e\u0444\u0438\u043b\u044c.default\r\n", false),
         cyrillic},
        {"utf-16 big-endian", utf16(u"[Profile0]\r\nPath=Profiles/\u914d\u7f6e\u6587\u4ef6\r\n", true), chinese},
    };
    for (const Case& c : cases) {
        AppdataTree tree;
        tree.WriteProfilesIni(c.bytes);
        // u8path reads the UTF-8 bytes as UTF-8 on every system, so on Windows the folder gets the
        // intended letters.
        const fs::path folder = tree.DidezuvFolder() / fs::u8path(c.path);
        fs::create_directories(folder);
        LocatedProfile located;
        Failure failure;
        ASSERT_TRUE(LocateProfile(located, &failure)) << c.name << ": " << failure.Describe();
        // The UTF-16 files must give the same UTF-8 Path as the UTF-8 cases.
        EXPECT_EQ(located.path, test::Native(c.path)) << c.name;
        // The optimize writes into that very folder.
        ASSERT_TRUE(ApplySpeedMode(kMedium, &failure)) << c.name << ": " << failure.Describe();
        EXPECT_TRUE(fs::is_regular_file(folder / "user.js")) << c.name;
    }
}

// profiles.ini deep in folders: a path of 300 characters and more is read
// like any other.
TEST(ProfileLocatorTest, AProfilesIniWithAPathOf300CharactersIsRead) {
    AppdataTree tree;
    fs::path deep = tree.Root();
    while (deep.string().size() < 300 - std::string("/Mozilla/Didezuv/profiles.ini").size()) deep /= "deeper-folder";
    const fs::path didezuv = deep / "Mozilla" / "Didezuv";
    ASSERT_GE((didezuv / "profiles.ini").string().size(), 300u);
    fs::create_directories(didezuv / "p.default");
    test::WriteBytes(didezuv / "profiles.ini", "[Profile0]\r\nName=default\r\nPath=p.default\r\n");
    // Pointing APPDATA at the deep folder makes deep/Mozilla/Didezuv the Didezuv folder.
    test::SetEnvironment("APPDATA", deep.string());
    LocatedProfile located;
    Failure failure;
    ASSERT_TRUE(LocateProfile(located, &failure)) << failure.Describe();
    EXPECT_EQ(located.folder, (didezuv / "p.default").string());
    EXPECT_EQ(located.name, "default");
}

TEST(ProfileLocatorTest, TheAppdataVariableIsFoundInAnyLetterCase) {
    AppdataTree tree;
    tree.MakeProfile("Profiles/x");
    const std::string root = tree.Root().string();
    test::UnsetEnvironment("APPDATA");
    // The test runs on every system, and only the mixed-case spelling is set, so the locator must
    // match the name whatever its letter case.
    test::SetEnvironment("AppData", root);
    EXPECT_EQ(DidezuvFolderPath(), root + test::Native("/Mozilla/Didezuv"));
    EXPECT_EQ(GetDefaultProfilePath(), test::Native("Profiles/x"));
    // Unset again so later tests do not see this variable.
    test::UnsetEnvironment("AppData");
}

TEST(ProfileLocatorTest, AppdataNamingAFileFindsNoFolder) {
    AppdataTree tree;
    const auto file = tree.Root() / "plain-file";
    test::WriteBytes(file, "x");
    // APPDATA names a plain file, so the Didezuv folder built under it cannot exist, and no
    // profile path is given.
    test::SetEnvironment("APPDATA", file.string());
    EXPECT_FALSE(DidezuvFolderExists());
    EXPECT_EQ(GetDefaultProfilePath(), "");
}

// The profile a user names: exact names only; near ones are offered.
TEST(ProfileLocatorTest, FindsAProfileByItsNameAndOffersNearOnes) {
    AppdataTree tree;
    // Profile3 and Profile4 share the name twin, Profile5 has an empty Path, and Wrok is a near
    // spelling of Work.
    tree.WriteProfilesIni("[Profile0]\nName=default\nPath=Profiles/d\n[Profile1]\nName=Work\nPath=Profiles/w\n"
                          "[Profile2]\nName=default-main\nPath=Profiles/m\n[Profile3]\nName=twin\nPath=Profiles/t1\n"
                          "[Profile4]\nName=twin\nPath=Profiles/t2\n[Profile5]\nName=broken\nPath=\n"
                          "[Profile6]\nName=Wrok\nPath=Profiles/x\n[Profile7]\nName=unrelated\nPath=Profiles/u\n");
    LocatedProfile located;
    Failure failure;
    std::vector<std::string> similar;
    ASSERT_TRUE(FindProfileByName("Work", located, &similar, &failure)) << failure.Describe();
    EXPECT_EQ(located.section, "Profile1");
    EXPECT_EQ(located.folder, (tree.DidezuvFolder() / "Profiles" / "w").make_preferred().string());
    EXPECT_EQ(located.why, ProfileChoice::kByName);
    // An exact match offers no near names.
    EXPECT_TRUE(similar.empty());

    struct Case {
        const char* wanted;
        FailureKind kind;
        std::vector<std::string> similar;
    };
    // Names must match exactly, letter case included, so "work" fails but offers Work and Wrok. An
    // ambiguous name (twin) or a named section with an empty Path (broken) is a bad profiles.ini
    // and offers nothing.
    const Case cases[] = {
        {"work", FailureKind::kNoProfile, {"Work", "Wrok"}},
        {"defualt", FailureKind::kNoProfile, {"default"}},
        {"default-mian", FailureKind::kNoProfile, {"default-main", "default"}},
        {"unrelate", FailureKind::kNoProfile, {"unrelated"}},
        {"nothing like it at all", FailureKind::kNoProfile, {}},
        {"twin", FailureKind::kBadProfilesIni, {}},
        {"broken", FailureKind::kBadProfilesIni, {}},
    };
    for (const Case& c : cases) {
        // `similar` is not cleared between calls, so each call must replace its contents, not
        // append to them.
        failure = {};
        EXPECT_FALSE(FindProfileByName(c.wanted, located, &similar, &failure)) << c.wanted;
        EXPECT_EQ(failure.kind, c.kind) << c.wanted << ": " << failure.Describe();
        EXPECT_EQ(similar, c.similar) << c.wanted;
    }
}

// One list: each entry says whether it is the one Didezuv uses and why, and
// what is wrong with a bad one.
TEST(ProfileListTest, ListsEveryProfileWithTheOneUsedAndTheBadOnes) {
    AppdataTree tree;
    // Adds a profile with IsRelative=0 and a relative Path, which is bad, and one with no Path,
    // which is left out of the list.
    tree.WriteProfilesIni(kUpgradedInstall + "\r\n[Profile2]\r\nName=relative\r\nIsRelative=0\r\nPath=x\r\n"
                                             "[Profile3]\r\nName=no path\r\n");
    fs::create_directories(tree.DidezuvFolder() / "q8w1e5rt.default-main");
    fs::create_directories(tree.DidezuvFolder() / "old.default");
    // The marker comes after 1 MiB of newlines, so it lies at the very end of the file and is
    // still found.
    test::WriteBytes(tree.DidezuvFolder() / "q8w1e5rt.default-main" / "user.js",
                     std::string(1 << 20, '\n') + "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n");
    // The marker comes first and is followed by 1 MiB, so it lies outside the tail that is read.
    test::WriteBytes(tree.DidezuvFolder() / "old.default" / "user.js",
                     "user_pref(\"didezuv.zephrix.speedmode\", 1);\r\n" + std::string(1 << 20, '\n'));
    Failure failure;
    const std::vector<ProfileEntry> profiles = ListProfiles(&failure);
    EXPECT_FALSE(failure);
    ASSERT_EQ(profiles.size(), 3u) << "a section without a Path names no folder";
    EXPECT_EQ(profiles[0].section, "Profile1");
    EXPECT_EQ(profiles[0].choice, ProfileChoice::kInstallation);
    EXPECT_TRUE(profiles[0].hasSavedChoices) << "a marker at the end";
    EXPECT_FALSE(profiles[0].problem);
    EXPECT_EQ(profiles[1].section, "Profile0");
    EXPECT_TRUE(profiles[1].markedDefault);
    // Marked Default=1 but not used, because the installation section chose Profile1.
    EXPECT_FALSE(profiles[1].Used());
    EXPECT_FALSE(profiles[1].hasSavedChoices) << "only the last " << kSavedChoicesTail << " bytes are read";
    EXPECT_EQ(profiles[2].name, "relative");
    // A bad entry stays in the list with its failure instead of stopping the listing.
    EXPECT_EQ(profiles[2].problem.kind, FailureKind::kBadProfilesIni);
    EXPECT_FALSE(profiles[2].Used());
    EXPECT_EQ(ChoiceWords(profiles[0].choice), "the installation's profile");
    EXPECT_EQ(ChoiceWords(ProfileChoice::kMarkedDefault), "marked Default=1");
    EXPECT_EQ(ChoiceWords(ProfileChoice::kFirstProfile), "the first profile");
}

#ifdef _WIN32
// Without APPDATA there is no Didezuv folder, never one on the current drive.
TEST(ProfileLocatorTest, WithoutAppdataThereIsNoDidezuvFolder) {
    AppdataTree tree;
    test::UnsetEnvironment("APPDATA");
    // An empty folder path, not one relative to the current drive or folder.
    EXPECT_EQ(DidezuvFolderPath(), "");
    EXPECT_FALSE(DidezuvFolderExists());
    LocatedProfile located;
    Failure failure;
    EXPECT_FALSE(LocateProfile(located, &failure));
    EXPECT_EQ(failure.kind, FailureKind::kNoProfile);
    EXPECT_EQ(failure.reason, "no Didezuv profile was found: APPDATA is not set");
    EXPECT_EQ(GetPreferenceFilePath(), "");
    Failure writeFailure;
    EXPECT_FALSE(ApplySpeedMode(kFast, &writeFailure));
    EXPECT_EQ(writeFailure.kind, FailureKind::kNoProfile);
    // Describe joins the action and the reason with ": ".
    EXPECT_EQ(writeFailure.Describe(), "Could not write user.js: no Didezuv profile was found: APPDATA is not set");
}

// Whole paths on Windows name a drive or a server; one rooted on the current
// drive, or relative to a drive's current folder, depends on where the
// program was started.
TEST(ProfileLocatorTest, IsRelative0NeedsAPathWithItsDrive) {
    AppdataTree tree;
    const std::string root = tree.Root().string();
    struct Case {
        std::string path;
        bool whole;
    };
    // A drive with a backslash or slash, and a server share, are whole paths. A path rooted on the
    // current drive, a drive-relative "C:mine", and a plain name are refused.
    const Case cases[] = {
        {root + "\\mine", true},          {tree.Root().generic_string() + "/mine", true},
        {"\\\\server\\share\\mine", true}, {"\\mine", false},
        {"C:mine", false},                 {"mine", false},
    };
    // The folder exists, so each whole-path case can succeed, and only the form of the path
    // decides.
    fs::create_directories(tree.Root() / "mine");
    for (const Case& c : cases) {
        tree.WriteProfilesIni("[Profile0]\r\nIsRelative=0\r\nPath=" + c.path + "\r\n");
        LocatedProfile located;
        Failure failure;
        const bool found = LocateProfile(located, &failure);
        EXPECT_EQ(found, c.whole) << c.path << ": " << failure.Describe();
        if (!c.whole) {
            // A refused path is a fault of profiles.ini, not a missing profile.
            EXPECT_EQ(failure.kind, FailureKind::kBadProfilesIni) << c.path;
        }
    }
}
#else
// Where Didezuv keeps its folder on POSIX systems: ~/.mozilla/didezuv when an
// older version began there, else under XDG_CONFIG_HOME or ~/.config.
TEST(ProfileLocatorTest, TheDidezuvFolderIsWhereDidezuvKeepsIt) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made under the home folder
        const char* xdg;                   // nullptr: unset; "{root}" stands for the tree's root
        const char* expected;              // under the home folder, or "{root}/..."
    };
    const Case cases[] = {
        {"an older installation's folder", {".mozilla/didezuv", ".config/mozilla/didezuv"}, nullptr,
         ".mozilla/didezuv"},
        {"the older folder wins over XDG_CONFIG_HOME", {".mozilla/didezuv", "xdg/mozilla/didezuv"}, "{root}/home/xdg",
         ".mozilla/didezuv"},
        {"a new account", {".config/mozilla/didezuv"}, nullptr, ".config/mozilla/didezuv"},
        {"an empty ~/.mozilla does not count", {".mozilla", ".config/mozilla/didezuv"}, nullptr,
         ".config/mozilla/didezuv"},
        {"nothing yet", {}, nullptr, ".config/mozilla/didezuv"},
        {"XDG_CONFIG_HOME set", {".mozilla"}, "{root}/config", "{root}/config/mozilla/didezuv"},
        {"XDG_CONFIG_HOME with a trailing slash", {}, "{root}/config/", "{root}/config/mozilla/didezuv"},
        {"XDG_CONFIG_HOME empty", {}, "", ".config/mozilla/didezuv"},
        {"XDG_CONFIG_HOME relative", {}, "relative/config", ".config/mozilla/didezuv"},
    };
    for (const Case& c : cases) {
        AppdataTree tree;
        test::EnvironmentGuard home("HOME");
        test::EnvironmentGuard xdg("XDG_CONFIG_HOME");
        // With APPDATA unset, only HOME and XDG_CONFIG_HOME decide.
        test::UnsetEnvironment("APPDATA");
        const fs::path homeFolder = tree.Root() / "home";
        fs::create_directories(homeFolder);
        home.Set(homeFolder.string());
        if (c.xdg != nullptr) {
            xdg.Set(WithRoot(c.xdg, tree));
        } else {
            xdg.Unset();
        }
        for (const std::string& folder : c.folders) fs::create_directories(homeFolder / folder);
        const std::string expected = WithRoot(c.expected, tree);
        // An expected value without "{root}" is relative to the home folder.
        const std::string want = expected == c.expected ? (homeFolder / expected).string() : expected;
        EXPECT_EQ(DidezuvFolderPath(), want) << c.name;

        // The profile found there is the one used.
        test::WriteBytes(fs::path(want) / "profiles.ini", "[Profile0]\nPath=p.default\n");
        // The folder and profiles.ini are made where the test expects them, so LocateProfile must
        // look in that same place.
        fs::create_directories(fs::path(want) / "p.default");
        LocatedProfile located;
        Failure failure;
        EXPECT_TRUE(LocateProfile(located, &failure)) << c.name << ": " << failure.Describe();
        EXPECT_EQ(located.folder, want + "/p.default") << c.name;
    }
}

// The list reads only plain files: a user.js that is a FIFO (which a read
// would wait on for ever) or a folder holds no saved choices.
TEST(ProfileListTest, AUserJsThatIsNoPlainFileHoldsNoSavedChoices) {
    AppdataTree tree;
    tree.WriteProfilesIni("[Profile0]\nPath=fifo\n[Profile1]\nPath=folder\n");
    fs::create_directories(tree.DidezuvFolder() / "fifo");
    fs::create_directories(tree.DidezuvFolder() / "folder" / "user.js");
    // mkfifo makes a named pipe. Opening it to read would block with no writer, so the list must
    // check the file's kind first.
    ASSERT_EQ(::mkfifo((tree.DidezuvFolder() / "fifo" / "user.js").c_str(), 0600), 0);
    Failure failure;
    const std::vector<ProfileEntry> profiles = ListProfiles(&failure);
    EXPECT_FALSE(failure);
    // Both entries are listed, since their Paths are fine, but neither holds saved choices.
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_FALSE(profiles[0].hasSavedChoices);
    EXPECT_FALSE(profiles[1].hasSavedChoices);
}

// A home folder given by the user database when HOME is not set; the APPDATA
// override comes first whatever HOME says.
TEST(ProfileLocatorTest, HomeComesFromTheUserDatabaseWithoutHome) {
    AppdataTree tree;
    test::EnvironmentGuard home("HOME");
    test::EnvironmentGuard xdg("XDG_CONFIG_HOME");
    xdg.Unset();
    // HOME names a folder that does not exist, while APPDATA, still set for the tree, is expected
    // to win.
    home.Set("/nonexistent-home");
    EXPECT_EQ(DidezuvFolderPath(), tree.DidezuvFolder().string()) << "APPDATA first";
    test::UnsetEnvironment("APPDATA");
    // With APPDATA gone, nothing exists under that home, so the .config form is chosen.
    EXPECT_EQ(DidezuvFolderPath(), "/nonexistent-home/.config/mozilla/didezuv");
    home.Unset();
    // Read from the user database for the current real user. It can be missing, so the test skips
    // in that case.
    const struct passwd* user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_dir == nullptr || std::string(user->pw_dir).empty()) GTEST_SKIP() << "no home in the user database";
    std::string database = user->pw_dir;
    while (database.size() > 1 && database.back() == '/') database.pop_back();
    // Trailing slashes are cut, and a bare "/" becomes empty, so "/" joined with
    // "/.mozilla/didezuv" gives "/.mozilla/didezuv" with a single slash.
    if (database == "/") database.clear();
    const std::string folder = DidezuvFolderPath();
    // Either folder is accepted, because which of them exists under the real home is outside the
    // test's control.
    EXPECT_TRUE(folder == database + "/.mozilla/didezuv" || folder == database + "/.config/mozilla/didezuv") << folder;
}
#endif

}  // namespace
}  // namespace zephrix
