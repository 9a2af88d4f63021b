/*
 * Checks the side-by-side theme manifest: its exact text, the path derived from an executable's
 * folder and name, and how WriteThemeManifestFor and WriteThemeManifest put the file on disk. The
 * expected text is spelled out in full, so any change to the table in ThemeManifestText shows up
 * here. The write tests use an AppdataTree as a scratch folder; the last test writes beside the
 * running test program itself.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "test_support.h"
#include "theme/xp_theme.h"

namespace zephrix {
namespace {

using test::AppdataTree;

const char* const kExpectedManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "     <assemblyIdentity version=\"1.0.0.0\" processorArchitecture=\"X86\" "
    "name=\"Tolvenmarque.WindowsXP.Example\" type=\"win32\" />\r\n"
    "     <description>Windows XP Theme.</description>\r\n"
    "     <dependency>\r\n"
    "          <dependentAssembly>\r\n"
    "               <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
    "version=\"6.0.0.0\" processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\" />\r\n"
    "          </dependentAssembly>\r\n"
    "     </dependency>\r\n"
    "</assembly>";

// The text has no line end after its last line, so its length is 604, two less than the file.
TEST(ThemeManifestTest, TextMatchesTheTableExactly) {
    EXPECT_EQ(ThemeManifestText(), kExpectedManifest);
    EXPECT_EQ(ThemeManifestText().size(), 604u);
}

// Only the last extension is dropped. For example, "Tool.exe.exe" becomes "Tool.exe", whose tail
// matches ".exe", so only ".manifest" is added. A name with no dot is kept whole and gets
// ".exe.manifest".
TEST(ThemeManifestTest, PathRules) {
    using test::Native;
    EXPECT_EQ(ThemeManifestPath(Native("/opt/tools"), ExecutableNameWithoutExtension("Tuner.exe")),
              Native("/opt/tools/Tuner.exe.manifest"));
    // A folder that already ends in the separator gets no second one.
    EXPECT_EQ(ThemeManifestPath(Native("/"), ExecutableNameWithoutExtension("Tuner.exe")), Native("/Tuner.exe.manifest"));
    EXPECT_EQ(ThemeManifestPath(Native("/t"), ExecutableNameWithoutExtension("Tool.exe.exe")),
              Native("/t/Tool.exe.manifest"));
    EXPECT_EQ(ThemeManifestPath(Native("/t"), ExecutableNameWithoutExtension("Tool.EXE.exe")),
              Native("/t/Tool.EXE.manifest"));
    EXPECT_EQ(ThemeManifestPath(Native("/t"), ExecutableNameWithoutExtension("VozivurOzurora")),
              Native("/t/VozivurOzurora.exe.manifest"));
}

// The file holds the text plus one CR LF, 604 + 2 = 606 bytes, and it is left read-only.
TEST(ThemeManifestTest, WritesOnce606BytesReadOnly) {
    AppdataTree tree;
    const auto manifest = tree.Root() / "Tuner.exe.manifest";
    WriteThemeManifestFor(tree.Root().string(), "Tuner.exe");
    const std::string bytes = test::ReadBytes(manifest);
    EXPECT_EQ(bytes.size(), 606u);
    EXPECT_EQ(bytes, std::string(kExpectedManifest) + "\r\n");
    ASSERT_TRUE(test::fs::exists(manifest));
    EXPECT_FALSE(test::IsWritable(manifest));
}

// An existing file, even a read-only one, keeps its bytes.
TEST(ThemeManifestTest, AnExistingFileIsLeftAlone) {
    AppdataTree tree;
    const auto manifest = tree.Root() / "Tuner.exe.manifest";
    test::WriteBytes(manifest, "hand made");
    ASSERT_TRUE(test::MakeReadOnly(manifest));
    WriteThemeManifestFor(tree.Root().string(), "Tuner.exe");
    EXPECT_EQ(test::ReadBytes(manifest), "hand made");
}

// The write fails quietly and does not create the missing folder.
TEST(ThemeManifestTest, AnUnwritableFolderIsSkippedQuietly) {
    AppdataTree tree;
    WriteThemeManifestFor((tree.Root() / "no-such-folder").string(), "Tuner.exe");
    EXPECT_FALSE(test::fs::exists(tree.Root() / "no-such-folder"));
}

TEST(ThemeManifestTest, TheRunningProgramGetsItsManifestBesideIt) {
    const auto program = test::RunningProgram();
#ifdef _WIN32
    // "name.exe" loses its extension, then gains ".exe.manifest".
    const auto manifest = program.parent_path() / (program.stem().string() + ".exe.manifest");
#else
    // A name without an extension is kept whole before ".exe.manifest" is added.
    const auto manifest = program.parent_path() / (program.filename().string() + ".exe.manifest");
#endif
    // The manifest an earlier run left is read-only and would keep its bytes:
    // only a fresh start shows that this run wrote it.
    ASSERT_TRUE(test::RemoveLeftover(manifest));
    WriteThemeManifest();
    EXPECT_EQ(test::ReadBytes(manifest), std::string(kExpectedManifest) + "\r\n");
}

}  // namespace
}  // namespace zephrix
