#include <gtest/gtest.h>

#include "optimizer/profile_locator.h"
#include "test_support.h"

namespace zephrix {
namespace {

using test::AppdataTree;

TEST(ProfileLocatorTest, FindsProfile0AndBuildsThePreferenceFilePath) {
    AppdataTree tree;
    const auto userJs = tree.MakeProfile("Profiles/abcd1234.default");
    EXPECT_TRUE(DidezuvFolderExists());
    EXPECT_EQ(GetDefaultProfilePath(), test::Native("Profiles/abcd1234.default"));
    EXPECT_EQ(GetPreferenceFilePath(), userJs.string());
    EXPECT_EQ(MissingProfileReason(), "");
}

TEST(ProfileLocatorTest, MissingPiecesGiveAnEmptyProfileAndADoubleSeparator) {
    AppdataTree tree;
    const std::string expected = tree.DidezuvFolder().string() + test::Native("//user.js");

    EXPECT_FALSE(DidezuvFolderExists()) << "no Didezuv folder";
    EXPECT_EQ(GetDefaultProfilePath(), "");
    EXPECT_EQ(GetPreferenceFilePath(), expected);
    EXPECT_NE(MissingProfileReason().find("does not exist"), std::string::npos);

    test::fs::create_directories(tree.DidezuvFolder());
    EXPECT_TRUE(DidezuvFolderExists());
    EXPECT_EQ(GetDefaultProfilePath(), "") << "no profiles.ini";
    EXPECT_NE(MissingProfileReason().find("profiles.ini does not exist"), std::string::npos);

    tree.WriteProfilesIni("[General]\nStartWithLastProfile=1\n[Profile1]\nPath=Profiles/other\nDefault=1\n");
    EXPECT_EQ(GetDefaultProfilePath(), "") << "other sections only";
    EXPECT_EQ(GetPreferenceFilePath(), expected);
    EXPECT_NE(MissingProfileReason().find("no Path in section [Profile0]"), std::string::npos);

    tree.WriteProfilesIni("[Profile0]\nName=default\n");
    EXPECT_EQ(GetDefaultProfilePath(), "") << "no Path key";
}

TEST(ProfileLocatorTest, Profile0IsUsedWhateverTheFileCallsTheDefault) {
    AppdataTree tree;
    tree.MakeProfile();
    tree.WriteProfilesIni("[Profile0]\nPath=Profiles/zero\nDefault=0\n[Profile1]\nPath=Profiles/one\nDefault=1\n");
    EXPECT_EQ(GetDefaultProfilePath(), test::Native("Profiles/zero"));
}

// An absolute Path is taken as it stands only where IsRelative=0 says so
// (a profile made in a folder of the user's choice); otherwise it is
// appended to the Didezuv folder as every Path is.
TEST(ProfileLocatorTest, AnAbsolutePathIsAppendedToTheDidezuvFolderUnlessIsRelativeIsZero) {
    AppdataTree tree;
    tree.MakeProfile();
    tree.WriteProfilesIni("[Profile0]\nIsRelative=0\nPath=/home/someone/profile\n");
    EXPECT_EQ(GetPreferenceFilePath(), test::Native("/home/someone/profile/user.js"));
    tree.WriteProfilesIni("[Profile0]\nPath=/home/someone/profile\n");
    EXPECT_EQ(GetPreferenceFilePath(), tree.DidezuvFolder().string() + test::Native("//home/someone/profile/user.js"));
}

TEST(ProfileLocatorTest, LongPathIsCutTo254Characters) {
    AppdataTree tree;
    tree.MakeProfile();
    tree.WriteProfilesIni("[Profile0]\nPath=" + std::string(300, 'p') + "\n");
    EXPECT_EQ(GetDefaultProfilePath(), std::string(254, 'p'));
}

TEST(ProfileLocatorTest, TheAppdataVariableIsFoundInAnyLetterCase) {
    AppdataTree tree;
    tree.MakeProfile("Profiles/x");
    const std::string root = tree.Root().string();
    test::UnsetEnvironment("APPDATA");
    test::SetEnvironment("AppData", root);
    EXPECT_EQ(DidezuvFolderPath(), root + test::Native("/Mozilla/Didezuv"));
    EXPECT_EQ(GetDefaultProfilePath(), test::Native("Profiles/x"));
    test::UnsetEnvironment("AppData");
}

#ifdef _WIN32
TEST(ProfileLocatorTest, WithoutAppdataTheFolderIsAtTheRootOfTheDrive) {
    AppdataTree tree;
    test::UnsetEnvironment("APPDATA");
    EXPECT_EQ(DidezuvFolderPath(), "\\Mozilla\\Didezuv");
    EXPECT_EQ(GetPreferenceFilePath().rfind("\\Mozilla\\Didezuv\\", 0), 0u) << GetPreferenceFilePath();
}
#else
TEST(ProfileLocatorTest, WithoutAppdataTheHomeFolderIsUsed) {
    AppdataTree tree;
    test::EnvironmentGuard home("HOME");
    test::UnsetEnvironment("APPDATA");
    home.Set(tree.Root().string());
    test::WriteBytes(tree.Root() / ".mozilla" / "didezuv" / "profiles.ini", "[Profile0]\nPath=p.default\n");
    EXPECT_EQ(DidezuvFolderPath(), tree.Root().string() + "/.mozilla/didezuv");
    EXPECT_EQ(GetDefaultProfilePath(), "p.default");
}
#endif

TEST(ProfileLocatorTest, AppdataNamingAFileFindsNoFolder) {
    AppdataTree tree;
    const auto file = tree.Root() / "plain-file";
    test::WriteBytes(file, "x");
    test::SetEnvironment("APPDATA", file.string());
    EXPECT_FALSE(DidezuvFolderExists());
    EXPECT_EQ(GetDefaultProfilePath(), "");
}

}  // namespace
}  // namespace zephrix
